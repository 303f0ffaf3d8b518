#pragma once
// The waveform picture of a voice clip: one column per step of samples, painted up and down from
// the centre row as far as the sample's magnitude reaches (height × 10.75 × |v|), on transparent.
//
// The recorder and each voice item show it twice, white under green; the green copy is filled from
// the left as playback advances. Pure function, thread-safe.

#include <QColor>
#include <QImage>
#include <QString>

#include <span>

namespace quorrel::voice {

inline constexpr int WaveformWidth = 500;
inline constexpr int WaveformHeight = 100;
inline constexpr float WaveformScale = 10.75f;

// `saturation` plays no part (kept for the callers' sake). Format RGBA8888.
[[nodiscard]] QImage PaintWaveformSpectrum(std::span<const float> audio, float saturation, int width, int height,
                                           const QColor& col);

// The picture as an image source for QML: a PNG in a data URL, so no image provider is needed.
[[nodiscard]] QString WaveformSource(const QImage& texture);

} // namespace quorrel::voice
