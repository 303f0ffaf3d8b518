#pragma once
// Converting between the voice format (mono float at 44,100 Hz) and whatever a device offers:
// any of Qt's sample formats, any channel count, any rate (libsoxr, streaming).
// Not thread-safe per object; use each converter on one thread.

#include <QAudioFormat>
#include <QByteArray>

#include <span>
#include <vector>

struct soxr;

namespace quorrel::audio {

inline constexpr int VoiceRate = 44100;

// The format the voice path wants: one channel, 32-bit float, 44,100 Hz.
[[nodiscard]] QAudioFormat VoiceFormat();

// Device bytes to voice samples: channels averaged, then resampled to 44,100 Hz when needed.
class CaptureConverter {
public:
    explicit CaptureConverter(const QAudioFormat& device);
    ~CaptureConverter();
    CaptureConverter(const CaptureConverter&) = delete;
    CaptureConverter& operator=(const CaptureConverter&) = delete;

    [[nodiscard]] std::vector<float> convert(const QByteArray& bytes);

private:
    QAudioFormat _format;
    soxr* _resampler = nullptr;
};

// Voice samples to device bytes: resampled when needed, each sample copied to every channel.
class PlaybackConverter {
public:
    explicit PlaybackConverter(const QAudioFormat& device);
    ~PlaybackConverter();
    PlaybackConverter(const PlaybackConverter&) = delete;
    PlaybackConverter& operator=(const PlaybackConverter&) = delete;

    // Voice frames needed for about `deviceFrames` frames of the device.
    [[nodiscard]] std::size_t voiceFramesFor(std::size_t deviceFrames) const;
    [[nodiscard]] QByteArray convert(std::span<const float> samples);

private:
    QAudioFormat _format;
    soxr* _resampler = nullptr;
};

} // namespace quorrel::audio
