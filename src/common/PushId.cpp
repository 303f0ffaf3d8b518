/*
 * Makes ids from a time half and a random half, both written as base-64 digits of the same
 * alphabet. next() adds the offset to the clock reading, compares the result with the time of the
 * previous id, and then either counts the random half up or draws a new one. The last time, the
 * last random digits and the offset are shared state under one mutex. decodeTime reverses the time
 * half and needs no generator.
 */
#include "common/PushId.h"

#include <chrono>
#include <stdexcept>

#include <openssl/rand.h>

namespace quorrel::common {

PushIdGenerator::PushIdGenerator(Clock clock) : _clock(std::move(clock))
{
    if (!_clock)
        _clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

void PushIdGenerator::setServerTimeOffset(std::int64_t offsetMs)
{
    std::lock_guard lock(_mutex);
    _offsetMs = offsetMs;
}

std::int64_t PushIdGenerator::serverTimeOffset() const
{
    std::lock_guard lock(_mutex);
    return _offsetMs;
}

std::string PushIdGenerator::next()
{
    // The clock is called with the lock held, so a custom clock must not call back into this
    // generator.
    std::lock_guard lock(_mutex);
    std::int64_t now = _clock() + _offsetMs;
    // A clock stepping back (or a new offset) must not make ids go backwards.
    if (now < _lastTime)
        now = _lastTime;
    // Same ms: the 12 digits count up as one base-64 number with carry, so an ending of 5, 63
    // becomes 6, 0.
    if (now == _lastTime) {
        int i = 11;
        while (i >= 0 && _lastRandom[i] == 63)
            _lastRandom[i--] = 0;
        if (i >= 0) {
            ++_lastRandom[i];
        } else {
            // All 12 random symbols overflowed: move to the next ms instead of repeating.
            ++now;
        }
    }
    // Reached for a later ms and also after the overflow above, where fresh digits replace the
    // zeroed ones.
    if (now != _lastTime) {
        std::array<unsigned char, 12> bytes{};
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            throw std::runtime_error("no random source for push ids");
        for (std::size_t i = 0; i < bytes.size(); ++i)
            _lastRandom[i] = bytes[i] & 63;
    }
    _lastTime = now;

    std::string id(20, '-');
    std::int64_t time = now;
    // Fills from the right, least significant digit first: time 64 gives "------0-", since '0' is
    // digit 1.
    for (int i = 7; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = kPushIdAlphabet[static_cast<std::size_t>(time % 64)];
        time /= 64;
    }
    for (std::size_t i = 0; i < 12; ++i)
        id[8 + i] = kPushIdAlphabet[static_cast<std::size_t>(_lastRandom[i])];
    return id;
}

std::int64_t PushIdGenerator::decodeTime(std::string_view id)
{
    if (id.size() != 20)
        return -1;
    std::int64_t time = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto pos = kPushIdAlphabet.find(id[i]);
        if (pos == std::string_view::npos)
            return -1;
        // Undoes the loop in next(): "------0-" gives 1 * 64 + 0 = 64.
        time = time * 64 + static_cast<std::int64_t>(pos);
    }
    return time;
}

} // namespace quorrel::common
