#pragma once
// WAV files in and out of memory, for quorrelctl and test fixtures (libsndfile, libsoxr).
// Pure functions, thread-safe.

#include <span>
#include <stdexcept>
#include <vector>

namespace quorrel::voice {

inline constexpr int VoiceSampleRate = 44100;

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The samples of a mono sound file (any format libsndfile reads), resampled to `rate` when the file
// has another rate. Throws WavError for a file that is not a sound file or has more than one channel.
[[nodiscard]] std::vector<float> ReadMonoWav(std::span<const unsigned char> file, int rate = VoiceSampleRate);

// A WAV file of 32-bit float mono samples at `rate`.
[[nodiscard]] std::vector<unsigned char> WriteFloatWav(std::span<const float> samples, int rate = VoiceSampleRate);

} // namespace quorrel::voice
