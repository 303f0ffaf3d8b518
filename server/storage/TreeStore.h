#pragma once
// The tree's SQLite file (WAL): a snapshot of the whole tree plus an append-only log of the writes
// applied since, replayed at open.
//
// Schema (PRAGMA user_version 1):
//   tree_snapshot(id = 1, last_seq, tree)   the tree as JSON, including every log entry <= last_seq
//   tree_log(seq, entry)                     one applied write: [[path, value], ...] in stored form
// Every commit is a transaction, so a torn one is rolled back by SQLite. With Durability::Fsync
// (synchronous=FULL) a committed write survives a crash of the machine; with Durability::Os
// (synchronous=NORMAL: the write-ahead log is synced only at checkpoints) it survives a crash of
// the process, and the file stays consistent either way. The file is opened in exclusive locking mode: a second process
// on the same file gets a clear error. A file that is not such a database is refused, never
// rewritten.
// Not thread-safe: one owner (the group committer's thread after opening).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/common/Status.h"

struct sqlite3;

namespace quorrel::server::storage {

using server::Status;

// When a commit counts as done.
enum class Durability {
    Fsync, // once the data is on the disk (fsync): survives a crash of the machine
    Os,    // once the write is handed to the operating system: survives a crash of the server only
};

class TreeStore {
public:
    struct Opened;

    // Opens or creates `file` (and its folder), migrating the schema. Refuses a file that is not
    // a tree database, a newer schema, a missing database beside a leftover WAL, or a locked file.
    [[nodiscard]] static Opened open(const std::filesystem::path& file, Durability durability = Durability::Fsync);
    ~TreeStore();
    TreeStore(const TreeStore&) = delete;
    TreeStore& operator=(const TreeStore&) = delete;

    // The stored tree: the snapshot with every later log entry applied. A damaged row is an error.
    [[nodiscard]] Status load(nlohmann::json& root);

    // One entry of a commit: a log entry, or a snapshot replacing every earlier entry.
    struct Item {
        enum class Kind { Log, Snapshot } kind = Kind::Log;
        std::string text; // the log entry's JSON, or the whole tree's JSON
    };
    // Writes all items in one transaction (one fsync).
    [[nodiscard]] Status commit(const std::vector<Item>& items);

    // Bytes of log entries written since the last snapshot, and the last snapshot's size.
    [[nodiscard]] std::uint64_t logBytes() const { return _logBytes; }
    [[nodiscard]] std::uint64_t snapshotBytes() const { return _snapshotBytes; }

    [[nodiscard]] const std::filesystem::path& file() const { return _file; }

private:
    TreeStore(sqlite3* db, std::filesystem::path file);
    // The file's schema version; refuses a newer schema and a database holding other tables.
    [[nodiscard]] Status schemaVersion(int& version);
    [[nodiscard]] Status migrateTo1();
    [[nodiscard]] Status exec(const char* sql);
    [[nodiscard]] Status failure(const std::string& what) const;

    sqlite3* _db = nullptr;
    std::filesystem::path _file;
    std::int64_t _lastSeq = 0;
    std::uint64_t _logBytes = 0;
    std::uint64_t _snapshotBytes = 0;
};

struct TreeStore::Opened {
    std::unique_ptr<TreeStore> store;
    Status status;
};

// Applies one log entry ([[path, value], ...]) to `root`; false when the entry is malformed.
[[nodiscard]] bool applyLogEntry(nlohmann::json& root, const nlohmann::json& entry);

} // namespace quorrel::server::storage
