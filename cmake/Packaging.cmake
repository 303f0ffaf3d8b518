# Installing Quorrel on a desktop and as a service, and its Debian packages (cpack -G DEB).
#
# Components: `app` (the quorrel program, its desktop entry and icons) becomes the package
# `quorrel`; `server` (quorrel-server, quorrelctl, quorrel-reminders, the systemd units and the default
# configuration)
# becomes `quorrel-server`.
include(GNUInstallDirs)

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quorrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(FILES ${_packaging}/quorrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${_packaging}/icons/quorrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorrel.png COMPONENT app)
endforeach()
install(FILES ${_packaging}/icons/quorrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT app)

# The service is a system one: its unit, configuration and data sit where the system keeps them, and
# the unit names the program where the package puts it.
set(QUORREL_SERVICE_PREFIX /usr CACHE PATH "Where the installed service's program lives (its unit names it)")
set(QUORREL_SERVICE_BINDIR ${QUORREL_SERVICE_PREFIX}/${CMAKE_INSTALL_BINDIR})
install(TARGETS quorrel-server quorrelctl quorrel-reminders RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
configure_file(${_packaging}/quorrel-server.service.in ${CMAKE_BINARY_DIR}/packaging/quorrel-server.service @ONLY)
configure_file(${_packaging}/quorrel-reminders.service.in ${CMAKE_BINARY_DIR}/packaging/quorrel-reminders.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quorrel-server.service ${CMAKE_BINARY_DIR}/packaging/quorrel-reminders.service
              ${_packaging}/quorrel-reminders.timer
        DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${_packaging}/config.toml DESTINATION /etc/quorrel-server COMPONENT server)
# The access rules the configuration names (the same the program has built in).
install(FILES ${PROJECT_SOURCE_DIR}/server/rules/quorrel.rules.json DESTINATION ${CMAKE_INSTALL_DATADIR}/quorrel-server
        COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/docs/server.md ${PROJECT_SOURCE_DIR}/docs/auth.md ${PROJECT_SOURCE_DIR}/docs/cluster.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/../quorrel-server COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorrel)
set(CPACK_PACKAGE_VENDOR "Quorrel")
set(CPACK_PACKAGE_CONTACT "Quorrel maintainers <maintainers@quorrel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUORREL_SERVICE_PREFIX})
# The unit and the configuration are system files, on purpose.
set(CPACK_WARN_ON_ABSOLUTE_INSTALL_DESTINATION OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link are found by dpkg-shlibdeps; what they load at run time is listed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_APP_PACKAGE_NAME quorrel)
set(CPACK_COMPONENT_APP_DESCRIPTION "Secret Santa gift exchanges among friends (the app)
Quorrel organises gift exchanges: groups with a draw, chats in which the giver stays hidden, and
disguised voice messages. Without a server configured it runs its own on this computer.")
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-layouts, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qml6-module-qt-labs-qmlmodels, qml6-module-qtquick-shapes, qml6-module-qtqml-models, qml6-module-qtmultimedia, libqt6svg6, qt6-qpa-plugins, gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_APP_PACKAGE_SECTION games)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quorrel-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Quorrel's own server: realtime JSON tree database and sign-in service
quorrel-server keeps the app's shared data and accounts in SQLite, with a systemd unit that runs it
as its own user (data in /var/lib/quorrel-server, configuration in /etc/quorrel-server); quorrelctl
is the operator's command line, and a daily timer mails the draw-day and gift-date reminders
(quorrel-reminders). Several servers can also serve one tree as the nodes of a cluster on a
PostgreSQL 15 primary with a synchronous standby (cluster.md in the package's documentation).")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, systemd")
# The cluster mode's database runs elsewhere, usually on other machines.
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql-15")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${_packaging}/postinst ${_packaging}/prerm ${_packaging}/postrm ${_packaging}/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
