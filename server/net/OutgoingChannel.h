#pragma once
// What protocol logic sees of one client connection: a queue of outgoing messages.
//
// Thread-safe: engine listener sinks call `send` from whichever thread applies a write, and
// completion callbacks from the storage thread. A send after the connection closed is dropped.
// When the unsent bytes exceed the connection's limit, the connection is closed (a slow reader
// must not grow the server's memory without bound).

#include <string>

namespace quorrel::server::net {

class OutgoingChannel {
public:
    virtual ~OutgoingChannel() = default;
    // Queues one whole message (the channel frames it for its transport).
    virtual void send(std::string message) = 0;
    // Closes the connection after the messages already queued.
    virtual void close() = 0;
};

} // namespace quorrel::server::net
