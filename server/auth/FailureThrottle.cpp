/*
 * Old failures expire lazily: no timer runs, and a key's outdated times are dropped only when that
 * key is asked about, recorded or swept. The public methods take the one mutex, and prune relies
 * on its caller holding it.
 */
#include "server/auth/FailureThrottle.h"

namespace quorrel::server::auth {

namespace {
// Past this many keys, stale ones are swept so a flood of addresses cannot grow memory for ever.
constexpr std::size_t kSweepThreshold = 10000;
} // namespace

FailureThrottle::FailureThrottle(int maxFailures, std::chrono::seconds window)
    : _maxFailures(maxFailures), _window(window)
{
}

void FailureThrottle::prune(std::deque<TimePoint>& failures, TimePoint now) const
{
    // Looking at the front is enough while times are appended in rising order. With a 60 s window,
    // a failure at second 100 still counts at 159 and is dropped at 160.
    while (!failures.empty() && failures.front() + _window <= now)
        failures.pop_front();
}

bool FailureThrottle::blocked(const std::string& key, TimePoint now)
{
    std::lock_guard lock(_mutex);
    auto it = _failures.find(key);
    // Looking up with find keeps a mere question about an unknown key from adding an entry.
    if (it == _failures.end())
        return false;
    prune(it->second, now);
    return static_cast<int>(it->second.size()) >= _maxFailures;
}

void FailureThrottle::recordFailure(const std::string& key, TimePoint now)
{
    std::lock_guard lock(_mutex);
    if (_failures.size() > kSweepThreshold) {
        for (auto it = _failures.begin(); it != _failures.end();) {
            prune(it->second, now);
            it = it->second.empty() ? _failures.erase(it) : std::next(it);
        }
    }
    auto& failures = _failures[key];
    prune(failures, now);
    failures.push_back(now);
}

void FailureThrottle::clear(const std::string& key)
{
    std::lock_guard lock(_mutex);
    _failures.erase(key);
}

} // namespace quorrel::server::auth
