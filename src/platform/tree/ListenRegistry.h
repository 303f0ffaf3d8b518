#pragma once
// The listened locations: a local copy of each, kept from whatever the server pushes, and the
// child-added listeners on them (internal).

#include "common/TreePath.h"
#include "platform/tree/ServerReply.h"
#include "platform/tree/TreeTypes.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorrel::tree::detail {

// One report to deliver: listener `listenerId` learns of child `key` with `value`, or, for a
// value listener, of the location's whole `value` (`key` empty).
struct ChildReport {
    quint64 listenerId = 0;
    QString key;
    nlohmann::json value;
};

// One write the server pushed, at an absolute path.
struct PushedWrite {
    common::TreePath path;
    nlohmann::json value;
};

// Not thread-safe; one per Database. A location is listened on the wire while it has
// listeners or retainers (transactions).
class ListenRegistry {
public:
    struct Listener {
        ChildAddedCallback onAdded;
        ListenErrorCallback onError;
        // Set instead of onAdded: the listener hears the whole value after each change.
        ValueCallback onValue = {};
        bool initialReported = false;
    };

    // Each returns true when the location is new and must be listened on the wire.
    bool attach(quint64 listenerId, const common::TreePath& path, Listener listener);
    bool retain(const common::TreePath& path);
    // Each returns true when nothing uses the location any more and it must be unlistened.
    bool detach(quint64 listenerId, common::TreePath* path);
    bool release(const common::TreePath& path);

    [[nodiscard]] bool isAttached(quint64 listenerId) const;
    [[nodiscard]] std::optional<Listener> listener(quint64 listenerId) const;

    // Applies pushed writes to every affected copy; returns the children they added.
    std::vector<ChildReport> apply(const std::vector<PushedWrite>& writes);

    // The server acknowledged the listen made in `generation`: the copy is complete. Returns
    // the existing children for listeners that have not had them yet.
    std::vector<ChildReport> acknowledged(const common::TreePath& path, quint64 generation);
    // The listen was refused or revoked: the location and its listeners are gone; returns their
    // error callbacks.
    std::vector<ListenErrorCallback> failed(const common::TreePath& path, std::optional<quint64> generation,
                                            const TreeError& error);
    // Existing children for one listener attached to an already complete copy (empty otherwise).
    std::vector<ChildReport> initialReports(quint64 listenerId);

    // Every location needs listening again; the copies stay for their hashes.
    void connectionLost();
    // Fails every completion waiter with "closed".
    void closeAll();
    // The paths to listen with the hash of their copy; marks them as listened in `generation`.
    struct WireListen {
        common::TreePath path;
        std::string hash;
        quint64 generation;
    };
    std::vector<WireListen> listensToSend();
    WireListen listenToSend(const common::TreePath& path);

    [[nodiscard]] nlohmann::json copy(const common::TreePath& path) const;
    [[nodiscard]] std::string copyHash(const common::TreePath& path) const;
    // Fulfilled (with "ok" or the listen's error) once the copy is complete on this connection.
    std::shared_ptr<ReplySlot> whenComplete(const common::TreePath& path);

private:
    struct Location {
        common::TreePath path;
        nlohmann::json copy;
        bool everAcknowledged = false;
        bool acknowledgedNow = false;
        quint64 generation = 0;
        std::set<quint64> listeners;
        int retainers = 0;
        std::vector<std::shared_ptr<ReplySlot>> completionWaiters;
    };

    Location& locationFor(const common::TreePath& path, bool* created);
    bool dropIfUnused(const common::TreePath& path);
    std::vector<ChildReport> reportAll(const Location& location, quint64 listenerId);

    std::map<std::string, Location> _locations; // by path text
    std::map<quint64, std::pair<common::TreePath, Listener>> _listeners;
    quint64 _nextGeneration = 1;
};

} // namespace quorrel::tree::detail
