# The app's texts in other languages. Spanish is the language they are written in; each catalogue
# in translations/ holds one other language, kept in the tree and complete.
#
# After changing a text in the sources: `cmake --build BUILD --target update_translations` brings
# the catalogues up to date (new texts come in unfinished), then translate them (Qt Linguist, or by
# hand) and build. The translations test fails while a catalogue lacks a text or holds one the
# sources no longer have.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(QUORREL_TS_FILES ${PROJECT_SOURCE_DIR}/translations/quorrel_en.ts)
# Where the texts are: the app's C++ and its QML (the server, tools and tests speak to operators).
set(QUORREL_TRANSLATED_FOLDERS ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/qml)
# `wording("Context", "Texto")` (platform/ui/Wording.h) is a translatable text as QT_TRANSLATE_NOOP
# is one. No source locations: a catalogue changes only when a text does.
set(QUORREL_LUPDATE_OPTIONS -extensions cpp,h,qml -tr-function-alias QT_TRANSLATE_NOOP+=wording
    -source-language es_ES -target-language en_GB -locations none -no-obsolete -silent)

add_custom_target(update_translations
  COMMAND Qt6::lupdate ${QUORREL_LUPDATE_OPTIONS} ${QUORREL_TRANSLATED_FOLDERS} -ts ${QUORREL_TS_FILES}
  COMMENT "Updating the translation catalogues from the sources"
  VERBATIM)
