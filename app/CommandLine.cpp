/*
 * Turns the program's arguments into checked start options, or into a message for the caller to
 * print. Parsing goes in stages: syntax, help, version, stray arguments, then the option values
 * one after another; a stage that fails or answers the request ends it there. The options are
 * handed over only at the very end, so an early return leaves them empty and the message says why.
 * Nothing is printed here and the process is not ended.
 */
#include "CommandLine.h"

#include "common/Log.h"
#include "platform/preferences/PreferencesStore.h"

#include <QCommandLineParser>
#include <QUrl>

namespace quorrel::app {

namespace {

// Accepts an absolute http or https address with a host. The host check catches a forgotten
// scheme: in "localhost:8080" the part before the colon is read as the scheme, which leaves the
// host empty.
bool isServerUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorrel: Secret Santa among friends."));
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Show this help."));
    const QCommandLineOption version({"v", "version"}, QStringLiteral("Show the version."));
    const QCommandLineOption profile("profile",
                                     QStringLiteral("Keep a separate data folder, preferences and credentials "
                                                    "(one per person on a shared computer)."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption server(
        "server", QStringLiteral("Use the Quorrel server at URL instead of the embedded one."), QStringLiteral("URL"));
    const QCommandLineOption config("config", QStringLiteral("Read settings from the TOML file FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption logLevel("log-level",
                                      QStringLiteral("Write log lines from LEVEL up: debug, info (the default), "
                                                     "warning or error."),
                                      QStringLiteral("LEVEL"));
    const QCommandLineOption automation("automation",
                                        QStringLiteral("Open the automation channel on local socket NAME "
                                                       "(for end-to-end tests only)."),
                                        QStringLiteral("NAME"));
    parser.addOptions({help, version, profile, server, config, logLevel, automation});

    CommandLine result;
    // parse() reports an unknown option or a missing value by returning false, whereas process()
    // would print the error and end the program itself.
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        return result;
    }
    // Help comes before the version and the value checks, so "--help --log-level nonsense" still
    // shows the help.
    if (parser.isSet(help)) {
        result.helpRequested = true;
        // Without an application object the parser cannot name the program; the help names it.
        result.message = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quorrel"));
        return result;
    }
    if (parser.isSet(version)) {
        result.helpRequested = true;
        result.message = QStringLiteral("quorrel " QUORREL_VERSION);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.message = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return result;
    }

    // Filled in step by step but copied to the result only after the last check, so a caller
    // cannot see half-checked options.
    AppOptions options;
    if (parser.isSet(profile)) {
        // When an option is repeated, value() gives the last one: "--profile ana --profile eva"
        // selects eva.
        options.profile = parser.value(profile);
        if (!preferences::PreferencesStore::isValidProfileName(options.profile)) {
            result.message = QStringLiteral("Invalid profile name '%1': use 1 to 32 letters, digits, '-' or '_'.")
                                 .arg(options.profile);
            return result;
        }
    }
    if (parser.isSet(server)) {
        options.serverUrl = parser.value(server);
        if (!isServerUrl(*options.serverUrl)) {
            result.message = QStringLiteral("Invalid server address '%1': expected http://HOST:PORT or https://HOST.")
                                 .arg(*options.serverUrl);
            return result;
        }
    }
    // The path is taken as given; whether the file exists is not checked here.
    if (parser.isSet(config))
        options.configFile = parser.value(config).toStdString();
    if (parser.isSet(logLevel)) {
        options.logLevel = parser.value(logLevel);
        // The parsed level serves only as a check; the text itself is what the options carry.
        if (!log::parseLevel(options.logLevel->toStdString())) {
            result.message =
                QStringLiteral("Invalid log level '%1': use debug, info, warning or error.").arg(*options.logLevel);
            return result;
        }
    }
    if (parser.isSet(automation))
        options.automationSocket = parser.value(automation);
    result.options = options;
    return result;
}

} // namespace quorrel::app
