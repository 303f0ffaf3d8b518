// Encoding and decoding a 10-second recording (441,000 samples) with the codec's libdeflate streams
// and with zlib for comparison, each beside a memcpy of the same 1.76 MB in the same run.
#include "common/Base64.h"
#include "voice/codec/Utf16Text.h"
#include "voice/codec/VoiceCodec.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Ten seconds at 44,100 samples a second; at four bytes each that is 1,764,000 bytes.
constexpr std::size_t RecordingSamples = 441000;

// Speech-like: a few tones with a slow envelope and some noise, within [-1, 1].
const std::vector<float>& recording()
{
    // Built once, on the first call, and shared by all benchmarks. The fixed seed below gives
    // every run the same noise, so the compressed sizes can be compared.
    static const std::vector<float> samples = [] {
        std::vector<float> out(RecordingSamples);
        std::mt19937 engine(1);
        std::normal_distribution<float> noise(0.0f, 0.02f);
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = float(i) / 44100.0f;
            // Swings between 0 and 1 three times a second, so loud and quiet stretches alternate.
            float envelope = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 3.0f * t);
            float voice =
                0.3f * std::sin(2.0f * 3.14159265f * 180.0f * t) + 0.2f * std::sin(2.0f * 3.14159265f * 360.0f * t);
            // The tones reach at most 0.5 together, so the clamp matters just for extreme noise
            // values.
            out[i] = std::clamp(envelope * voice + noise(engine), -1.0f, 1.0f);
        }
        return out;
    }();
    return samples;
}

// A view of the static recording, not a copy, so it stays valid after the call.
std::span<const unsigned char> sampleBytes()
{
    return {reinterpret_cast<const unsigned char*>(recording().data()), recording().size() * sizeof(float)};
}

// The same content steps as the codec, with zlib's compress2/inflate in place of libdeflate.
std::string encodeWithZlib(std::span<const float> samples)
{
    // Reads the raw float bytes as 16-bit units, two for each sample, and turns them into UTF-8
    // text, which is what gets compressed.
    std::string text = quorrel::voice::Utf16LeBytesToUtf8(
        {reinterpret_cast<const unsigned char*>(samples.data()), samples.size_bytes()});
    // Goes in as the buffer's capacity, the worst case for this text, and comes back from
    // compress2 as the length really used. Just that many bytes are encoded below.
    uLongf size = compressBound(text.size());
    std::vector<unsigned char> stream(size);
    compress2(stream.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    return quorrel::base64::Encode(stream.data(), size);
}

std::vector<float> decodeWithZlib(const std::string& content)
{
    auto stream = quorrel::base64::Decode(content).value();
    // Sized to the codec's limit because the stream does not state its inflated length. Allocating
    // and zeroing it is part of the measured time, and text beyond the limit makes uncompress
    // fail.
    std::vector<unsigned char> text(quorrel::voice::MaxInflatedBytes);
    uLongf size = text.size();
    if (uncompress(text.data(), &size, stream.data(), stream.size()) != Z_OK)
        throw std::runtime_error("zlib failed");
    text.resize(size);
    auto bytes = quorrel::voice::Utf8ToUtf16LeBytes(text);
    // The byte count must be a multiple of 4, since the copy below writes all the bytes into whole
    // floats.
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    auto bytes = sampleBytes();
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Makes the compiler treat the copy as used; otherwise it could drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

void BM_EncodeLibdeflate(benchmark::State& state)
{
    std::size_t contentSize = 0;
    for (auto _ : state)
        contentSize = quorrel::voice::EncodeVoice(recording()).content.size();
    state.counters["content_chars"] = double(contentSize);
}
BENCHMARK(BM_EncodeLibdeflate)->Unit(benchmark::kMillisecond);

void BM_DecodeLibdeflate(benchmark::State& state)
{
    // Encoded before the loop, so the timing covers decoding alone.
    std::string content = quorrel::voice::EncodeVoice(recording()).content;
    for (auto _ : state)
        benchmark::DoNotOptimize(quorrel::voice::DecodeVoice(content));
}
BENCHMARK(BM_DecodeLibdeflate)->Unit(benchmark::kMillisecond);

void BM_EncodeZlib(benchmark::State& state)
{
    std::size_t contentSize = 0;
    for (auto _ : state)
        contentSize = encodeWithZlib(recording()).size();
    // The same counter name as in the libdeflate benchmark puts the two content lengths side by
    // side.
    state.counters["content_chars"] = double(contentSize);
}
BENCHMARK(BM_EncodeZlib)->Unit(benchmark::kMillisecond);

void BM_DecodeZlib(benchmark::State& state)
{
    std::string content = encodeWithZlib(recording());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeWithZlib(content));
}
BENCHMARK(BM_DecodeZlib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
