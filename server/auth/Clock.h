#pragma once
// The wall clock the service reads, replaceable so tests can move time (token expiry, throttling
// windows, code lifetimes) without waiting.

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorrel::server::auth {

using Clock = std::function<std::chrono::system_clock::time_point()>;

[[nodiscard]] inline Clock systemClock()
{
    return [] { return std::chrono::system_clock::now(); };
}

[[nodiscard]] inline std::int64_t toSeconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

[[nodiscard]] inline std::int64_t toMilliseconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

} // namespace quorrel::server::auth
