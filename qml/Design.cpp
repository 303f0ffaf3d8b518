/*
 * Brings up the QML side of the app and renews its texts when the language changes. Loading sends
 * engine warnings to the log, passes the screen object in, loads the root document and picks the
 * window out of the root objects.
 */
#include "qml/Design.h"

#include "common/Log.h"
#include "platform/ui/Wording.h"

#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The design and the UI model are static QML modules: import their plugins so the engine knows them.
Q_IMPORT_QML_PLUGIN(QuorrelPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_EditorPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_WishListPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_HelpPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Quorrel_VoicePlugin)

namespace quorrel::design {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, QObject& screen)
{
    // Connected before load(), so that errors raised while the document itself loads reach the log
    // too.
    QObject::connect(&engine, &QQmlApplicationEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            quorrel::log::warning("QML: " + warning.toString().toStdString());
    });
    // Initial properties reach only root objects created afterwards, so this has to come before
    // load().
    engine.setInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(&screen)}});
    engine.load(QUrl(QString::fromLatin1(kMainUrl)));
    const auto roots = engine.rootObjects();
    auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constLast());
    if (!window)
        quorrel::log::error(std::string("The design could not be loaded: ") + kMainUrl);
    return window;
}

void retranslate(QQmlEngine& engine, QObject& screen)
{
    // engine.retranslate() refreshes bindings on strings marked for translation; texts stored in
    // the screen's elements need this pass of their own.
    quorrel::ui::retranslateElements(screen);
    engine.retranslate();
}

} // namespace quorrel::design
