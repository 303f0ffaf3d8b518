/*
 * Keeps the registry of live sessions, the connection caps and the count of unsent bytes. A
 * session joins once, reports its queue through addUnsent while it lives, and leaves when it ends.
 * One mutex guards the session and address maps, while the counters are atomics. Calls into
 * sessions are made after that mutex is released, because a session's destructor calls leave,
 * which takes it again.
 */
#include "server/net/SharedState.h"

#include "common/Log.h"
#include "server/tree/Engine.h"

#include <algorithm>
#include <vector>

namespace quorrel::server::net {

SharedState::SharedState(Services services, NetLimits limits) : _services(std::move(services)), _limits(limits)
{
    // A cluster node applies others' writes and its own batches on its own threads: each is a step.
    if (_services.engine) {
        _services.engine->setApplyStep(
            [this](const std::function<void()>& step) { _applyOrder.run([&](ApplyOrder::Step) { step(); }); });
    }
}

// The engine's hook captures this, so it is removed first. The join then waits for queued blocking
// work while the members it uses still exist.
SharedState::~SharedState()
{
    if (_services.engine) {
        _services.engine->setApplyStep({});
    }
    joinBlockingPool();
}

// Text that does not parse as an address is returned unchanged and is counted under itself.
std::string connectionAddressKey(const std::string& address)
{
    beast::error_code error;
    auto parsed = asio::ip::make_address(address, error);
    if (error || parsed.is_v4()) {
        return address;
    }
    auto v6 = parsed.to_v6();
    if (v6.is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    }
    auto bytes = v6.to_bytes();
    // Clears the last 8 of the 16 bytes, so addresses that share their first 64 bits get the same
    // key.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

// A key that is already registered succeeds without being counted twice. A per-address limit of 0
// turns that cap off; with a limit of 2, a third connection finds a count of 2 and is refused.
bool SharedState::join(const Closable* key, std::weak_ptr<Closable> session, const std::string& remoteAddress)
{
    const std::string address = connectionAddressKey(remoteAddress);
    std::lock_guard lock(_mutex);
    if (_stopping || _sessions.size() >= _limits.maxConnections) {
        return false;
    }
    if (_sessions.count(key) > 0) {
        return true;
    }
    std::size_t& fromAddress = _perAddress[address];
    if (_limits.maxConnectionsPerAddress > 0 && fromAddress >= _limits.maxConnectionsPerAddress) {
        if (fromAddress == 0) {
            _perAddress.erase(address);
        }
        return false;
    }
    ++fromAddress;
    _sessions.emplace(key, Member{std::move(session), address});
    return true;
}

// Does nothing for an unknown key, so a session may leave when it finishes and again from its
// destructor.
void SharedState::leave(const Closable* key)
{
    std::lock_guard lock(_mutex);
    auto it = _sessions.find(key);
    if (it == _sessions.end()) {
        return;
    }
    // The entry goes when its count reaches zero, so the map does not grow with every address ever
    // seen.
    if (auto address = _perAddress.find(it->second.address); address != _perAddress.end() && --address->second == 0) {
        _perAddress.erase(address);
    }
    _sessions.erase(it);
}

void SharedState::addUnsent(Closable& session, std::ptrdiff_t bytes)
{
    // A negative amount wraps when cast to unsigned, and the addition wraps back: 300 plus the
    // cast of -100 gives 200. No mutex is taken, so a session may call this under its own lock.
    session._unsentBytes.fetch_add(static_cast<std::size_t>(bytes), std::memory_order_relaxed);
    _totalUnsent.fetch_add(static_cast<std::size_t>(bytes));
}

void SharedState::enforceUnsentLimit()
{
    if (_totalUnsent.load() <= _limits.maxTotalOutgoingQueueBytes) {
        return;
    }
    std::unique_lock shedding(_shedding, std::try_to_lock);
    if (!shedding.owns_lock()) {
        return; // another thread is already closing the biggest
    }
    while (_totalUnsent.load() > _limits.maxTotalOutgoingQueueBytes) {
        std::weak_ptr<Closable> biggest;
        std::size_t most = 0;
        {
            // A key still in the map belongs to a session whose destructor has not passed `leave`,
            // so its counter (a base-class member) is alive.
            std::lock_guard lock(_mutex);
            for (const auto& [key, member] : _sessions) {
                // The strict comparison skips sessions with nothing unsent; if all are at zero,
                // biggest stays empty and the loop ends below.
                if (std::size_t unsent = key->unsentBytes(); unsent > most) {
                    most = unsent;
                    biggest = member.session;
                }
            }
        }
        // This may become the last owner, and its release would run the destructor and so leave;
        // the registry lock must be free by now.
        auto victim = biggest.lock();
        if (!victim) {
            return; // what is left is not held by any session we could close
        }
        log::warning("closing the connection with the most unsent data (" + std::to_string(most)
                     + " bytes): all connections together hold more than "
                     + std::to_string(_limits.maxTotalOutgoingQueueBytes));
        victim->shedUnsent();
        // Each round must bring the chosen session below the amount measured for it, or the loop
        // could pick it again without end.
        if (victim->unsentBytes() >= most) {
            return; // it could not drop anything; do not spin on it
        }
    }
}

std::size_t SharedState::sessionCount() const
{
    std::lock_guard lock(_mutex);
    return _sessions.size();
}

// The two numbers are read one after the other, so they need not belong to the same instant.
NetStats SharedState::stats() const { return {sessionCount(), _liveObjects.load()}; }

void SharedState::shutdownAll()
{
    // Set before the lock is taken: a join that got the lock earlier is in the copy below, and a
    // later one sees the flag and is refused.
    _stopping = true;
    std::vector<std::weak_ptr<Closable>> sessions;
    {
        std::lock_guard lock(_mutex);
        sessions.reserve(_sessions.size());
        for (auto& [key, member] : _sessions) {
            sessions.push_back(member.session);
        }
    }
    for (auto& weak : sessions) {
        if (auto session = weak.lock()) {
            session->shutdown();
        }
    }
}

// Returns without waiting; the work runs later on a pool thread.
void SharedState::runBlocking(std::function<void()> work) { asio::post(_blockingPool, std::move(work)); }

void SharedState::joinBlockingPool() { _blockingPool.join(); }

} // namespace quorrel::server::net
