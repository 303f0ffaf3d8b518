#pragma once
// The engine's state behind one lock: the tree, the listeners, the onDisconnect operations, the
// rules and the storage thread. Engine (Engine.h) forwards to it; see there for the contract.

#include <map>
#include <memory>
#include <mutex>

#include "server/rules/RuleSet.h"
#include "server/storage/GroupCommitter.h"
#include "server/tree/Engine.h"
#include "server/tree/ListenerRegistry.h"
#include "server/tree/OnDisconnectOps.h"
#include "server/tree/PreparedWrite.h"
#include "server/tree/Tree.h"

namespace quorrel::server::tree {

class EngineCore {
public:
    EngineCore(EngineOptions options, rules::RuleSet rules, std::unique_ptr<storage::GroupCommitter> committer,
               nlohmann::json root);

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
    void closeConnectionStep(ConnectionId connection, std::size_t maxOps, std::function<void(bool more)> stepDone);
    void flush() { _committer->flush(); }
    std::int64_t now() const { return _options.clock(); }
    Status storageStatus() const { return _committer->status(); }
    EngineCounters counters() const;

private:
    [[nodiscard]] rules::RuleEnvironment environment(const Identity& who, const rules::DataView& data,
                                                     const rules::DataView& newData) const;
    [[nodiscard]] bool canRead(const Identity& who, const common::TreePath& path) const;
    [[nodiscard]] Status checkWriteRules(const Identity& who, const PreparedWrite& write) const;
    // Applies a checked write, pushes it to the listeners and queues it for durability.
    void commit(PreparedWrite write, WriteCallback done);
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
};

} // namespace quorrel::server::tree
