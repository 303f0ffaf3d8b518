/*
 * Holds outgoing messages by step and passes them to the channel in that order, none going past
 * the first step still unacknowledged. Each send or acknowledgement queues its message and then
 * releases whatever may go, all under _mutex.
 */
#include "server/net/OrderedOutbox.h"

#include "common/Log.h"

namespace quorrel::server::net {

void OrderedOutbox::expectAcknowledgement(ApplyOrder::Step step)
{
    std::lock_guard lock(_mutex);
    _unacknowledged.insert(step);
}

void OrderedOutbox::send(std::string message, ApplyOrder::Step step)
{
    std::lock_guard lock(_mutex);
    queueLocked(step, std::move(message));
}

void OrderedOutbox::sendAcknowledgement(std::string message, ApplyOrder::Step step, ApplyOrder::Step replyStep)
{
    std::lock_guard lock(_mutex);
    // Erased before queueing, so this reply and the messages waiting on the step can leave in the
    // same call.
    if (auto it = _unacknowledged.find(step); it != _unacknowledged.end()) {
        _unacknowledged.erase(it);
    }
    queueLocked(replyStep, std::move(message));
}

// Queues the message, sends what may go, and closes the connection when too much must wait.
void OrderedOutbox::queueLocked(ApplyOrder::Step step, std::string message)
{
    if (_overflowed) {
        return;
    }
    _heldBytes += message.size();
    _held.emplace(step, std::move(message));
    releaseLocked();
    // Checked after releasing, so only messages that still have to wait count against the limit.
    if (_heldBytes > _maxHeldBytes) {
        log::warning("closing a database connection: messages held for its acknowledgements exceed the limit");
        _overflowed = true;
        _held.clear();
        _heldBytes = 0;
        if (auto channel = _channel.lock()) {
            channel->close();
        }
    }
}

void OrderedOutbox::releaseLocked()
{
    auto channel = _channel.lock();
    // With steps 5 and 8 unacknowledged, a message at 5 goes but one at 7 waits until 5 is
    // acknowledged.
    while (!_held.empty() && (_unacknowledged.empty() || _held.begin()->first <= *_unacknowledged.begin())) {
        // The size is read before the move below empties the string.
        _heldBytes -= _held.begin()->second.size();
        if (channel) {
            channel->send(std::move(_held.begin()->second));
        }
        _held.erase(_held.begin());
    }
}

} // namespace quorrel::server::net
