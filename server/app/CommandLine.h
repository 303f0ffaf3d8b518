#pragma once
// quorrel-server's command line: --listen HOST:PORT, --data DIR, --config FILE, --rules FILE,
// --access MODE, --help. The configuration file is read first; options given on the command line win.
// Pure; thread-safe.

#include "server/app/ServerConfig.h"

#include <string>
#include <vector>

namespace quorrel::server::app {

struct CommandLine {
    ServerConfig config;
    bool showHelp = false;
};

// Throws std::runtime_error with a message for the user on a bad option or configuration.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string>& arguments);

[[nodiscard]] std::string usageText();

} // namespace quorrel::server::app
