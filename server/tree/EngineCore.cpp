/*
 * Keeps the tree in memory and serves reads, writes, listens and on-disconnect operations on it,
 * applying the rules to everyone but operators. A write is first prepared without the lock; on a
 * single server it is then finished, judged and committed under _mutex, where the tree changes,
 * listeners get their events and the log entry goes to the committer, whose completion answers the
 * caller. On a cluster node the prepared write goes to the sequencer instead and reaches
 * applyWrite through the shared log's order. Helpers that use the tree or the listeners without
 * locking expect the caller to hold _mutex.
 */
#include "server/tree/EngineCore.h"

#include "common/Log.h"
#include "common/ProtocolHash.h"
#include "server/tree/ClusterFeed.h"
#include "server/tree/ClusterSequencer.h"
#include "server/tree/OverlayView.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace quorrel::server::tree {

namespace {

const Status kPermissionDenied{StatusCode::PermissionDenied, "Permission denied"};

// The rules' `query` variable: what a read asks for, so a rule can allow one kind of lookup only.
nlohmann::json queryVariable(const std::optional<Query>& query)
{
    // Every key is set even without a query, so a rule finds null or false rather than a missing
    // name.
    nlohmann::json q = {{"orderByChild", nullptr}, {"orderByKey", false},   {"orderByValue", false},
                        {"equalTo", nullptr},      {"startAt", nullptr},    {"endAt", nullptr},
                        {"limitToFirst", nullptr}, {"limitToLast", nullptr}};
    if (!query)
        return q;
    switch (query->index) {
    case IndexKind::Child: q["orderByChild"] = query->childPath.toString().substr(1); break;
    case IndexKind::Key: q["orderByKey"] = true; break;
    case IndexKind::Value: q["orderByValue"] = true; break;
    case IndexKind::Priority: break;
    }
    // An exclusive bound, or one that also names a child, cannot be told by its value alone, so
    // the rules see null for it.
    const auto plain = [](const std::optional<QueryBound>& bound) {
        return bound && bound->inclusive && !bound->name ? bound->value : nlohmann::json();
    };
    q["startAt"] = plain(query->start);
    q["endAt"] = plain(query->end);
    // Bounds of 5 and 5 give equalTo 5, with startAt and endAt still 5 as well. The null test
    // keeps two bounds that `plain` turned into null from passing as an equality.
    if (query->start && query->end && !q["startAt"].is_null() && q["startAt"] == q["endAt"])
        q["equalTo"] = q["startAt"];
    if (query->limit)
        q[query->viewFromRight ? "limitToLast" : "limitToFirst"] = *query->limit;
    return q;
}

// Replaces an empty callback, so the code after it can call `done` without testing it.
WriteCallback orNothing(WriteCallback done)
{
    return done ? std::move(done) : [](WriteResult) {};
}

} // namespace

// Single-server form: _committer is set and _sequencer stays null, which is what the write paths
// test to choose their branch.
EngineCore::EngineCore(EngineOptions options, rules::RuleSet rules, std::unique_ptr<storage::GroupCommitter> committer,
                       nlohmann::json root)
    : _options(std::move(options)), _rules(std::move(rules)), _committer(std::move(committer))
{
    _tree.replaceRoot(std::move(root));
}

// Cluster form: appliedSeq is the last log entry already contained in `root`, so applying goes on
// at the one after it.
EngineCore::EngineCore(EngineOptions options, rules::RuleSet rules, std::unique_ptr<storage::pg::PgTreeStore> store,
                       nlohmann::json root, std::int64_t appliedSeq)
    : _options(std::move(options)), _rules(std::move(rules)), _applied(appliedSeq)
{
    // The tree and _applied must be in place before the sequencer and the feed are made, as both
    // are given this core and call into it.
    _tree.replaceRoot(std::move(root));
    _sequencer = std::make_unique<ClusterSequencer>(*this, std::move(store), _options.cluster);
    _feed = std::make_unique<ClusterFeed>(*this, _options.cluster.url, _options.compactAfterLogBytes);
}

EngineCore::~EngineCore()
{
    // The threads call into the core: they stop first.
    _feed.reset();
    _sequencer.reset();
}

void EngineCore::flush()
{
    if (_committer)
        _committer->flush();
    else
        _sequencer->flush();
}

// The result points to both views without owning them, so they must outlive it.
rules::RuleEnvironment EngineCore::environment(const Identity& who, const rules::DataView& data,
                                               const rules::DataView& newData) const
{
    return {who.authVariable(), now(), &data, &newData};
}

// The caller holds _mutex, as the view reads the live tree. The query is part of the question: a
// rule may allow a location to one kind of query and refuse it to a plain read.
bool EngineCore::canRead(const Identity& who, const common::TreePath& path, const std::optional<Query>& query) const
{
    if (who.isOperator())
        return true;
    const CurrentView current(_tree);
    auto env = environment(who, current, current);
    env.query = queryVariable(query);
    return _rules.canRead(env, path);
}

// Each entry is judged against the tree with all entries laid over it, so in a merge of a and b
// the rule for a already sees the new b. The first refusal refuses the whole write.
Status EngineCore::checkWriteRules(const Identity& who, const PreparedWrite& write, std::int64_t nowMs) const
{
    if (who.isOperator())
        return Status::success();
    const CurrentView current(_tree);
    const OverlayView next(_tree, write.entries);
    auto env = environment(who, current, next);
    // The caller's time replaces the local one: a cluster batch is judged by the same time its
    // server values were resolved with.
    env.now = nowMs;
    for (const auto& [path, value] : write.entries) {
        if (!_rules.canWrite(env, path))
            return kPermissionDenied;
        // An empty string means validation passed. The failing rule's place goes to the debug log
        // only; the client just learns that permission was denied.
        if (std::string failed = _rules.validationFailure(env, path); !failed.empty()) {
            log::debug("write at " + path.toString() + " refused by .validate at " + failed);
            return kPermissionDenied;
        }
    }
    return Status::success();
}

Status EngineCore::checkRead(const Identity& who, std::string_view path) const
{
    std::string problem;
    const auto parsed = common::TreePath::parse(path, &problem);
    if (!parsed)
        return {StatusCode::InvalidPath, problem};
    std::lock_guard lock(_mutex);
    return canRead(who, *parsed) ? Status::success() : kPermissionDenied;
}

ReadResult EngineCore::get(const Identity& who, std::string_view path, const std::optional<Query>& query,
                           bool shallow) const
{
    std::string problem;
    const auto parsed = common::TreePath::parse(path, &problem);
    if (!parsed)
        return {{StatusCode::InvalidPath, problem}, nullptr};
    std::lock_guard lock(_mutex);
    // Asked before the node is looked up, so someone without access gets the same answer whether
    // or not anything is there.
    if (!canRead(who, *parsed, query))
        return {kPermissionDenied, nullptr};
    const nlohmann::json* node = _tree.find(*parsed);
    if (!node)
        return {Status::success(), nullptr};
    // Shallow takes precedence over the query's filtering: {"a":1,"b":{"c":2}} gives
    // {"a":true,"b":true}. A leaf has no names to list and is returned below as its value.
    if (shallow && node->is_object()) {
        nlohmann::json names = nlohmann::json::object();
        for (const auto& [key, child] : node->items())
            names[key] = true;
        return {Status::success(), std::move(names)};
    }
    return {Status::success(), query ? query->apply(*node) : *node};
}

// Does the part of a write that needs no tree, so a large value is parsed and checked without
// holding _mutex. finishWrite does the rest later, against the tree.
Status EngineCore::start(std::string_view path, nlohmann::json value, bool isMerge, PreparedWrite& write) const
{
    // After a failed commit every write is refused (checked again under the lock).
    Status status = storageStatus();
    if (status.ok())
        status = isMerge ? startMerge(path, std::move(value), _options.limits, write)
                         : startSet(path, std::move(value), _options.limits, write);
    return status;
}

void EngineCore::set(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json value,
                     std::optional<std::string> expectedHash, WriteCallback done)
{
    PreparedWrite write;
    const Status status = start(path, std::move(value), false, write);
    set(connection, who, std::move(write), status, std::move(expectedHash), std::move(done));
}

// Takes the write and status that `start` produced, so a failed preparation is also answered
// through `done`.
void EngineCore::set(ConnectionId connection, const Identity& who, PreparedWrite write, Status status,
                     std::optional<std::string> expectedHash, WriteCallback done)
{
    done = orNothing(std::move(done));
    if (status.ok() && write.isMerge)
        status = {StatusCode::InvalidData, "an update was prepared, not a set"};
    // Errors known by now are answered at once. Otherwise the hash and rule checks wait until the
    // batch is evaluated, because this node's tree may be behind the shared log.
    if (_sequencer) {
        if (!status.ok())
            return done({status, nullptr});
        return enqueue(
            {connection, who, std::move(write), std::nullopt, std::move(expectedHash), false, std::move(done)});
    }
    // Held until commit has applied the write, so the tree that the hash and the rules were
    // checked against is the one that gets changed.
    std::unique_lock lock(_mutex);
    if (status.ok())
        status = storageStatus();
    if (status.ok())
        status = finishWrite(write, {_tree, _options.limits, _options.clock()});
    // A compare-and-set built on a value that has changed is answered datastale before the rules
    // judge it: rules that compare the new data with the old would refuse what the client's retry
    // on the fresh value makes right. Only for a reader, or the answers would tell an unreadable
    // value's hash.
    const bool staleFirst = expectedHash && canRead(who, write.path);
    if (status.ok() && !staleFirst)
        status = checkWriteRules(who, write, _options.clock());
    if (status.ok() && expectedHash) {
        const nlohmann::json* node = _tree.find(write.path);
        // A missing node is hashed as null, so a client that expects nothing at the path sends the
        // hash of null.
        if (common::protocolHash(node ? *node : nlohmann::json()) != *expectedHash) {
            WriteResult stale = staleResult(connection, who, write.path);
            // staleResult needs the lock, but the callback runs without it and may therefore call
            // back into the core.
            lock.unlock();
            return done(std::move(stale));
        }
    }
    // The rules that were put off for the hash comparison are judged now, so a write that gets
    // through has been judged exactly once.
    if (status.ok() && staleFirst)
        status = checkWriteRules(who, write, _options.clock());
    if (!status.ok()) {
        lock.unlock();
        return done({status, nullptr});
    }
    commit(std::move(write), std::move(done));
}

void EngineCore::merge(ConnectionId connection, const Identity& who, std::string_view path, nlohmann::json children,
                       WriteCallback done)
{
    PreparedWrite write;
    const Status status = start(path, std::move(children), true, write);
    merge(connection, who, std::move(write), status, std::move(done));
}

// Follows the same path as `set`, but without an expected hash: an update is never answered
// datastale.
void EngineCore::merge(ConnectionId connection, const Identity& who, PreparedWrite write, Status status,
                       WriteCallback done)
{
    done = orNothing(std::move(done));
    if (status.ok() && !write.isMerge)
        status = {StatusCode::InvalidData, "a set was prepared, not an update"};
    if (_sequencer) {
        if (!status.ok())
            return done({status, nullptr});
        return enqueue({connection, who, std::move(write), std::nullopt, std::nullopt, false, std::move(done)});
    }
    std::unique_lock lock(_mutex);
    if (status.ok())
        status = storageStatus();
    if (status.ok())
        status = finishWrite(write, {_tree, _options.limits, _options.clock()});
    if (status.ok())
        status = checkWriteRules(who, write, _options.clock());
    if (!status.ok()) {
        lock.unlock();
        return done({status, nullptr});
    }
    commit(std::move(write), std::move(done));
}

// Sends the fresh value to the connection's own covering listeners and also returns it for the
// reply. Works on the tree as it stands, so the caller holds _mutex.
WriteResult EngineCore::staleResult(ConnectionId connection, const Identity& who, const common::TreePath& path)
{
    const nlohmann::json* node = _tree.find(path);
    nlohmann::json current = node ? *node : nlohmann::json();
    // The client retries with what it is given now, so it must have it before the reply.
    // The connection gets the fresh value once, however many of its plain listeners cover it.
    bool sentUntagged = false;
    for (Listener* listener : _listeners.coveringFor(connection, path)) {
        if (listener->tag) {
            // Sent even if the result equals the last one, because the client's failed guess may
            // have replaced what it shows.
            pushResult(*listener, true);
        } else if (!sentUntagged) {
            listener->sink({ListenerEvent::Kind::Put, path.toString(), current, std::nullopt});
            sentUntagged = true;
        }
    }
    // The listeners were allowed their data when they were added, but the reply goes by this
    // reader's access to the path itself.
    if (!canRead(who, path))
        current = nullptr;
    return {{StatusCode::DataStale, "Transaction hash does not match"}, std::move(current)};
}

// The order matters: planning reads the old values, the loop moves the new ones into the tree, and
// both deliveries read them back from there. After the loop the values in write.entries must not
// be used.
void EngineCore::applyWrite(PreparedWrite& write)
{
    TaggedPlan tagged = planTagged(write);
    for (auto& [path, value] : write.entries)
        _tree.write(path, std::move(value));
    deliver(write);
    deliverTagged(std::move(tagged));
}

// The caller holds _mutex, so entries reach the committer in the order in which they changed the
// tree. Listeners see the write before it is stored; `done` hears only once the committer reports.
void EngineCore::commit(PreparedWrite write, WriteCallback done)
{
    // Serialized for the log before the values move into the tree (instead of being copied).
    storage::TreeStore::Item item{storage::TreeStore::Item::Kind::Log, std::move(write.log)};
    applyWrite(write);

    _committer->submit(std::move(item),
                       [done = std::move(done), written = std::move(write.written)](const Status& status) mutable {
                           done({status, status.ok() ? std::move(written) : nlohmann::json()});
                       });
    // Fold the log into a snapshot once it outgrows both the threshold and the last snapshot, so
    // start-up replay stays bounded and compaction costs O(1) per byte written.
    const auto logBytes = _committer->pendingLogBytes();
    // With a threshold of 10 MB and a last snapshot of 40 MB, nothing is folded until the log
    // passes 40 MB. The dump is taken under the same lock, so it contains the entry just
    // submitted.
    if (logBytes > _options.compactAfterLogBytes && logBytes > _committer->snapshotBytes())
        _committer->submit({storage::TreeStore::Item::Kind::Snapshot, _tree.root().dump()}, [](const Status&) {});
}

EngineCounters EngineCore::counters() const
{
    std::lock_guard lock(_mutex);
    return _counters;
}

// For tagged listeners only, whose window must already reflect the current tree. Unless `always`
// is set, a result with the same hash as the last one is not sent again.
void EngineCore::pushResult(Listener& listener, bool always)
{
    const nlohmann::json* node = _tree.find(listener.path);
    nlohmann::json result = listener.window->result(node);
    std::string hash = common::protocolHash(result);
    if (!always && hash == listener.lastHash)
        return;
    listener.lastHash = std::move(hash);
    listener.sink({ListenerEvent::Kind::Put, listener.path.toString(), std::move(result), listener.tag});
}

// Runs before the tree changes and records what deliverTagged compares with afterwards. Queries at
// or below the written path are evaluated whole; those above it need only the one child that
// contains the write.
EngineCore::TaggedPlan EngineCore::planTagged(const PreparedWrite& write)
{
    TaggedPlan plan;
    std::set<std::pair<const void*, std::string>> seen; // (location, child) already planned
    std::vector<std::pair<std::size_t, std::map<std::string, QueryGroup>*>> above;
    std::vector<Listener*> below;
    for (const auto& [path, value] : write.entries) {
        above.clear();
        below.clear();
        _listeners.collectGroupsAbove(path, above);
        _listeners.collectTaggedAtOrBelow(path, below);
        if (above.empty() && below.empty())
            continue;
        // A write that leaves its node as it was changes no query's result.
        const nlohmann::json* current = _tree.find(path);
        // Writing null where nothing exists counts as no change too.
        if (current ? *current == value : value.is_null())
            continue;
        plan.whole.insert(plan.whole.end(), below.begin(), below.end());
        for (const auto& [depth, groups] : above) {
            // For a write at /users/ann/age and queries on /users, depth is 1, the child is "ann"
            // and the location is /users.
            const std::string& child = path.keys()[depth];
            // A merge that writes both ann/age and ann/name plans "ann" once. Nothing has been
            // written yet, so the first look already has the right old value.
            if (!seen.emplace(groups, child).second)
                continue;
            TaggedChange change{groups,
                                common::TreePath(std::vector<std::string>(
                                    path.keys().begin(), path.keys().begin() + static_cast<std::ptrdiff_t>(depth))),
                                child,
                                {}};
            const nlohmann::json* node = _tree.find(change.location.child(child));
            // One value for each group, in the map's order, with nullopt for a missing child.
            // deliverTagged pairs them up by position, so the groups must not change in between.
            for (const auto& [name, group] : *groups)
                change.before.push_back(node ? std::optional(group.index.indexValueOf(*node)) : std::nullopt);
            plan.changes.push_back(std::move(change));
        }
    }
    return plan;
}

void EngineCore::deliverTagged(TaggedPlan plan)
{
    std::unordered_set<Listener*> whole(plan.whole.begin(), plan.whole.end());
    std::vector<Listener*> changed;
    std::unordered_set<Listener*> changedSet;
    for (const TaggedChange& change : plan.changes) {
        const nlohmann::json* node = _tree.find(change.location.child(change.child));
        std::size_t groupIndex = 0;
        for (auto& [name, group] : *change.groups) {
            const auto& before = change.before[groupIndex++];
            const std::optional<nlohmann::json> after =
                node ? std::optional(group.index.indexValueOf(*node)) : std::nullopt;
            // Sorts a listener into `whole` or `changed` without sending anything, so one touched
            // by several changes is pushed once, after all of them.
            const auto consider = [&](Listener* listener) {
                if (whole.contains(listener))
                    return;
                ++_counters.childEvaluations;
                switch (listener->window->childChanged(change.child, before, after)) {
                case QueryWindow::Outcome::Unchanged: return;
                case QueryWindow::Outcome::Reset: whole.insert(listener); return;
                case QueryWindow::Outcome::Changed:
                    // The set stops duplicates, while the vector keeps the order in which
                    // listeners are pushed.
                    if (changedSet.insert(listener).second)
                        changed.push_back(listener);
                    return;
                }
            };
            for (Listener* listener : group.others)
                consider(listener);
            // An equality query can only hold the child when it has the query's value, before or after.
            std::optional<std::string> beforeKey, afterKey;
            if (before)
                beforeKey = QueryGroup::equalityKey(*before);
            if (after)
                afterKey = QueryGroup::equalityKey(*after);
            // A child going from "red" to "blue" concerns the queries equal to red, which may lose
            // it, and those equal to blue, which may gain it; green is not looked at. Equal keys
            // are used once, so no listener is evaluated twice for one change.
            for (const auto& key : {beforeKey, afterKey == beforeKey ? std::nullopt : afterKey})
                if (key)
                    if (const auto bucket = group.byValue.find(*key); bucket != group.byValue.end())
                        for (Listener* listener : bucket->second)
                            consider(listener);
        }
    }
    for (Listener* listener : whole) {
        ++_counters.wholeLocationEvaluations;
        // The window is rebuilt from the location's present value before the result is taken from
        // it.
        listener->window->reset(_tree.find(listener->path));
        pushResult(*listener, false);
    }
    // A later child can move a listener from `changed` to `whole`; it has then been pushed
    // already.
    for (Listener* listener : changed)
        if (!whole.contains(listener))
            pushResult(*listener, false);
}

// Runs after the tree has changed, since it reads the values to send from there.
void EngineCore::deliver(const PreparedWrite& write)
{
    std::vector<Listener*> affected;
    for (const auto& [path, value] : write.entries)
        _listeners.collectPlainAffected(path, affected);
    // A listener can be collected once for each entry of a merge. Sorting by address serves only
    // to bring the duplicates together.
    std::sort(affected.begin(), affected.end());
    affected.erase(std::unique(affected.begin(), affected.end()), affected.end());

    // A connection with several plain listeners above the write gets each distinct event once.
    std::set<std::pair<ConnectionId, std::string>> sent;
    std::optional<nlohmann::json> valueAtWrite;
    for (Listener* listener : affected) {
        ListenerEvent event;
        // A write at /a/b reaches a listener on /a as an event at /a/b, while a listener on /a/b/c
        // gets the whole value of its own location.
        if (listener->path.isAncestorOrSelf(write.path)) {
            event.path = write.path.toString();
            if (write.isMerge) {
                event.kind = ListenerEvent::Kind::Merge;
                event.data = write.written;
            } else {
                // Read from the tree at most once, however many listeners are above the write.
                if (!valueAtWrite)
                    valueAtWrite = _tree.valueAt(write.path);
                event.data = *valueAtWrite;
            }
        } else {
            event.path = listener->path.toString();
            event.data = _tree.valueAt(listener->path);
        }
        // The prefix keeps a merge and a put at the same path apart, as they carry different data.
        if (sent.emplace(listener->connection, (event.kind == ListenerEvent::Kind::Merge ? "m" : "d") + event.path)
                .second)
            listener->sink(event);
    }
}

Status EngineCore::listen(ConnectionId connection, const Identity& who, const ListenRequest& request, ListenerSink sink)
{
    std::string problem;
    auto path = common::TreePath::parse(request.path, &problem);
    if (!path)
        return {StatusCode::InvalidPath, problem};
    std::lock_guard lock(_mutex);
    if (!canRead(who, *path, request.query))
        return kPermissionDenied;
    // A listen replacing one of the same connection, path and tag adds nothing to either count.
    if (!_listeners.contains(connection, *path, request.tag)) {
        // Checked before anything is added, so a refused listen leaves the listeners as they were.
        if (_listeners.countFor(connection) >= _options.limits.maxListensPerConnection)
            return {StatusCode::TooBig, "too many listeners on one connection"};
        if (_listeners.countAt(*path) >= _options.limits.maxListensPerLocation)
            return {StatusCode::TooBig, "too many listeners at " + path->toString()};
    }

    Listener listener{connection, std::move(*path), std::nullopt, request.tag, std::move(sink), {}, nullptr};
    // A tagged listen always gets its own (filtered) result; an untagged one the whole location.
    if (request.tag)
        listener.query = request.query.value_or(Query{});
    // The reference is to the stored listener, so the window and hash set below are the ones later
    // writes use. The first value is sent under the same lock, so no write can slip its event in
    // before it.
    Listener& added = _listeners.add(std::move(listener));
    if (added.tag) {
        const nlohmann::json* node = _tree.find(added.path);
        added.window = std::make_unique<QueryWindow>(*added.query);
        added.window->reset(node);
        ++_counters.wholeLocationEvaluations;
        nlohmann::json result = added.window->result(node);
        added.lastHash = common::protocolHash(result);
        // A client that already holds this result is sent nothing. lastHash is kept either way, so
        // the next push compares with what the client has.
        if (added.lastHash != request.clientHash)
            added.sink({ListenerEvent::Kind::Put, added.path.toString(), std::move(result), added.tag});
    } else {
        nlohmann::json value = _tree.valueAt(added.path);
        if (common::protocolHash(value) != request.clientHash)
            added.sink({ListenerEvent::Kind::Put, added.path.toString(), std::move(value), std::nullopt});
    }
    return Status::success();
}

void EngineCore::unlisten(ConnectionId connection, std::string_view path, std::optional<std::int64_t> tag)
{
    const auto parsed = common::TreePath::parse(path);
    if (!parsed)
        return;
    std::lock_guard lock(_mutex);
    _listeners.remove(connection, *parsed, tag);
}

// The rules are judged here, with the identity of the one who registers, and not again when the
// connection closes.
Status EngineCore::onDisconnect(ConnectionId connection, const Identity& who, std::string_view path,
                                nlohmann::json data, bool isMerge)
{
    std::lock_guard lock(_mutex);
    PreparedWrite write;
    const WriteContext context{_tree, _options.limits, _options.clock()};
    Status status = isMerge ? prepareMerge(path, data, context, write) : prepareSet(path, data, context, write);
    if (status.ok())
        status = checkWriteRules(who, write, now());
    // Keeps the data as it was given, not the prepared write, so server values take the time and
    // tree of the disconnect rather than of the registration.
    if (status.ok())
        _onDisconnect.add(connection, {isMerge, write.path, std::move(data)});
    return status;
}

Status EngineCore::onDisconnectCancel(ConnectionId connection, std::string_view path)
{
    std::string problem;
    const auto parsed = common::TreePath::parse(path, &problem);
    if (!parsed)
        return {StatusCode::InvalidPath, problem};
    std::lock_guard lock(_mutex);
    _onDisconnect.cancel(connection, *parsed);
    return Status::success();
}

void EngineCore::connectionClosed(ConnectionId connection)
{
    std::lock_guard lock(_mutex);
    // Listeners go first, so the closing connection is not sent the events of its own disconnect
    // operations.
    _listeners.removeConnection(connection);
    applyDisconnectOps(connection);
}

// Handles at most maxOps operations and returns whether more are left, so a long list does not
// hold _mutex in one stretch. `written` reports on this step's operations only.
bool EngineCore::closeConnectionStep(ConnectionId connection, std::size_t maxOps, std::function<void()> written)
{
    std::lock_guard lock(_mutex);
    _listeners.removeConnection(connection);
    auto ops = _onDisconnect.take(connection, maxOps);
    const bool more = _onDisconnect.has(connection);
    // Whoever drops the last hold of it (the last write's completion, or this step) reports.
    const std::shared_ptr<void> durable(nullptr, [written = std::move(written)](void*) { written(); });
    // The null pointer still runs its deleter when the last copy goes. With no operations that
    // happens at the end of this step, so `written` can be called with _mutex held.
    applyDisconnectOps(std::move(ops), durable);
    return more;
}

void EngineCore::applyDisconnectOps(ConnectionId connection, std::size_t maxOps)
{
    applyDisconnectOps(_onDisconnect.take(connection, maxOps), nullptr);
}

void EngineCore::applyDisconnectOps(std::vector<DisconnectOp> ops, const std::shared_ptr<void>& durable)
{
    // A cluster node sequences a connection's operations together, so they land in one batch and
    // are applied at once, as on a single server.
    std::vector<SequencerItem> sequenced;
    for (DisconnectOp& op : ops) {
        // Operations have already been taken off the connection's list, so after a storage failure
        // the remaining ones are not tried again.
        if (!storageStatus().ok())
            return;
        PreparedWrite write;
        const std::string path = op.path.toString();
        if (_sequencer) {
            // Server values are resolved by the sequencer, against the shared head.
            Status status = op.isMerge ? startMerge(path, std::move(op.data), _options.limits, write)
                                       : startSet(path, std::move(op.data), _options.limits, write);
            if (!status.ok()) {
                log::warning("onDisconnect at " + path + " dropped: " + status.message);
                continue;
            }
            // rulesChecked is true because the rules were judged at registration; the operator
            // identity stands in for a client that is gone. The callback's copy of `durable` puts
            // off the report until this write is answered.
            sequenced.emplace_back(SequencedWrite{0, Identity::operatorAccess(), std::move(write), std::nullopt,
                                                  std::nullopt, true, [path, durable](WriteResult result) {
                                                      if (!result.status.ok())
                                                          log::error("onDisconnect at " + path
                                                                     + " failed: " + result.status.message);
                                                  }});
            continue;
        }
        const WriteContext context{_tree, _options.limits, _options.clock()};
        // Checked when registered; preparing again only resolves server values against now.
        Status status = op.isMerge ? prepareMerge(path, std::move(op.data), context, write)
                                   : prepareSet(path, std::move(op.data), context, write);
        if (!status.ok()) {
            log::warning("onDisconnect at " + path + " dropped: " + status.message);
            continue;
        }
        // Each write is committed before the next operation is prepared, so a later one resolves
        // its server values against the result of the earlier ones.
        commit(std::move(write), [path, durable](WriteResult result) {
            if (!result.status.ok())
                log::error("onDisconnect at " + path + " failed: " + result.status.message);
        });
    }
    if (!sequenced.empty())
        _sequencer->enqueue(std::move(sequenced));
}

} // namespace quorrel::server::tree
