/*
 * Keeps submitted requests under an issue sequence that outlives connections, and gives a request
 * a fresh number whenever it is sent. A reply is traced from number to sequence to slot, and only
 * then is the request forgotten, so writes and reads left unanswered by a drop go out again in
 * issue order. Requests tied to one connection bypass that store and vanish with the connection.
 */
#include "platform/tree/RequestQueue.h"

namespace quorrel::tree::detail {

RequestQueue::RequestQueue(std::function<void(const nlohmann::json&)> send) : _send(std::move(send)) {}

void RequestQueue::transmit(long long number, const std::string& action, const nlohmann::json& body)
{
    _send({{"r", number}, {"a", action}, {"b", body}});
}

std::shared_ptr<ReplySlot> RequestQueue::submit(RequestKind kind, std::string action, nlohmann::json body)
{
    auto slot = std::make_shared<ReplySlot>();
    const unsigned long long sequence = _nextSequence++;
    // The stored copy is what a reconnect sends. Submitted offline as sequence 1, it has no number
    // yet; if one leading request then takes number 1, this goes out as number 2.
    Pending& pending = _pending[sequence] = Pending{kind, std::move(action), std::move(body), slot};
    if (_connected) {
        const long long number = _nextNumber++;
        _inFlight[number] = sequence;
        transmit(number, pending.action, pending.body);
    }
    return slot;
}

void RequestQueue::sendOnce(std::string action, nlohmann::json body, std::function<void(const ServerReply&)> onReply)
{
    if (!_connected)
        return;
    const long long number = _nextNumber++;
    // Kept even without a handler, so its reply is not taken for a stray one.
    _onceReplies[number] = onReply ? std::move(onReply) : [](const ServerReply&) {};
    transmit(number, action, body);
}

bool RequestQueue::handleReply(long long number, const ServerReply& reply)
{
    if (auto once = _onceReplies.find(number); once != _onceReplies.end()) {
        // Moved out and erased before the call, so the handler may itself change the map, for
        // example through sendOnce.
        auto onReply = std::move(once->second);
        _onceReplies.erase(once);
        onReply(reply);
        return true;
    }
    auto flying = _inFlight.find(number);
    if (flying == _inFlight.end())
        return false;
    auto pending = _pending.find(flying->second);
    _inFlight.erase(flying);
    if (pending == _pending.end())
        return true;
    auto slot = pending->second.slot;
    _pending.erase(pending);
    slot->fulfil(reply);
    return true;
}

void RequestQueue::connectionReady(const std::function<void()>& first)
{
    // Must be set before `first` runs, because sendOnce drops its request while disconnected.
    _connected = true;
    first();
    for (auto& [sequence, pending] : _pending) {
        const long long number = _nextNumber++;
        _inFlight[number] = sequence;
        transmit(number, pending.action, pending.body);
    }
}

void RequestQueue::connectionLost()
{
    _connected = false;
    _onceReplies.clear();
    // A compare-and-set that may or may not have landed must not be sent blindly again; its
    // transaction decides from the fresh value.
    for (const auto& [number, sequence] : _inFlight) {
        // Only numbered requests are looked at, so a transaction write still waiting for its first
        // send stays queued.
        auto pending = _pending.find(sequence);
        if (pending == _pending.end() || pending->second.kind != RequestKind::TransactionWrite)
            continue;
        auto slot = pending->second.slot;
        _pending.erase(pending);
        slot->fulfil({QStringLiteral("disconnected"), "The connection dropped before the server answered"});
    }
    _inFlight.clear();
}

void RequestQueue::closeAll()
{
    _connected = false;
    _onceReplies.clear();
    _inFlight.clear();
    // The map is emptied before the slots are fulfilled; the clear() is needed because a
    // moved-from map has no guaranteed content.
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto& [sequence, request] : pending)
        request.slot->fulfil({QStringLiteral("closed"), "The database connection was closed"});
}

} // namespace quorrel::tree::detail
