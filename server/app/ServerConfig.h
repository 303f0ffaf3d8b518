#pragma once
// Settings of quorrel-server, as read from its TOML file and the command line.
// Every default here is documented in docs/server.md. Plain values; copy freely.

#include <cstdint>
#include <filesystem>
#include <string>

#include "server/auth/AuthSettings.h"
#include "server/net/NetLimits.h"
#include "server/tree/EngineOptions.h"

namespace quorrel::server::app {

// Which rules guard the tree: the shipped ones (or the rules file given), or, only when asked for
// by this name, none beyond a signed-in account ("permissive", for tests of the protocol itself).
enum class Access { Rules, Permissive };

struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    std::uint16_t listenPort = 9000;
    std::filesystem::path dataDir;   // empty: the user's data directory (see defaultDataDir)
    std::filesystem::path rulesFile; // empty: the rules that ship (server/rules/quorrel.rules.json)
    Access access = Access::Rules;
    unsigned ioThreads = 2;
    std::string logLevel = "info"; // debug, info, warning, error
    net::NetLimits limits;
    auth::AuthSettings auth;
    storage::Durability durability = storage::Durability::Fsync;     // [storage]
    tree::StorageEngine storageEngine = tree::StorageEngine::Sqlite; // [storage] engine
    tree::ClusterOptions cluster;    // [storage] url, [cluster]; node_id empty: the host name
    tree::EngineLimits engineLimits; // [limits]
};

// `$XDG_DATA_HOME/quorrel-server`, else `~/.local/share/quorrel-server`.
[[nodiscard]] std::filesystem::path defaultDataDir();

} // namespace quorrel::server::app
