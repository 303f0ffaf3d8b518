#pragma once
// Push ids: 20-character child keys that sort by creation time, made on the client.
//
// 8 characters encode the estimated server time in ms (local clock + an offset learned from the
// server's hello), 12 are random; two ids made in the same ms reuse the random part plus one, so
// ids from one generator always increase. Alphabet "-0-9A-Z_a-z", 64 symbols in ASCII order.
// Thread-safe.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quorrel::common {

inline constexpr std::string_view kPushIdAlphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

class PushIdGenerator {
public:
    using Clock = std::function<std::int64_t()>; // ms since the epoch

    // `clock` defaults to the system clock; tests pass their own.
    explicit PushIdGenerator(Clock clock = {});

    // Server time minus local time, in ms (from the handshake's `ts`).
    void setServerTimeOffset(std::int64_t offsetMs);
    [[nodiscard]] std::int64_t serverTimeOffset() const;

    [[nodiscard]] std::string next();

    // The time encoded in the first 8 characters, or -1 when `id` is not a push id.
    [[nodiscard]] static std::int64_t decodeTime(std::string_view id);

private:
    mutable std::mutex _mutex;
    Clock _clock;
    std::int64_t _offsetMs = 0;
    std::int64_t _lastTime = -1;
    std::array<int, 12> _lastRandom{};
};

} // namespace quorrel::common
