#include "server/net/OrderedOutbox.h"

namespace quorrel::server::net {

void OrderedOutbox::expectAcknowledgement(ApplyOrder::Step step)
{
    std::lock_guard lock(_mutex);
    _unacknowledged.insert(step);
}

void OrderedOutbox::send(std::string message, ApplyOrder::Step step)
{
    std::lock_guard lock(_mutex);
    _held.emplace(step, std::move(message));
    releaseLocked();
}

void OrderedOutbox::sendAcknowledgement(std::string message, ApplyOrder::Step step)
{
    std::lock_guard lock(_mutex);
    if (auto it = _unacknowledged.find(step); it != _unacknowledged.end()) {
        _unacknowledged.erase(it);
    }
    _held.emplace(step, std::move(message));
    releaseLocked();
}

void OrderedOutbox::releaseLocked()
{
    auto channel = _channel.lock();
    while (!_held.empty() && (_unacknowledged.empty() || _held.begin()->first <= *_unacknowledged.begin())) {
        if (channel) {
            channel->send(std::move(_held.begin()->second));
        }
        _held.erase(_held.begin());
    }
}

} // namespace quorrel::server::net
