#pragma once
// A location in the tree and the operations on it.

#include "common/TreePath.h"
#include "platform/tree/ListenRegistry.h"
#include "platform/tree/ListenerHandle.h"
#include "platform/tree/Query.h"
#include "platform/tree/TreeResult.h"
#include "platform/tree/TreeTypes.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace quorrel::tree {

namespace detail {
class DatabaseCore;
}

// A path in the tree. Cheap to copy; made by Database::root()/reference() and child()/push().
//
// Writes (setJson, setValue, update, remove) are sent and applied by the server in the order
// they are called, whether or not the caller awaits them: a caller may fire a chain of writes
// without waiting and another client sees them land in that order. A write's task completes
// only after the server acknowledged it (or refused it). While disconnected, writes queue and
// are sent after the reconnect; one that was sent but not acknowledged is sent again.
//
// Reads (getJson, getValue, Query::get) always ask the server; they wait while disconnected.
//
// A path segment may not contain '.', '#', '$', '[', ']' or control characters; operations on
// an invalid path fail with "invalid_argument" without sending anything.
//
// Threads: the Database's thread only; tasks resume there. Operations on a Reference whose
// Database is gone fail with "closed".
class Reference {
public:
    Reference() = default;

    // `path` may hold several segments ("chats/abc/Messages"); empty segments are ignored.
    [[nodiscard]] Reference child(const QString& path) const;
    // A new child with a key made on the client: 8 characters of server-adjusted time, then
    // 12 random ones, increasing within a millisecond. Nothing is written.
    [[nodiscard]] Reference push() const;

    // The last segment; empty for the root.
    [[nodiscard]] QString key() const;
    // The whole path with a leading '/', e.g. "/chats/abc"; "/" for the root.
    [[nodiscard]] QString path() const;
    [[nodiscard]] bool isValid() const;

    // Replaces the node with the value that the JSON text describes (a whole record). Text that
    // is not JSON fails with "invalid_argument". JSON null removes the node.
    [[nodiscard]] QCoro::Task<TreeResult<void>> setJson(const QString& json) const;
    // Replaces the node with one value (text, number, flag, or a whole tree).
    [[nodiscard]] QCoro::Task<TreeResult<void>> setValue(const nlohmann::json& value) const;
    // Sets several descendants at once (keys are relative paths, may contain '/'); a null
    // value removes that descendant; others stay.
    [[nodiscard]] QCoro::Task<TreeResult<void>> update(const std::map<QString, nlohmann::json>& changes) const;
    // Removes the node and everything under it.
    [[nodiscard]] QCoro::Task<TreeResult<void>> remove() const;

    // The node's value as compact JSON text, std::nullopt when the node does not exist.
    // Nodes whose keys are list positions "0", "1", ... come back as arrays.
    [[nodiscard]] QCoro::Task<TreeResult<std::optional<QString>>> getJson() const;
    // The same value as a tree.
    [[nodiscard]] QCoro::Task<TreeResult<std::optional<nlohmann::json>>> getValue() const;

    // Children ordered by the value of the descendant `childPath` ("Id", "a/b"); narrow with
    // the Query's bounds, then get().
    [[nodiscard]] Query orderByChild(const QString& childPath) const;

    // Reports each child that exists when the listener is attached, once, in key order, and
    // after that each child that is added, whatever the shape of the server's updates (a whole
    // rewrite of a parent record that appends one list element reports exactly that element).
    // Changed and removed children report nothing. Several listeners on the same path each get
    // their own reports. After a reconnect children already reported are not reported again.
    // `onError` is called at most once, when the server refuses or revokes the listener; the
    // listener is then detached. Callbacks run on the Database's thread, never inside the call.
    ListenerHandle onChildAdded(ChildAddedCallback onAdded, ListenErrorCallback onError = {}) const;
    // Reports the whole value at this location once it is known (json null when there is
    // none), and again after every change to it (an addition, a change or a removal anywhere
    // below). After a reconnect an unchanged value is not reported again. Errors, threads and
    // detaching as for onChildAdded.
    ListenerHandle onValue(ValueCallback onValue, ListenErrorCallback onError = {}) const;

    // Compare-and-set on this node: runs `update` on the current value, sends the result with
    // the hash of the value it saw, and reruns it on the fresh value when another writer got
    // there first, up to 25 times, after which it fails with "maxretry". An abort (std::nullopt)
    // completes with committed = false. A connection drop while the write is in flight does
    // not count as a try: after the reconnect the function runs again on the fresh value
    // (unless that value is exactly what this transaction wrote, which then counts as done).
    [[nodiscard]] QCoro::Task<TreeResult<TransactionResult>> runTransaction(TransactionFunction update) const;

private:
    friend class Database;
    friend class Query;
    Reference(std::weak_ptr<detail::DatabaseCore> core, common::TreePath path, bool valid);
    ListenerHandle listen(detail::ListenRegistry::Listener listener) const;

    std::weak_ptr<detail::DatabaseCore> _core;
    common::TreePath _path;
    bool _valid = true;
};

} // namespace quorrel::tree
