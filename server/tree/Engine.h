#pragma once
// The realtime JSON tree database: an in-memory tree with the database's semantics, made durable
// in SQLite (or, for a cluster of nodes, in PostgreSQL: see docs/cluster.md), guarded by the rules,
// with listeners that see the current data and every change.
//
// Semantics: set replaces a node; merge writes several relative paths ("a", "c/d") at once; null
// removes; empty objects and lists never exist as nodes (removing the last child removes the
// parent chain); a written list is stored as children "0", "1", ...; children are in key order
// (common/KeyOrder.h). Server values {".sv":"timestamp"} and {".sv":{"increment":n}} are resolved
// before storing and pushing.
//
// Threads. Every method is thread-safe and may be called from many connection strands at once.
// Calls are applied one at a time in the order they enter the engine, so the writes of one
// connection (issued from one strand) are applied in arrival order.
//
// Listener sinks are called synchronously, under the engine's lock, while a listen or write is
// applied: a sink must only enqueue the event (copy it to the connection's outgoing queue) and
// must never call back into the engine or block. Every affected listener, the writer's own
// included, has been called before a write's completion is reported.
//
// Completion. A write's callback runs exactly once: at once, on the calling thread, for a refused
// write (bad path, rules, datastale, too big, storage failed earlier), or on the storage thread
// once the write is durable (group commit: concurrent writes share one transaction and fsync).
// On a cluster node every write goes through the sequencer thread: rules, server values and the
// hash are decided there against the shared log's head, and pushes and the callback follow once
// the batch is committed on both database machines (a refusal's callback comes at once there).
// Callbacks of successful writes run in the order the writes were applied. A callback must be
// quick (post to the connection's strand) and must not call back into the engine synchronously.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/common/Status.h"
#include "server/tree/EngineOptions.h"
#include "server/tree/Identity.h"
#include "server/tree/ListenerEvent.h"
#include "server/tree/Query.h"

namespace quorrel::server::rules {
class RuleSet;
}

namespace quorrel::server::tree {

class EngineCore;
struct PreparedWrite;

using ConnectionId = std::uint64_t;

struct ReadResult {
    Status status;
    nlohmann::json value; // null when nothing is there
};

struct WriteResult {
    Status status;
    // Ok: the value as written, with server values resolved (for a merge, the object of
    // resolved relative paths). DataStale: the current value at the path. Otherwise null.
    nlohmann::json value;
    // The callback runs inside the apply step that applied or refused the write (a cluster node's
    // sequencer), so its reply belongs to that step, after the write's own pushes.
    bool inApplyStep = false;
};

using WriteCallback = std::function<void(WriteResult)>;
// Runs the callable as one step of the caller's apply order (see net/ApplyOrder.h).
using ApplyStep = std::function<void(const std::function<void()>&)>;

// Work done for tagged queries since the engine opened, for benchmarks and tests.
struct EngineCounters {
    std::uint64_t wholeLocationEvaluations = 0; // a query run over every child of its location
    std::uint64_t childEvaluations = 0;         // a query checked against one changed child
};

struct ListenRequest {
    std::string path;
    std::optional<Query> query; // nullopt or a non-filtering query: a plain listen
    std::optional<std::int64_t> tag;
    std::string clientHash; // hash of the client's cached data; "" when none
};

// A set or merge already parsed, checked and normalized (see Engine::prepareSet). Move-only.
class PreparedRequest {
public:
    PreparedRequest();
    ~PreparedRequest();
    PreparedRequest(PreparedRequest&&) noexcept;
    PreparedRequest& operator=(PreparedRequest&&) noexcept;

private:
    friend class Engine;
    std::unique_ptr<PreparedWrite> _write;
    Status _status;
};

class Engine {
public:
    struct Opened;

    // Opens (or creates) the database and loads the rules. A damaged or unreadable database file,
    // or a rule that does not parse, gives a non-ok status with a message naming the file or the
    // rule's path; nothing is created or overwritten then.
    [[nodiscard]] static Opened open(EngineOptions options);

    ~Engine(); // waits until every applied write is durable (or has failed)
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Reads once. `query` (when filtering) keeps only the matching children.
    [[nodiscard]] ReadResult get(const Identity& who, std::string_view path,
                                 const std::optional<Query>& query = std::nullopt) const;
    // Whether `who` may read at `path` (Ok, PermissionDenied or InvalidPath), as a listen there is
    // checked; reads nothing. For re-checking listeners when a connection's identity changes.
    [[nodiscard]] Status checkRead(const Identity& who, std::string_view path) const;
    // The names of the children of a node mapped to true (leaves: the value itself), for REST
    // `shallow=true`.
    [[nodiscard]] ReadResult getShallow(const Identity& who, std::string_view path) const;

    // Replaces the value at `path`. With `expectedHash` (compare-and-set, "" meaning "nothing
    // there"), a mismatch first delivers the current value to every listener of `connection` on
    // the path or above it, then reports DataStale with that value.
    void set(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json value,
             std::optional<std::string> expectedHash, WriteCallback done);

    // Writes each relative path of `children` (an object) under `path`; all or nothing.
    void merge(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json children,
               WriteCallback done);

    // The same in two steps, for a caller that holds its own lock around its calls into the engine
    // (to number them in apply order): what needs no shared state (parsing, size and depth checks,
    // normalizing, serializing for the log; all of it for a value without server values) is done
    // by prepareSet/prepareMerge on the calling thread, before that lock, and the set/merge given
    // the result does only the rest. A refused request is reported by the set/merge as usual.
    [[nodiscard]] PreparedRequest prepareSet(std::string_view path, nlohmann::json value) const;
    [[nodiscard]] PreparedRequest prepareMerge(std::string_view path, nlohmann::json children) const;
    void set(ConnectionId connection, const Identity& who, PreparedRequest request,
             std::optional<std::string> expectedHash, WriteCallback done);
    void merge(ConnectionId connection, const Identity& who, PreparedRequest request, WriteCallback done);

    // Starts a listener. Before returning Ok the sink has received the current data (unless it
    // hashes to `clientHash`); afterwards it receives every change. A filtering query's listener
    // receives the whole filtered result, tagged, after each write that changes it. A new listen of
    // the same connection, path and tag replaces the old one.
    [[nodiscard]] Status listen(ConnectionId connection, const Identity& who, const ListenRequest& request,
                                ListenerSink sink);
    // Stops a listener; its sink is never called after this returns.
    void unlisten(ConnectionId connection, std::string_view path, std::optional<std::int64_t> tag);

    // Operations run when `connectionClosed(connection)` is called. Rules are checked now; server
    // values are resolved when they run. Cancel drops the operations at `path` and below it.
    [[nodiscard]] Status onDisconnectSet(ConnectionId connection, const Identity& who, std::string_view path,
                                         nlohmann::json value);
    [[nodiscard]] Status onDisconnectMerge(ConnectionId connection, const Identity& who, std::string_view path,
                                           nlohmann::json children);
    [[nodiscard]] Status onDisconnectCancel(ConnectionId connection, const Identity& who, std::string_view path);

    // Drops the connection's listeners and runs its onDisconnect operations, in the order they
    // were registered (each as a write, pushed to the remaining listeners).
    void connectionClosed(ConnectionId connection);
    // The same in steps, so a connection with many operations does not hold the engine for long:
    // drops the listeners and runs at most `maxOps` of the operations; true while some are left.
    // `written` runs once this step's writes are durable (or have failed): on the storage thread,
    // or before this returns when the step wrote nothing. Keeping only a few steps unwritten keeps
    // the storage queue short, so other connections' writes never wait behind thousands of these.
    [[nodiscard]] bool closeConnectionStep(ConnectionId connection, std::size_t maxOps, std::function<void()> written);

    // Blocks until every write applied so far is durable or has failed.
    void flush();

    // On a cluster node, a read of a connection must see its own writes and, with fresh reads,
    // the shared head: true when `read` is deferred (it runs on the sequencer thread once that
    // holds, outside the engine's lock: it may read the engine but must be quick), false when the
    // read may run now. Always false on SQLite.
    [[nodiscard]] bool deferRead(bool connectionHasWrites, std::function<void()> read);
    // How the node numbers its apply steps: a cluster node applies others' writes and its own
    // batches on its own threads, each as one step. Set before serving.
    void setApplyStep(ApplyStep step);

    // Server time in ms since the epoch (for the hello's `ts`).
    [[nodiscard]] std::int64_t serverTimeMs() const;
    // Ok, or the sticky storage failure that makes the engine refuse writes.
    [[nodiscard]] Status storageStatus() const;
    [[nodiscard]] EngineCounters counters() const;

private:
    explicit Engine(std::unique_ptr<EngineCore> core);
    [[nodiscard]] static Opened openCluster(EngineOptions options, rules::RuleSet rules);
    std::unique_ptr<EngineCore> _core;
};

struct Engine::Opened {
    std::unique_ptr<Engine> engine; // null on failure
    Status status;
};

} // namespace quorrel::server::tree
