#pragma once
// Measures for recorded sound: alignment by cross-correlation, the echo's delay by
// autocorrelation of the loudness envelope, the spectral centroid and the high-frequency share.
// Mono float at 44,100 Hz.

#include <cstddef>
#include <span>
#include <vector>

namespace quorrel::voice::testing {

// The samples from the first to the last one louder than `threshold` (silence cut off).
[[nodiscard]] std::vector<float> trimSilence(std::span<const float> samples, float threshold = 0.01f);

// Loudness envelope: RMS over 1 ms windows (so one value per millisecond).
[[nodiscard]] std::vector<float> envelope(std::span<const float> samples);

// The best normalised correlation of `b` against `a` over lags within ±`maxLagMs`, on their
// envelopes, and the lag (ms) where it is found.
struct Match {
    double correlation = 0;
    int lagMs = 0;
};
[[nodiscard]] Match matchEnvelopes(std::span<const float> a, std::span<const float> b, int maxLagMs = 1000);

// The lag (ms, within [fromMs, toMs]) of the highest autocorrelation of the envelope's changes,
// and that autocorrelation (normalised).
[[nodiscard]] Match strongestRepeat(std::span<const float> samples, int fromMs, int toMs);

// Power-weighted mean frequency (Hz) over frames of 2048 samples, louder frames only.
[[nodiscard]] double spectralCentroid(std::span<const float> samples);
// Share of the power above `hz`.
[[nodiscard]] double powerShareAbove(std::span<const float> samples, double hz);

} // namespace quorrel::voice::testing
