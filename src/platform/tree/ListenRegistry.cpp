#include "platform/tree/ListenRegistry.h"

#include "common/ProtocolHash.h"
#include "common/TreeValue.h"
#include "platform/tree/TreeValue.h"

namespace quorrel::tree::detail {

namespace {

// The children of `after` that `before` lacks, in key order.
std::vector<std::string> addedKeys(const nlohmann::json& before, const nlohmann::json& after)
{
    std::vector<std::string> added;
    for (const std::string& key : childKeysInOrder(after)) {
        // A before that is no object, such as null or a plain value, has no children, so every key
        // of after counts as added. A key in both is left out even if its value changed.
        if (!before.is_object() || !before.contains(key))
            added.push_back(key);
    }
    return added;
}

} // namespace

ListenRegistry::Location& ListenRegistry::locationFor(const common::TreePath& path, bool* created)
{
    auto found = _locations.find(path.toString());
    *created = found == _locations.end();
    if (*created) {
        found = _locations.emplace(path.toString(), Location{}).first;
        found->second.path = path;
    }
    return found->second;
}

bool ListenRegistry::attach(quint64 listenerId, const common::TreePath& path, Listener listener)
{
    bool created = false;
    locationFor(path, &created).listeners.insert(listenerId);
    _listeners[listenerId] = {path, std::move(listener)};
    return created;
}

bool ListenRegistry::retain(const common::TreePath& path)
{
    bool created = false;
    ++locationFor(path, &created).retainers;
    return created;
}

// Shared end of detach() and release(): the location goes only once its last listener and its last
// retainer are both gone.
bool ListenRegistry::dropIfUnused(const common::TreePath& path)
{
    auto found = _locations.find(path.toString());
    if (found == _locations.end() || !found->second.listeners.empty() || found->second.retainers > 0)
        return false;
    // Waiters are answered before the erase, since the location holds the only list through which
    // they could be fulfilled.
    for (auto& waiter : found->second.completionWaiters)
        waiter->fulfil({QStringLiteral("closed"), "The listen was given up"});
    _locations.erase(found);
    return true;
}

bool ListenRegistry::detach(quint64 listenerId, common::TreePath* path)
{
    auto found = _listeners.find(listenerId);
    // An id already gone, through an earlier detach() or through failed(), gives false and leaves
    // path untouched, so nothing is unlistened twice.
    if (found == _listeners.end())
        return false;
    *path = found->second.first;
    _listeners.erase(found);
    if (auto location = _locations.find(path->toString()); location != _locations.end())
        location->second.listeners.erase(listenerId);
    return dropIfUnused(*path);
}

bool ListenRegistry::release(const common::TreePath& path)
{
    auto found = _locations.find(path.toString());
    if (found == _locations.end())
        return false;
    --found->second.retainers;
    return dropIfUnused(path);
}

bool ListenRegistry::isAttached(quint64 listenerId) const { return _listeners.contains(listenerId); }

std::optional<ListenRegistry::Listener> ListenRegistry::listener(quint64 listenerId) const
{
    auto found = _listeners.find(listenerId);
    if (found == _listeners.end())
        return std::nullopt;
    return found->second.second;
}

std::vector<ChildReport> ListenRegistry::reportAll(const Location& location, quint64 listenerId)
{
    std::vector<ChildReport> reports;
    Listener& listener = _listeners[listenerId].second;
    if (listener.onValue) {
        reports.push_back({listenerId, {}, exported(location.copy)});
    } else {
        for (const std::string& key : childKeysInOrder(location.copy))
            reports.push_back({listenerId, QString::fromStdString(key), exported(location.copy[key])});
    }
    listener.initialReported = true;
    return reports;
}

std::vector<ChildReport> ListenRegistry::apply(const std::vector<PushedWrite>& writes)
{
    std::vector<PushedWrite> clean;
    for (const PushedWrite& write : writes)
        clean.push_back({write.path, common::normalizedTreeValue(write.value)});
    std::vector<ChildReport> reports;
    for (auto& [text, location] : _locations) {
        const nlohmann::json before = location.copy;
        bool touched = false;
        for (const PushedWrite& write : clean) {
            if (write.path.isAncestorOrSelf(location.path)) {
                // A value at or above the location: take the part that lies at it.
                location.copy = valueAt(write.value, write.path.relativeTo(location.path).keys());
                touched = true;
            } else if (location.path.isAncestorOrSelf(write.path)) {
                setAt(location.copy, location.path.relativeTo(write.path).keys(), write.value);
                touched = true;
            }
        }
        if (!touched)
            continue;
        const std::vector<std::string> added = addedKeys(before, location.copy);
        const bool changed = before != location.copy;
        for (quint64 listenerId : location.listeners) {
            const Listener& listener = _listeners[listenerId].second;
            if (!listener.initialReported)
                continue;
            if (listener.onValue) {
                if (changed)
                    reports.push_back({listenerId, {}, exported(location.copy)});
                continue;
            }
            for (const std::string& key : added)
                reports.push_back({listenerId, QString::fromStdString(key), exported(location.copy[key])});
        }
    }
    return reports;
}

std::vector<ChildReport> ListenRegistry::acknowledged(const common::TreePath& path, quint64 generation)
{
    auto found = _locations.find(path.toString());
    // Only the latest listen counts. If a location was listened as generation 1 and, after a
    // reconnect, as 2, a late answer to 1 must not mark the copy complete.
    if (found == _locations.end() || found->second.generation != generation)
        return {};
    Location& location = found->second;
    location.everAcknowledged = true;
    location.acknowledgedNow = true;
    // acknowledgedNow is already set, so whenComplete() answers at once from here on. The list is
    // emptied so that no slot is fulfilled again later.
    for (auto& waiter : std::exchange(location.completionWaiters, {}))
        waiter->fulfil({QStringLiteral("ok"), nullptr});
    std::vector<ChildReport> reports;
    for (quint64 listenerId : location.listeners) {
        // Listeners served before a reconnect are passed over; additions they missed reach them
        // through apply(), which compares with the kept copy.
        if (_listeners[listenerId].second.initialReported)
            continue;
        std::vector<ChildReport> existing = reportAll(location, listenerId);
        reports.insert(reports.end(), existing.begin(), existing.end());
    }
    return reports;
}

// Without a generation the failure hits whichever listen is current; with one, a failure of an
// outdated listen is ignored.
std::vector<ListenErrorCallback> ListenRegistry::failed(const common::TreePath& path, std::optional<quint64> generation,
                                                        const TreeError& error)
{
    auto found = _locations.find(path.toString());
    if (found == _locations.end() || (generation && found->second.generation != *generation))
        return {};
    std::vector<ListenErrorCallback> callbacks;
    for (quint64 listenerId : found->second.listeners) {
        if (auto& callback = _listeners[listenerId].second.onError)
            callbacks.push_back(callback);
        _listeners.erase(listenerId);
    }
    for (auto& waiter : found->second.completionWaiters)
        waiter->fulfil({error.code, error.message.toStdString()});
    _locations.erase(found);
    return callbacks;
}

std::vector<ChildReport> ListenRegistry::initialReports(quint64 listenerId)
{
    auto found = _listeners.find(listenerId);
    if (found == _listeners.end() || found->second.second.initialReported)
        return {};
    const Location& location = _locations.at(found->second.first.toString());
    // The test is everAcknowledged, not acknowledgedNow, so a listener attached while the
    // connection is down still gets the children of the kept copy. Before the first
    // acknowledgement it has to wait for acknowledged().
    if (!location.everAcknowledged)
        return {};
    return reportAll(location, listenerId);
}

// Completion waiters stay queued and are fulfilled by the acknowledgement of the next listen.
void ListenRegistry::connectionLost()
{
    for (auto& [text, location] : _locations)
        location.acknowledgedNow = false;
}

void ListenRegistry::closeAll()
{
    for (auto& [text, location] : _locations) {
        for (auto& waiter : std::exchange(location.completionWaiters, {}))
            waiter->fulfil({QStringLiteral("closed"), "The database connection was closed"});
    }
}

ListenRegistry::WireListen ListenRegistry::listenToSend(const common::TreePath& path)
{
    // The path must already be attached or retained, or at() throws. The new number makes answers
    // to earlier listens stale.
    Location& location = _locations.at(path.toString());
    location.generation = _nextGeneration++;
    return {path, copyHash(path), location.generation};
}

std::vector<ListenRegistry::WireListen> ListenRegistry::listensToSend()
{
    std::vector<WireListen> listens;
    for (auto& [text, location] : _locations)
        listens.push_back(listenToSend(location.path));
    return listens;
}

nlohmann::json ListenRegistry::copy(const common::TreePath& path) const
{
    auto found = _locations.find(path.toString());
    return found == _locations.end() ? nlohmann::json() : found->second.copy;
}

std::string ListenRegistry::copyHash(const common::TreePath& path) const
{
    return quorrel::common::protocolHash(copy(path));
}

std::shared_ptr<ReplySlot> ListenRegistry::whenComplete(const common::TreePath& path)
{
    auto found = _locations.find(path.toString());
    if (found == _locations.end())
        return fulfilledSlot({QStringLiteral("closed"), "Nothing listens there"});
    if (found->second.acknowledgedNow)
        return fulfilledSlot({QStringLiteral("ok"), nullptr});
    auto slot = std::make_shared<ReplySlot>();
    found->second.completionWaiters.push_back(slot);
    return slot;
}

} // namespace quorrel::tree::detail
