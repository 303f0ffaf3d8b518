#pragma once
// The quorrel program's command line.
//
//   quorrel [--profile NAME] [--server URL] [--config FILE] [--log-level LEVEL] [--automation SOCKET]
//   quorrel --help | --version
//
// Plain values; parsing is reentrant and needs no application object, so help and version need
// no display.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace quorrel::app {

struct AppOptions {
    QString profile;                  // empty: the default profile
    std::optional<QString> serverUrl; // none: the configured one, else the embedded server
    std::optional<std::filesystem::path> configFile;
    // "debug", "info", "warning" or "error"; none: the configuration's (info unless set).
    std::optional<QString> logLevel;
    // Local socket name of the automation channel (tests only); empty: none. The environment
    // variable QUORREL_AUTOMATION gives it too.
    QString automationSocket;
};

struct CommandLine {
    std::optional<AppOptions> options; // none when the line is invalid or help or the version was asked for
    QString message;                   // the help text, the version line, or what is wrong
    bool helpRequested = false;        // help or the version: print the message and end without error
};

// `arguments` includes the program name first, as QCoreApplication::arguments() gives it.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace quorrel::app
