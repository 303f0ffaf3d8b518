#pragma once
// State shared by every session of one NetServer: the services, the limits, the registry of live
// sessions (for graceful shutdown and the connection cap) and a small pool for blocking work
// (password hashing in the sign-in service) so it never stalls an I/O thread.
//
// Thread-safe. Broadcasts copy weak pointers under the lock and act outside it.

#include "server/net/ApplyOrder.h"
#include "server/net/Beast.h"
#include "server/net/NetLimits.h"
#include "server/net/Services.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quorrel::server::net {

// A session that can be asked to close (from any thread).
class Closable {
public:
    virtual ~Closable() = default;
    virtual void shutdown() = 0;
};

class SharedState {
public:
    SharedState(Services services, NetLimits limits);
    ~SharedState();

    [[nodiscard]] const Services& services() const { return _services; }
    [[nodiscard]] const NetLimits& limits() const { return _limits; }

    // False when the connection cap is reached or the server is stopping.
    [[nodiscard]] bool join(const Closable* key, std::weak_ptr<Closable> session);
    void leave(const Closable* key);
    [[nodiscard]] std::size_t sessionCount() const;

    // Marks the server as stopping and asks every session to close.
    void shutdownAll();
    [[nodiscard]] bool stopping() const { return _stopping.load(); }

    // Every call that applies something to the engine runs through this (see ApplyOrder.h).
    [[nodiscard]] ApplyOrder& applyOrder() { return _applyOrder; }

    // A fresh engine connection id (each WebSocket, event stream and REST write has its own).
    [[nodiscard]] std::uint64_t nextConnectionId() { return ++_lastConnectionId; }

    // Runs `work` on the blocking pool.
    void runBlocking(std::function<void()> work);
    void joinBlockingPool();

private:
    Services _services;
    NetLimits _limits;
    mutable std::mutex _mutex;
    std::unordered_map<const Closable*, std::weak_ptr<Closable>> _sessions;
    std::atomic<bool> _stopping{false};
    std::atomic<std::uint64_t> _lastConnectionId{0};
    ApplyOrder _applyOrder;
    asio::thread_pool _blockingPool{2};
};

} // namespace quorrel::server::net
