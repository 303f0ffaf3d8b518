/*
 * Numbers outgoing requests, matches replies to them and keeps a submitted request until it is
 * answered, given up or failed. submit() stores it under an issue-order sequence and transmit()
 * gives every sending its own number, so a reply is traced from number to sequence to slot.
 * Requests from sendOnce() sit in a separate map and end with the connection. connectionReady()
 * sends what is pending; connectionLost() forgets the numbers but keeps writes and reads for the
 * next connection.
 */
#include "platform/tree/RequestQueue.h"

#include "common/Log.h"

namespace quorrel::tree::detail {

RequestQueue::RequestQueue(std::function<void(const nlohmann::json&)> send, ReadDeadline readDeadline)
    : _send(std::move(send)), _readDeadline(readDeadline)
{
    _readTimer.setSingleShot(true);
    QObject::connect(&_readTimer, &QTimer::timeout, &_readTimer, [this] { checkReadDeadlines(); });
}

void RequestQueue::transmit(unsigned long long sequence, Pending& pending)
{
    const long long number = _nextNumber++;
    _inFlight[number] = sequence;
    if (pending.kind == RequestKind::Read) {
        ++pending.askings;
        _readsDue.emplace_back(Clock::now() + _readDeadline.timeout, number);
        armReadTimer();
    }
    _send({{"r", number}, {"a", pending.action}, {"b", pending.body}});
}

void RequestQueue::armReadTimer()
{
    // A running timer was set for an entry no later than the present front, so it fires early
    // enough, and checkReadDeadlines() then arms it for the rest.
    if (_readsDue.empty() || _readTimer.isActive())
        return;
    // Rounded up so the wait does not end short of the deadline: 1.2 ms left becomes 2 ms. An
    // overdue entry gives a negative wait, raised to 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(_readsDue.front().first - Clock::now());
    _readTimer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void RequestQueue::checkReadDeadlines()
{
    const auto now = Clock::now();
    while (!_readsDue.empty() && _readsDue.front().first <= now) {
        const long long number = _readsDue.front().second;
        _readsDue.pop_front();
        const auto flying = _inFlight.find(number);
        if (flying == _inFlight.end())
            continue;
        const unsigned long long sequence = flying->second;
        auto pending = _pending.find(sequence);
        if (pending == _pending.end())
            continue; // answered under another number
        const std::string path = pending->second.body.value("p", std::string());
        // With attempts = 3, askings is 1 at the first deadline and 2 at the second, so the read
        // is sent again; at the third it is 3 and the read fails.
        if (pending->second.askings >= _readDeadline.attempts) {
            log::warning("Database: read of " + path + " unanswered " + std::to_string(pending->second.askings)
                         + " times, given up");
            auto slot = pending->second.slot;
            _pending.erase(pending);
            slot->fulfil({QStringLiteral("timeout"), "The server did not answer the read"});
            continue;
        }
        log::warning("Database: read of " + path + " unanswered, asking again");
        // The first asking keeps its number: its answer, should it still come, completes the read too.
        transmit(sequence, pending->second);
    }
    armReadTimer();
}

std::shared_ptr<ReplySlot> RequestQueue::submit(RequestKind kind, std::string action, nlohmann::json body)
{
    auto slot = std::make_shared<ReplySlot>();
    const unsigned long long sequence = _nextSequence++;
    Pending& pending = _pending[sequence] = Pending{kind, std::move(action), std::move(body), slot};
    // While disconnected the request just waits in _pending until connectionReady() sends it.
    if (_connected)
        transmit(sequence, pending);
    return slot;
}

void RequestQueue::sendOnce(std::string action, nlohmann::json body, std::function<void(const ServerReply&)> onReply)
{
    if (!_connected)
        return;
    const long long number = _nextNumber++;
    // Kept even without a handler, so its reply is not taken for a stray one.
    _onceReplies[number] = onReply ? std::move(onReply) : [](const ServerReply&) {};
    _send({{"r", number}, {"a", action}, {"b", body}});
}

bool RequestQueue::handleReply(long long number, const ServerReply& reply)
{
    if (auto once = _onceReplies.find(number); once != _onceReplies.end()) {
        // Moved out and erased before it runs, so the handler can call sendOnce() or change the
        // map without destroying itself.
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
    // The request was already answered under another number or given up; the number is still
    // known, so the reply counts as handled.
    if (pending == _pending.end())
        return true;
    auto slot = pending->second.slot;
    _pending.erase(pending);
    slot->fulfil(reply);
    return true;
}

void RequestQueue::connectionReady(const std::function<void()>& first)
{
    // Set before first() runs, because sendOnce() drops requests while this is false.
    _connected = true;
    first();
    for (auto& [sequence, pending] : _pending) {
        pending.askings = 0;
        transmit(sequence, pending);
    }
}

void RequestQueue::connectionLost()
{
    _connected = false;
    _onceReplies.clear();
    // A compare-and-set that may or may not have landed must not be sent blindly again; its
    // transaction decides from the fresh value.
    for (const auto& [number, sequence] : _inFlight) {
        // A transaction write submitted while disconnected has no number here, so it stays queued.
        // Fulfilling inside the loop leaves _inFlight alone, since fulfil() resumes the waiter
        // later from the event loop.
        auto pending = _pending.find(sequence);
        if (pending == _pending.end() || pending->second.kind != RequestKind::TransactionWrite)
            continue;
        auto slot = pending->second.slot;
        _pending.erase(pending);
        slot->fulfil({QStringLiteral("disconnected"), "The connection dropped before the server answered"});
    }
    _inFlight.clear();
    _readsDue.clear();
    _readTimer.stop();
}

void RequestQueue::closeAll()
{
    _connected = false;
    _onceReplies.clear();
    _inFlight.clear();
    _readsDue.clear();
    _readTimer.stop();
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto& [sequence, request] : pending)
        request.slot->fulfil({QStringLiteral("closed"), "The database connection was closed"});
}

} // namespace quorrel::tree::detail
