#pragma once
// State shared by every session of one NetServer: the services, the limits, the registry of live
// sessions (for graceful shutdown and the connection cap) and a small pool for blocking work
// (password hashing in the sign-in service) so it never stalls an I/O thread.
//
// Thread-safe. Broadcasts copy weak pointers under the lock and act outside it.

#include "server/net/ApplyOrder.h"
#include "server/net/Beast.h"
#include "server/net/NetLimits.h"
#include "server/net/NetStats.h"
#include "server/net/Services.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorrel::server::net {

// A session that can be asked to close (from any thread).
class Closable {
public:
    virtual ~Closable() = default;
    virtual void shutdown() = 0;
    // Drops what it has not sent yet and closes, because the server holds too much unsent data
    // and this session the most. Called from any thread, never with the session's own locks held.
    virtual void shedUnsent() {}

    // Bytes queued for the peer and not yet sent; kept by the session (see SharedState::addUnsent).
    [[nodiscard]] std::size_t unsentBytes() const { return _unsentBytes.load(std::memory_order_relaxed); }

private:
    friend class SharedState;
    std::atomic<std::size_t> _unsentBytes{0};
};

// The address a connection is counted under for the per-address cap: an IPv4 address as it is
// (also when it comes mapped into IPv6), an IPv6 address by its /64, which one host usually holds.
[[nodiscard]] std::string connectionAddressKey(const std::string& address);

class SharedState {
public:
    SharedState(Services services, NetLimits limits);
    ~SharedState();

    [[nodiscard]] const Services& services() const { return _services; }
    [[nodiscard]] const NetLimits& limits() const { return _limits; }

    // False when the connection cap (in all, or for `address`) is reached or the server is stopping.
    [[nodiscard]] bool join(const Closable* key, std::weak_ptr<Closable> session, const std::string& remoteAddress);
    void leave(const Closable* key);

    // Accounts for bytes a session queued for its peer (positive) or sent or dropped (negative).
    // May be called under the session's own lock; see `enforceUnsentLimit`.
    void addUnsent(Closable& session, std::ptrdiff_t bytes);
    // Past the limit of unsent bytes of all sessions, closes the sessions holding the most until
    // the total is below it again. Call after `addUnsent`, with no session lock held.
    void enforceUnsentLimit();
    [[nodiscard]] std::size_t totalUnsentBytes() const { return _totalUnsent.load(); }
    [[nodiscard]] std::size_t sessionCount() const;
    [[nodiscard]] NetStats stats() const;

    // Counts one object from its construction to its destruction (a member of each session).
    class LiveObject {
    public:
        explicit LiveObject(SharedState& state) : _count(state._liveObjects) { ++_count; }
        ~LiveObject() { --_count; }
        LiveObject(const LiveObject&) = delete;
        LiveObject& operator=(const LiveObject&) = delete;

    private:
        std::atomic<std::size_t>& _count;
    };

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
    struct Member {
        std::weak_ptr<Closable> session;
        std::string address;
    };
    mutable std::mutex _mutex; // guards the two maps
    std::unordered_map<const Closable*, Member> _sessions;
    std::unordered_map<std::string, std::size_t> _perAddress;
    std::atomic<std::size_t> _totalUnsent{0};
    std::mutex _shedding; // one thread closes sessions for memory at a time
    std::atomic<std::size_t> _liveObjects{0};
    std::atomic<bool> _stopping{false};
    std::atomic<std::uint64_t> _lastConnectionId{0};
    ApplyOrder _applyOrder;
    asio::thread_pool _blockingPool{2};
};

} // namespace quorrel::server::net
