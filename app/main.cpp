// quorrel: the app. See docs/app.md for the command line, the data folders and the settings.
#include "CommandLine.h"
#include "ProfileFolders.h"
#include "QuorrelApp.h"
#include "ShutdownSignals.h"
#include "common/Log.h"
#include "platform/config/AppConfig.h"

#include <QGuiApplication>

#include <iostream>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Help and the version are answered before the window system is opened: they need no display.
    if (const auto early = quorrel::app::ParseCommandLine(argumentsOf(argc, argv)); early.helpRequested) {
        std::cout << early.message.toStdString() << std::endl;
        return 0;
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorrel"));

    // Parsed again: the application took its own options (-platform, …) out of the line.
    const auto commandLine = quorrel::app::ParseCommandLine(QGuiApplication::arguments());
    if (!commandLine.options) {
        if (commandLine.helpRequested) {
            std::cout << commandLine.message.toStdString() << std::endl;
            return 0;
        }
        std::cerr << "quorrel: " << commandLine.message.toStdString() << " (see quorrel --help)" << std::endl;
        return 2;
    }
    auto options = *commandLine.options;
    if (options.automationSocket.isEmpty())
        options.automationSocket = qEnvironmentVariable("QUORREL_AUTOMATION");

    quorrel::config::AppConfig config;
    try {
        config = quorrel::config::LoadAppConfig(
            {.dataFolder = quorrel::app::defaultDataFolder(options.profile), .configFile = options.configFile});
    } catch (const quorrel::config::ConfigError& error) {
        std::cerr << "quorrel: " << error.what() << std::endl;
        return 2;
    }
    if (options.serverUrl)
        config.serverUrl = options.serverUrl->toStdString();
    // Before anything logs: the command line wins over the configuration (both checked already).
    const std::string logLevel = options.logLevel ? options.logLevel->toStdString() : config.logLevel;
    quorrel::log::setMinimumLevel(quorrel::log::parseLevel(logLevel).value_or(quorrel::log::Level::Info));

    try {
        quorrel::app::QuorrelApp app(options, config);
        if (const auto* server = app.embeddedServer()) {
            // Another window (another person) joins this server with --profile NAME --server URL.
            std::cout << "Quorrel: embedded server on port " << server->port() << " (" << server->url() << "), data in "
                      << server->dataDir().string() << std::endl;
        } else {
            std::cout << "Quorrel: using the server at " << app.serverUrl().toString().toStdString() << std::endl;
        }
        if (!app.open(options.automationSocket))
            return 1;
        const quorrel::app::ShutdownSignals shutdown;
        return QGuiApplication::exec();
    } catch (const std::exception& error) {
        std::cerr << "quorrel: cannot start: " << error.what() << std::endl;
        return 1;
    }
}
