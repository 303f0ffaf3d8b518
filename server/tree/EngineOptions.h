#pragma once
// Settings of the tree engine. Plain values; copy freely.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/storage/TreeStore.h"

namespace quorrel::server::tree {

struct EngineLimits {
    std::size_t maxWriteBytes = 16 * 1024 * 1024;  // serialized size of one set or merge value
    std::size_t maxStringBytes = 10 * 1024 * 1024; // one string leaf
    std::size_t maxListensPerConnection = 10'000;
    std::size_t maxListensPerLocation = 10'000; // listeners at one path, of every connection
};

// Where the tree is kept: this node's SQLite file, or a PostgreSQL shared by a cluster's nodes.
enum class StorageEngine { Sqlite, Postgresql };

struct ClusterOptions {
    std::string url;         // libpq connection string (several hosts: target_session_attrs=read-write)
    std::string nodeId;      // names this node's batches in the shared log
    bool freshReads = false; // reads wait until the node has applied the shared head
};

struct EngineOptions {
    StorageEngine engine = StorageEngine::Sqlite;
    ClusterOptions cluster; // with StorageEngine::Postgresql
    // The SQLite database holding the tree (created when missing, with its folder).
    std::filesystem::path databaseFile;
    // Rules in the database's JSON form: `rules` when set, else the file `rulesFile` when set,
    // else the default rules (read and write for any signed-in user).
    std::optional<nlohmann::json> rules;
    std::filesystem::path rulesFile;
    EngineLimits limits;
    // Server time in ms since the epoch (timestamps, `now` in rules); empty: the system clock.
    std::function<std::int64_t()> clock;
    // The log of writes is folded into a snapshot once it holds this many bytes (and at least
    // as many as the last snapshot), which bounds start-up replay.
    std::size_t compactAfterLogBytes = 8 * 1024 * 1024;
    // Most writes made durable by one transaction; 0 means no limit (group commit). 1 gives one
    // fsync per write, for comparison in benchmarks.
    std::size_t maxWritesPerCommit = 0;
    // When a write is acknowledged: once on the disk (fsync), or once handed to the operating system.
    storage::Durability durability = storage::Durability::Fsync;
};

} // namespace quorrel::server::tree
