#include "server/net/SharedState.h"

#include <vector>

namespace quorrel::server::net {

SharedState::SharedState(Services services, NetLimits limits)
    : _services(std::move(services)), _limits(limits)
{
}

SharedState::~SharedState() { joinBlockingPool(); }

bool SharedState::join(const Closable* key, std::weak_ptr<Closable> session)
{
    std::lock_guard lock(_mutex);
    if (_stopping || _sessions.size() >= _limits.maxConnections) {
        return false;
    }
    _sessions[key] = std::move(session);
    return true;
}

void SharedState::leave(const Closable* key)
{
    std::lock_guard lock(_mutex);
    _sessions.erase(key);
}

std::size_t SharedState::sessionCount() const
{
    std::lock_guard lock(_mutex);
    return _sessions.size();
}

void SharedState::shutdownAll()
{
    _stopping = true;
    std::vector<std::weak_ptr<Closable>> sessions;
    {
        std::lock_guard lock(_mutex);
        sessions.reserve(_sessions.size());
        for (auto& [key, session] : _sessions) {
            sessions.push_back(session);
        }
    }
    for (auto& weak : sessions) {
        if (auto session = weak.lock()) {
            session->shutdown();
        }
    }
}

void SharedState::runBlocking(std::function<void()> work) { asio::post(_blockingPool, std::move(work)); }

void SharedState::joinBlockingPool() { _blockingPool.join(); }

} // namespace quorrel::server::net
