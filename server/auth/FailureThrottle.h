#pragma once
// Counts failed sign-ins per key (an account's address, a peer address) inside a sliding window;
// a key with too many recent failures is blocked until the oldest of them leaves the window.
//
// Thread-safety: thread-safe.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorrel::server::auth {

class FailureThrottle {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    FailureThrottle(int maxFailures, std::chrono::seconds window);

    [[nodiscard]] bool blocked(const std::string& key, TimePoint now);
    void recordFailure(const std::string& key, TimePoint now);
    void clear(const std::string& key);

private:
    void prune(std::deque<TimePoint>& failures, TimePoint now) const;

    int _maxFailures;
    std::chrono::seconds _window;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<TimePoint>> _failures;
};

} // namespace quorrel::server::auth
