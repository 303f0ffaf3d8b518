#pragma once
// Requests to the server in issue order, their request numbers and replies, and what is sent
// again after a reconnect (internal).

#include "platform/tree/ServerReply.h"

#include <nlohmann/json.hpp>

#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quorrel::tree::detail {

enum class RequestKind {
    Write,            // put or merge: sent again after a reconnect until acknowledged
    Read,             // get once: asked again after a reconnect, or when unanswered for too long
    TransactionWrite, // compare-and-set: fails with "disconnected" when the socket drops in flight
};

// How long a read may go unanswered on a live connection, and how often it is asked.
struct ReadDeadline {
    std::chrono::milliseconds timeout;
    int attempts;
};

// Not thread-safe; one per Database, on its thread.
class RequestQueue {
public:
    // `send` transmits one data-layer message; called only while connected.
    RequestQueue(std::function<void(const nlohmann::json&)> send, ReadDeadline readDeadline);

    // Queues a request and sends it at once when connected; the slot gets the reply.
    std::shared_ptr<ReplySlot> submit(RequestKind kind, std::string action, nlohmann::json body);
    // A request that belongs to the current connection only (auth, listen, unlisten): sent now
    // if connected, else dropped; `onReply` runs when its reply comes on this connection.
    void sendOnce(std::string action, nlohmann::json body, std::function<void(const ServerReply&)> onReply = {});

    // Routes a reply; false when no request has that number.
    bool handleReply(long long number, const ServerReply& reply);

    // Runs `first` (the requests of this connection that must lead: auth, listens), then sends
    // every queued request in issue order.
    void connectionReady(const std::function<void()>& first);
    // Forgets what was in flight: writes and reads wait to be sent again, transaction writes fail.
    void connectionLost();
    // Fails everything with "closed".
    void closeAll();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        RequestKind kind;
        std::string action;
        nlohmann::json body;
        std::shared_ptr<ReplySlot> slot;
        int askings = 0; // on the current connection (reads)
    };

    // Sends the request under a new number.
    void transmit(unsigned long long sequence, Pending& pending);
    void checkReadDeadlines();
    void armReadTimer();

    std::function<void(const nlohmann::json&)> _send;
    bool _connected = false;
    long long _nextNumber = 1;
    unsigned long long _nextSequence = 1;
    std::map<unsigned long long, Pending> _pending;    // by issue order
    std::map<long long, unsigned long long> _inFlight; // request number → issue order (a read asked again has several)
    std::map<long long, std::function<void(const ServerReply&)>> _onceReplies;
    ReadDeadline _readDeadline;
    // Reads in flight by when their latest asking is due, oldest first (one timeout for all keeps
    // it sorted); entries of reads answered since are skipped when due.
    std::deque<std::pair<Clock::time_point, long long>> _readsDue;
    QTimer _readTimer;
};

} // namespace quorrel::tree::detail
