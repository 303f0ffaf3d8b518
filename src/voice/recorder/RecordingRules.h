#pragma once
// The recorder's arithmetic: the capture's length and rate, the countdown, and how much of a
// capture a recording keeps. Pure functions, thread-safe.

#include <algorithm>
#include <cstdint>

namespace quorrel::voice {

inline constexpr int CaptureSeconds = 10;
inline constexpr int CaptureRate = 44100;
inline constexpr int CountdownStart = 10;
inline constexpr float TrimMarginSeconds = 1.5f;

// Samples kept of a capture of `captureSamples` samples after `recordedTime` seconds of recording:
// N = trunc((recordedTime + 1.5) × S) div 10, the product in single precision (so exactly 2.0 s
// keeps 154,350 of 441,000), and never more than the capture holds: a recording left to the end of
// the countdown keeps the whole capture.
[[nodiscard]] inline std::int32_t KeptSampleCount(float recordedTime, std::int32_t captureSamples)
{
    const float product = (recordedTime + TrimMarginSeconds) * float(captureSamples);
    // Clamp before the conversion: a float beyond the int range has no defined conversion.
    const float bounded = std::clamp(product, 0.0f, float(captureSamples) * float(CaptureSeconds));
    const auto count = static_cast<std::int32_t>(static_cast<std::int64_t>(bounded) / CaptureSeconds);
    return std::clamp(count, 0, captureSamples);
}

} // namespace quorrel::voice
