#pragma once
// One database connection's outgoing messages, released in ApplyOrder: a message of step s waits
// while a write of this connection applied at an earlier step is still unacknowledged, so no push
// of a later write overtakes that write's acknowledgement. A write's own pushes (same step) go
// before its acknowledgement, as they are queued first.
//
// Held messages count toward the connection's outgoing limit: past it the connection is closed, as
// for a client that stops reading.
//
// Thread-safe: listener sinks, write completions (storage thread) and the connection's strand all
// send here. Messages go to the channel under the lock, so their order is kept.

#include "server/net/ApplyOrder.h"
#include "server/net/OutgoingChannel.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace quorrel::server::net {

class OrderedOutbox {
public:
    OrderedOutbox(std::weak_ptr<OutgoingChannel> channel, std::size_t maxHeldBytes)
        : _channel(std::move(channel)), _maxHeldBytes(maxHeldBytes)
    {
    }

    // A write of this connection, applied at `step`, now awaits its acknowledgement.
    void expectAcknowledgement(ApplyOrder::Step step);
    // A push or a reply that reflects the tree as of `step`.
    void send(std::string message, ApplyOrder::Step step);
    // The acknowledgement (or refusal) of the write applied at `step`, sent as of `replyStep` (a
    // cluster node applies the write at a later step than the one that took it).
    void sendAcknowledgement(std::string message, ApplyOrder::Step step, ApplyOrder::Step replyStep);

private:
    void queueLocked(ApplyOrder::Step step, std::string message);
    void releaseLocked();

    std::weak_ptr<OutgoingChannel> _channel;
    const std::size_t _maxHeldBytes;
    std::size_t _heldBytes = 0;
    bool _overflowed = false;
    std::mutex _mutex;
    std::multiset<ApplyOrder::Step> _unacknowledged;
    std::multimap<ApplyOrder::Step, std::string> _held; // equal steps keep their arrival order
};

} // namespace quorrel::server::net
