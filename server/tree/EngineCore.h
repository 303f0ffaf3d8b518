#pragma once
// The engine's state behind one lock: the tree, the listeners, the onDisconnect operations, the
// rules and the storage thread. Engine (Engine.h) forwards to it; see there for the contract.

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "server/rules/RuleSet.h"
#include "server/storage/GroupCommitter.h"
#include "server/storage/pg/PgTreeStore.h"
#include "server/tree/Engine.h"
#include "server/tree/ListenerRegistry.h"
#include "server/tree/OnDisconnectOps.h"
#include "server/tree/PreparedWrite.h"
#include "server/tree/SequencedWrite.h"
#include "server/tree/Tree.h"

namespace quorrel::server::tree {

class ClusterFeed;
class ClusterSequencer;

class EngineCore {
public:
    EngineCore(EngineOptions options, rules::RuleSet rules, std::unique_ptr<storage::GroupCommitter> committer,
               nlohmann::json root);
    // A cluster node: the tree as of log entry `appliedSeq`, written through `store`.
    EngineCore(EngineOptions options, rules::RuleSet rules, std::unique_ptr<storage::pg::PgTreeStore> store,
               nlohmann::json root, std::int64_t appliedSeq);
    ~EngineCore();

    ReadResult get(const Identity& who, std::string_view path, const std::optional<Query>& query, bool shallow) const;
    Status checkRead(const Identity& who, std::string_view path) const;
    void set(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json value,
             std::optional<std::string> expectedHash, WriteCallback done);
    void merge(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json children,
               WriteCallback done);
    // The part of a write that needs no lock; `status` is what it gave.
    Status start(std::string_view path, nlohmann::json value, bool isMerge, PreparedWrite& write) const;
    void set(ConnectionId connection, const Identity& who, PreparedWrite write, Status status,
             std::optional<std::string> expectedHash, WriteCallback done);
    void merge(ConnectionId connection, const Identity& who, PreparedWrite write, Status status, WriteCallback done);
    Status listen(ConnectionId connection, const Identity& who, const ListenRequest& request, ListenerSink sink);
    void unlisten(ConnectionId connection, std::string_view path, std::optional<std::int64_t> tag);
    Status onDisconnect(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json data,
                        bool isMerge);
    Status onDisconnectCancel(ConnectionId connection, std::string_view path);
    void connectionClosed(ConnectionId connection);
    bool closeConnectionStep(ConnectionId connection, std::size_t maxOps, std::function<void()> written);
    void flush();
    std::int64_t now() const { return _options.clock() + _clockOffsetMs.load(); }
    Status storageStatus() const { return _committer ? _committer->status() : Status::success(); }
    EngineCounters counters() const;
    bool deferRead(bool connectionHasWrites, std::function<void()> read);
    void setApplyStep(ApplyStep step);

    // A cluster node's sequencer and feed (ClusterSequencer.h, ClusterFeed.h) call these; each
    // that applies or refuses something runs as one apply step.
    struct Evaluation {
        std::vector<SequencedWrite> accepted; // in order, to be appended to the log
        std::vector<ReadBarrier> barriers;    // released once `accepted` is applied
        bool caughtUp = false;                // the log up to the head was applied
    };
    // Applies `rows` (the log after the applied entry, up to `head`), then evaluates queued items
    // from the front of `queue` against that tree, at the primary's time `nowMs`. Refusals are
    // reported at once; a refusal after an accepted write stays queued for the next batch, so it
    // is decided against committed data. The tree is left as the log has it.
    [[nodiscard]] Evaluation evaluate(const std::vector<storage::pg::LogRow>& rows, std::int64_t head,
                                      std::deque<SequencerItem>& queue, std::int64_t nowMs);
    // Applies others' log entries in order (pushing them), stopping short of an entry this node is
    // committing itself.
    void applyLog(const std::vector<storage::pg::LogRow>& rows);
    // The feed leaves entries from `seq` on to the sequencer until `applyOwn` or `releaseHold`.
    void holdFrom(std::int64_t seq);
    void releaseHold();
    // The batch is committed as entries firstSeq...: applies it, pushes, then acknowledges.
    void applyOwn(std::vector<SequencedWrite>& accepted, std::int64_t firstSeq);
    [[nodiscard]] std::int64_t appliedSeq() const;
    // Bytes of log entries applied since the node started, its own included (snapshots follow it).
    [[nodiscard]] std::uint64_t appliedLogBytes() const;
    // The tree and the log entry it includes, for a snapshot.
    [[nodiscard]] std::pair<std::int64_t, std::string> snapshot() const;
    void noteClock(std::int64_t primaryNowMs);

private:
    [[nodiscard]] rules::RuleEnvironment environment(const Identity& who, const rules::DataView& data,
                                                     const rules::DataView& newData) const;
    [[nodiscard]] bool canRead(const Identity& who, const common::TreePath& path,
                               const std::optional<Query>& query = std::nullopt) const;
    [[nodiscard]] Status checkWriteRules(const Identity& who, const PreparedWrite& write, std::int64_t nowMs) const;
    // The current value at a compare-and-set's path, pushed first to the writer's listeners there.
    [[nodiscard]] WriteResult staleResult(ConnectionId connection, const Identity& who, const common::TreePath& path);
    // Applies a checked write, pushes it to the listeners and queues it for durability.
    void commit(PreparedWrite write, WriteCallback done);
    // Applies a write to the tree and pushes it.
    void applyWrite(PreparedWrite& write);
    // Applies one log entry at applied + 1; false for a damaged entry.
    bool applyLogRow(const storage::pg::LogRow& row);
    void runStep(const std::function<void()>& step);
    void enqueue(SequencedWrite write);
    // What a write changes for tagged queries, gathered before the tree changes.
    struct TaggedChange {
        std::map<std::string, QueryGroup>* groups; // of the query location
        common::TreePath location;
        std::string child;                                 // the changed child of the location
        std::vector<std::optional<nlohmann::json>> before; // its index value per group (nullopt: absent)
    };
    struct TaggedPlan {
        std::vector<TaggedChange> changes;
        std::vector<Listener*> whole; // at or below a written path: evaluated over the whole location
    };
    [[nodiscard]] TaggedPlan planTagged(const PreparedWrite& write);
    void deliverTagged(TaggedPlan plan);
    void deliver(const PreparedWrite& write);
    void pushResult(Listener& listener, bool always);
    void applyDisconnectOps(ConnectionId connection, std::size_t maxOps = SIZE_MAX);
    // Every write made holds `durable` (when set) until it is durable or has failed.
    void applyDisconnectOps(std::vector<DisconnectOp> ops, const std::shared_ptr<void>& durable);

    EngineOptions _options;
    rules::RuleSet _rules;
    std::unique_ptr<storage::GroupCommitter> _committer;
    mutable std::mutex _mutex;
    Tree _tree;
    ListenerRegistry _listeners;
    OnDisconnectOps _onDisconnect;
    EngineCounters _counters;

    // Cluster mode only.
    std::int64_t _applied = 0;  // the last log entry in the tree
    std::int64_t _holdFrom = 0; // 0: none
    std::uint64_t _appliedLogBytes = 0;
    bool _logDamaged = false;
    std::atomic<std::int64_t> _clockOffsetMs{0}; // primary's clock minus this node's
    std::mutex _stepMutex;
    ApplyStep _applyStep;
    std::unique_ptr<ClusterSequencer> _sequencer;
    std::unique_ptr<ClusterFeed> _feed;
};

} // namespace quorrel::server::tree
