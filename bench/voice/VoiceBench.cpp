// The voice path's costs: encoding and decoding a 10-second recording (what Finish and a play
// press hand to the worker; before, encoding ran on the main loop), the effect chain per second of
// audio for each kind of effect (on the audio thread), and painting the waveform pictures (on the
// main loop), each beside a memcpy of the same bytes in the same run. Read them as ratios.
#include "voice/codec/VoiceCodec.h"
#include "voice/effects/PlaybackRenderer.h"
#include "voice/waveform/Waveform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace quorrel::voice;

// Speech-like: two partials under a syllable-rate envelope, with some noise, within [-1, 1].
std::vector<float> recording(double seconds)
{
    std::vector<float> out(std::size_t(seconds * VoiceRate));
    std::mt19937 engine(1);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / VoiceRate;
        float envelope = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 3.0f * t);
        float voice =
            0.3f * std::sin(2.0f * 3.14159265f * 180.0f * t) + 0.2f * std::sin(2.0f * 3.14159265f * 360.0f * t);
        out[i] = std::clamp(envelope * voice + noise(engine), -1.0f, 1.0f);
    }
    return out;
}

const std::vector<float>& tenSeconds()
{
    static const std::vector<float> samples = recording(10.0);
    return samples;
}

void memcpyOf(benchmark::State& state, std::size_t bytes)
{
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_Memcpy10sRecording(benchmark::State& state) { memcpyOf(state, tenSeconds().size() * sizeof(float)); }
BENCHMARK(BM_Memcpy10sRecording)->Unit(benchmark::kMicrosecond);

void BM_Encode10sRecording(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeVoice(tenSeconds()));
}
BENCHMARK(BM_Encode10sRecording)->Unit(benchmark::kMillisecond);

void BM_Decode10sRecording(benchmark::State& state)
{
    const std::string content = EncodeVoice(tenSeconds()).content;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeVoice(content));
}
BENCHMARK(BM_Decode10sRecording)->Unit(benchmark::kMillisecond);

// One second of output, in the speaker's blocks of 1024 frames.
void BM_Memcpy1sAudio(benchmark::State& state) { memcpyOf(state, std::size_t(VoiceRate) * sizeof(float)); }
BENCHMARK(BM_Memcpy1sAudio)->Unit(benchmark::kMicrosecond);

void effectChain(benchmark::State& state, std::int32_t filters, float pitch)
{
    auto clip = std::make_shared<const std::vector<float>>(tenSeconds());
    auto breath = std::make_shared<const std::vector<float>>(recording(2.5));
    EffectUnits units;
    ApplyEffectNumber(units, filters);
    PlaybackRenderer renderer(breath);
    std::vector<float> block(1024);
    const std::size_t blocksPerSecond = VoiceRate / block.size();
    renderer.start(clip, pitch, units);
    if (units.secondSource)
        renderer.startSecondSource();
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocksPerSecond; ++b) {
            if (!renderer.sourcePlaying()) {
                state.PauseTiming();
                renderer.start(clip, pitch, units);
                state.ResumeTiming();
            }
            renderer.render(block);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["per_second_of_audio"] = 1; // each iteration renders one second
}
BENCHMARK_CAPTURE(effectChain, raw_preview, 0, 1.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(effectChain, pitch_2_2, 0, 2.2f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(effectChain, echo, 1, 1.3f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(effectChain, echo_reverb_zone_111, 111, 1.7f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(effectChain, deep_voice_1000, 1000, 0.8f)->Unit(benchmark::kMicrosecond);

// The waveform pictures of a 10-second clip, white and green, as PNG image sources: the part of a
// playback start that stays on the main loop (beside the 1.76 MB memcpy above).
void BM_PaintWaveforms10s(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WaveformSource(PaintWaveformSpectrum(tenSeconds(), 0, WaveformWidth, WaveformHeight, Qt::white)));
        benchmark::DoNotOptimize(
            WaveformSource(PaintWaveformSpectrum(tenSeconds(), 0, WaveformWidth, WaveformHeight, Qt::green)));
    }
}
BENCHMARK(BM_PaintWaveforms10s)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
