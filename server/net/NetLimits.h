#pragma once
// Limits of the network layer; part of the server's settings ([net] in the TOML file).

#include <chrono>
#include <cstddef>

namespace quorrel::server::net {

// Limits that keep one slow, dead or hostile client from hurting the others.
struct NetLimits {
    std::size_t maxMessageBytes = 16 * 1024 * 1024;       // one reassembled WebSocket message
    std::size_t maxOutgoingQueueBytes = 64 * 1024 * 1024; // unsent bytes per connection before it is closed
    std::size_t maxInFlightRequests = 1000;               // unacknowledged writes before reading pauses
    std::size_t maxHttpBodyBytes = 16 * 1024 * 1024;
    std::size_t maxConnections = 20000;
    // Open connections from one address; 0: no limit. Off by default: behind a reverse proxy or a
    // carrier's NAT many clients share one address.
    std::size_t maxConnectionsPerAddress = 0;
    // Unsent bytes of all connections together; past it the connection holding the most is closed.
    std::size_t maxTotalOutgoingQueueBytes = 1024 * 1024 * 1024;
    // onDisconnect operations one connection may register (more are refused with too_big).
    std::size_t maxOnDisconnectOperations = 1000;
    // A WebSocket that sends nothing (not even a pong) for this long is closed as dead; a ping
    // goes out after half of it without traffic.
    std::chrono::seconds idleTimeout{60};
    std::chrono::seconds httpReadTimeout{30}; // to read one HTTP request
    std::chrono::seconds eventStreamKeepAlive{30};
    std::chrono::seconds shutdownTimeout{10}; // graceful stop waits this long for writes to finish
};

} // namespace quorrel::server::net
