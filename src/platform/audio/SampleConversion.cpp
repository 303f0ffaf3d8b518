/*
 * Converts blocks of audio between mono float voice samples and device bytes, with one converter
 * for each direction. Capture averages the channels and then resamples; playback resamples and
 * then spreads each sample over the channels, so a resampler handles a single channel either way.
 * A converter keeps its resampler for life, because it carries filter state from one block to the
 * next; blocks must therefore be passed in stream order.
 */
#include "platform/audio/SampleConversion.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorrel::audio {

namespace {

soxr* makeResampler(double from, double to)
{
    // A null resampler makes both converters pass the samples on without changing the rate.
    if (from == to)
        return nullptr;
    soxr_error_t error = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr* resampler = soxr_create(from, to, 1, &error, &io, &quality, nullptr);
    return error ? nullptr : resampler;
}

std::vector<float> resample(soxr* resampler, std::span<const float> in, double ratio)
{
    // Room for the expected count plus 64 spare: 1000 samples going from 48,000 to 44,100 Hz get
    // 919 + 64 = 983. The resampler holds samples back between calls, so the vector is cut
    // afterwards to what was really made.
    std::vector<float> out(std::size_t(std::ceil(double(in.size()) * ratio)) + 64);
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(resampler, in.data(), in.size(), &used, out.data(), out.size(), &made);
    out.resize(made);
    return out;
}

void writeSample(char* out, QAudioFormat::SampleFormat format, float value)
{
    value = std::clamp(value, -1.0f, 1.0f);
    switch (format) {
    case QAudioFormat::UInt8: {
        // -1 maps to 0, silence to 128 (127.5 rounded away from zero) and 1 to 255.
        auto v = static_cast<std::uint8_t>(std::lround((value + 1.0f) * 127.5f));
        std::memcpy(out, &v, 1);
        break;
    }
    case QAudioFormat::Int16: {
        auto v = static_cast<std::int16_t>(std::lround(value * 32767.0f));
        std::memcpy(out, &v, 2);
        break;
    }
    case QAudioFormat::Int32: {
        // Computed in double, since float would round 2147483647 up to 2147483648, which is past
        // the int32 range.
        auto v = static_cast<std::int32_t>(std::llround(double(value) * 2147483647.0));
        std::memcpy(out, &v, 4);
        break;
    }
    default: std::memcpy(out, &value, 4); break;
    }
}

} // namespace

QAudioFormat VoiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(VoiceRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

CaptureConverter::CaptureConverter(const QAudioFormat& device)
    : _format(device), _resampler(makeResampler(device.sampleRate(), VoiceRate))
{
}

CaptureConverter::~CaptureConverter()
{
    if (_resampler)
        soxr_delete(_resampler);
}

std::vector<float> CaptureConverter::convert(const QByteArray& bytes)
{
    const int frameBytes = _format.bytesPerFrame();
    const int channels = std::max(1, _format.channelCount());
    const int sampleBytes = _format.bytesPerSample();
    if (frameBytes <= 0)
        return {};
    std::size_t frames = std::size_t(bytes.size() / frameBytes);
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const char* frame = bytes.constData() + f * std::size_t(frameBytes);
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += _format.normalizedSampleValue(frame + c * sampleBytes);
        // Dividing by the channel count keeps the level in range: 0.75 and 0.25 become 0.5.
        mono[f] = sum / float(channels);
    }
    if (!_resampler)
        return mono;
    return resample(_resampler, mono, double(VoiceRate) / _format.sampleRate());
}

PlaybackConverter::PlaybackConverter(const QAudioFormat& device)
    : _format(device), _resampler(makeResampler(VoiceRate, device.sampleRate()))
{
}

PlaybackConverter::~PlaybackConverter()
{
    if (_resampler)
        soxr_delete(_resampler);
}

std::size_t PlaybackConverter::voiceFramesFor(std::size_t deviceFrames) const
{
    if (!_resampler)
        return deviceFrames;
    // 480 device frames at 48,000 Hz need 441 voice frames. The result is at least 1, even where
    // the division gives 0.
    return std::max<std::size_t>(1, std::size_t(double(deviceFrames) * VoiceRate / _format.sampleRate()));
}

QByteArray PlaybackConverter::convert(std::span<const float> samples)
{
    // Declared outside the branch because samples may point into it and is read until the end.
    std::vector<float> resampled;
    if (_resampler) {
        resampled = resample(_resampler, samples, double(_format.sampleRate()) / VoiceRate);
        samples = resampled;
    }
    const int channels = std::max(1, _format.channelCount());
    const int sampleBytes = _format.bytesPerSample();
    QByteArray out(qsizetype(samples.size()) * channels * sampleBytes, Qt::Uninitialized);
    char* cursor = out.data();
    for (float sample : samples) {
        for (int c = 0; c < channels; ++c) {
            writeSample(cursor, _format.sampleFormat(), sample);
            cursor += sampleBytes;
        }
    }
    return out;
}

} // namespace quorrel::audio
