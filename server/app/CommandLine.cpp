/*
 * Turns the argument list into a ServerConfig in two passes. The first only collects option
 * values, the second applies them in a fixed order: configuration file, then the single options,
 * then the default data folder. That makes the result independent of where --config stands among
 * the arguments.
 */
#include "server/app/CommandLine.h"

#include "server/app/ConfigFile.h"

#include <optional>
#include <stdexcept>

namespace quorrel::server::app {

std::string usageText()
{
    return "usage: quorrel-server [--listen HOST:PORT] [--data DIR] [--config FILE] [--rules FILE] [--access MODE]\n"
           "  --listen   address to listen on (default 127.0.0.1:9000; port 0 picks a free port)\n"
           "  --data     data folder (default $XDG_DATA_HOME/quorrel-server or ~/.local/share/quorrel-server)\n"
           "  --config   TOML configuration file (see docs/server.md)\n"
           "  --rules    database rules file (JSON); default: the rules that ship with Quorrel\n"
           "  --access   \"rules\" (default) or \"permissive\": any signed-in user reads and writes everything\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    std::optional<std::string> listen, data, config, rules, access;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument whatever it looks like and moves the loop past it: "--data
        // --help" names a folder called "--help". A repeated option keeps its last value.
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= arguments.size()) {
                throw std::runtime_error(argument + " needs a value");
            }
            into = arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            // Scanning goes on after this, so a later unknown option still throws and a given
            // configuration file is still loaded.
            result.showHelp = true;
        } else if (argument == "--listen") {
            value(listen);
        } else if (argument == "--data") {
            value(data);
        } else if (argument == "--config") {
            value(config);
        } else if (argument == "--rules") {
            value(rules);
        } else if (argument == "--access") {
            value(access);
        } else {
            throw std::runtime_error("unknown option " + argument);
        }
    }
    if (config) {
        result.config = loadConfigFile(*config);
    }
    if (listen) {
        parseListenAddress(*listen, result.config.listenHost, result.config.listenPort);
    }
    if (data) {
        result.config.dataDir = *data;
    }
    if (rules) {
        result.config.rulesFile = *rules;
    }
    if (access) {
        result.config.access = parseAccess(*access, "--access");
    }
    // Asked last, so the default is worked out only when neither the file nor --data named a
    // folder.
    if (result.config.dataDir.empty()) {
        result.config.dataDir = defaultDataDir();
    }
    return result;
}

} // namespace quorrel::server::app
