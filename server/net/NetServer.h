#pragma once
// The network front of quorrel-server: one port for the database WebSocket protocol (`/.ws`), the
// database REST API (`/<path>.json`, event-stream listening), the sign-in service's paths and
// `/health`. Boost.Beast stays behind this header.
//
// Thread-safety: construct, start and stop from one thread; the server itself runs on its own
// I/O threads.

#include "server/net/NetLimits.h"
#include "server/net/NetStats.h"
#include "server/net/Services.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorrel::server::net {

class NetServer {
public:
    NetServer(Services services, NetLimits limits, unsigned ioThreads);
    ~NetServer();
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    // Binds and returns the bound port (useful with port 0); connections wait in the backlog
    // until run(). Throws std::runtime_error when the address cannot be bound.
    std::uint16_t bind(const std::string& host, std::uint16_t port);
    // Starts accepting and serving.
    void run();

    // Graceful stop: stops accepting, waits (up to the shutdown timeout) for acknowledgements of
    // writes already taken, then closes every connection and joins the I/O threads. Idempotent.
    void stop();

    // Connection slots in use and session objects alive (thread-safe).
    [[nodiscard]] NetStats stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::server::net
