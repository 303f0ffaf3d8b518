#pragma once
// The tree in PostgreSQL, shared by every node of a cluster: an append-only log of writes in one
// order, a head row that serializes the writers, and a snapshot so a starting node replays only
// the log after it.
//
// Schema (quorrel_schema.version 1):
//   tree_head(id = 1, seq)                       the last sequence number handed out
//   tree_log(seq, batch, path, merge, entry)     one write: where it was made, set or update, and
//                                                [[path, value], ...] in stored form; `batch` names
//                                                the node's commit it came in (node:run:counter)
//   tree_snapshot(id = 1, last_seq, tree)        the tree including every log entry <= last_seq
// Sequence numbers come from the head row, taken under its row lock, never from a sequence: a
// sequence's values are not visible in commit order, and a reader tailing the log would skip one.
//
// One store owns one connection (reconnecting through the same connection string, which may name
// several hosts with target_session_attrs=read-write, so a promoted standby is found).
// Not thread-safe: one owner thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/common/Status.h"
#include "server/pg/PgConnection.h"

namespace quorrel::server::storage::pg {

using server::pg::PgConnection;
using server::pg::PgResult;

struct LogRow {
    std::int64_t seq = 0;
    std::string path;
    bool merge = false;
    std::string entry;
};

class PgTreeStore {
public:
    struct Opened;
    // Connects and creates or checks the schema. `key` names the setting in messages.
    [[nodiscard]] static Opened open(const std::string& conninfo, const std::string& key);
    // A second store (for another thread) on the same engine; null when it cannot connect.
    [[nodiscard]] static std::unique_ptr<PgTreeStore> connect(const std::string& conninfo, std::string& error);

    // The snapshot with every later log entry applied, and the last sequence number in it.
    [[nodiscard]] Status load(nlohmann::json& root, std::int64_t& lastSeq);

    // The sequencing transaction: BEGIN and the head row locked; the head's seq and the primary's
    // clock (ms since the epoch). False when the engine cannot be reached.
    [[nodiscard]] bool lockHead(std::int64_t& head, std::int64_t& nowMs);
    // Log rows after `after`, in order (at most `limit`, 0: all).
    [[nodiscard]] bool fetchAfter(std::int64_t after, std::vector<LogRow>& rows, int limit = 0);
    // Appends `rows` (numbered head+1...), moves the head and notifies the other nodes.
    [[nodiscard]] bool append(const std::vector<LogRow>& rows, const std::string& batch);
    enum class CommitOutcome { Committed, Failed, Unknown };
    // COMMIT, which returns once the synchronous standby has the batch. Unknown: the connection
    // went while it ran, so the batch may or may not be in the log.
    [[nodiscard]] CommitOutcome commit();
    void rollback();
    // Under a fresh head lock (so a commit still waiting for the standby has ended): whether
    // `batch` is in the log. Nullopt while the engine cannot be reached. Leaves the transaction
    // open (the head stays locked); roll back or go on sequencing.
    [[nodiscard]] std::optional<bool> batchCommitted(const std::string& batch, std::int64_t& head, std::int64_t& nowMs);
    // Replaces the snapshot by `tree` (as of `seq`) when no other node is writing one and the
    // stored one is older, and drops the log the previous snapshot covered. `tree` is called
    // only when this node is the one to write it.
    [[nodiscard]] bool writeSnapshot(const std::function<std::pair<std::int64_t, std::string>()>& tree);
    // Waits up to `timeoutMs` for a notification on the log (after `listen`).
    [[nodiscard]] bool listen();
    void waitForNotification(int timeoutMs);

    // Connects again when the connection was lost; false while the engine cannot be reached.
    [[nodiscard]] bool ensureConnected();
    [[nodiscard]] std::string lastError() const { return _lastError; }
    // From another thread: ends the connection under a statement that does not return.
    void shutdownSocket();
    // The head's seq (a read that sees every commit acknowledged so far).
    [[nodiscard]] std::optional<std::int64_t> head();

private:
    PgTreeStore(std::string conninfo, std::unique_ptr<PgConnection> connection);
    [[nodiscard]] bool fail(const std::string& what);
    [[nodiscard]] Status createSchema(const std::string& key);

    std::string _conninfo;
    std::unique_ptr<PgConnection> _connection;
    std::string _lastError;
};

struct PgTreeStore::Opened {
    std::unique_ptr<PgTreeStore> store;
    Status status;
};

} // namespace quorrel::server::storage::pg
