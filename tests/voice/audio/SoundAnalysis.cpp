/*
 * Reduces mono recordings to a few numbers that a test can compare, along two separate paths. For
 * timing, the samples become a loudness envelope, its mean is taken away, and a search over lags
 * keeps the highest normalised correlation, between two recordings or of one with itself. For tone
 * colour, half-overlapping frames are transformed, the power spectra of the louder ones are
 * summed, and a centroid or a share is read from the sum. Nothing is kept between calls. The rate
 * is fixed, so input at another rate gives wrong milliseconds and hertz.
 */
#include "SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace quorrel::voice::testing {

namespace {

constexpr double Rate = 44100;
// Must stay a power of two, because the FFT halves it at each stage. One bin is 44100 / 2048,
// about 21.5 Hz wide.
constexpr std::size_t Frame = 2048;

// Power spectrum of one Hann-windowed frame (radix-2 FFT).
std::vector<double> powerSpectrum(std::span<const float> frame)
{
    std::vector<std::complex<double>> x(Frame);
    for (std::size_t i = 0; i < Frame; ++i)
        x[i] = frame[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / (Frame - 1)));
    // Reorders the input by bit-reversed index, which the in-place stages below need. j counts
    // with its bits mirrored: i = 1, 2, 3 gives j = 1024, 512, 1536. Swapping only when i < j
    // keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < Frame; ++i) {
        std::size_t bit = Frame >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each stage joins pairs of transforms of length / 2 into one of `length`, with w turning by
    // one step per bin.
    for (std::size_t length = 2; length <= Frame; length <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(length));
        for (std::size_t start = 0; start < Frame; start += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                auto even = x[start + k];
                auto odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
    // The input is real, so the upper half of the spectrum mirrors the lower and is dropped.
    std::vector<double> power(Frame / 2);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(x[k]);
    return power;
}

// Summed spectra of the louder frames (quiet frames would only weigh noise).
std::vector<double> loudSpectrum(std::span<const float> samples)
{
    std::vector<double> frameEnergy;
    // Frames overlap by half. A remainder shorter than a frame is left out, and input under 2048
    // samples has no frames, so the returned sum is all zeros.
    for (std::size_t at = 0; at + Frame <= samples.size(); at += Frame / 2) {
        double e = 0;
        for (std::size_t i = 0; i < Frame; ++i)
            e += double(samples[at + i]) * samples[at + i];
        frameEnergy.push_back(e);
    }
    std::vector<double> sorted = frameEnergy;
    std::sort(sorted.begin(), sorted.end());
    // The median energy, the upper one for an even count. Frames equal to it are kept, so at least
    // one frame is summed whenever there are any.
    const double cut = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<double> sum(Frame / 2, 0.0);
    for (std::size_t f = 0; f < frameEnergy.size(); ++f) {
        if (frameEnergy[f] < cut)
            continue;
        auto power = powerSpectrum(samples.subspan(f * Frame / 2, Frame));
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += power[k];
    }
    return sum;
}

// Pairs a[i] with b[i + lag], so a positive lag means that `b` runs later. The energies cover only
// the overlapping part, which keeps the result within -1 to 1. No overlap, or silence on either
// side, gives 0.
double correlationAt(const std::vector<float>& a, const std::vector<float>& b, int lag)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        long j = long(i) + lag;
        if (j < 0 || j >= long(b.size()))
            continue;
        ab += double(a[i]) * b[std::size_t(j)];
        aa += double(a[i]) * a[i];
        bb += double(b[std::size_t(j)]) * b[std::size_t(j)];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Loudness is never negative, so without this step any two envelopes would correlate highly at
// every lag.
std::vector<float> centred(std::vector<float> values)
{
    double mean = values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    for (auto& v : values)
        v = float(v - mean);
    return values;
}

} // namespace

std::vector<float> trimSilence(std::span<const float> samples, float threshold)
{
    auto loud = [threshold](float v) { return std::fabs(v) > threshold; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end())
        return {};
    // base() of the reverse iterator points one past the last loud sample, so that sample is
    // included.
    return {first, last.base()};
}

std::vector<float> envelope(std::span<const float> samples)
{
    // 44.1 is cut to 44 samples, so 1000 envelope values cover 44,000 samples. A last part shorter
    // than a window gives no value.
    const std::size_t window = std::size_t(Rate / 1000);
    std::vector<float> out;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double e = 0;
        for (std::size_t i = 0; i < window; ++i)
            e += double(samples[at + i]) * samples[at + i];
        out.push_back(float(std::sqrt(e / double(window))));
    }
    return out;
}

Match matchEnvelopes(std::span<const float> a, std::span<const float> b, int maxLagMs)
{
    std::vector<float> ea = centred(envelope(a)), eb = centred(envelope(b));
    Match best;
    // Lies below any real correlation, so the first lag tried is always taken. On a tie the
    // earlier lag stays: two silent inputs give correlation 0 at -maxLagMs.
    best.correlation = -2;
    for (int lag = -maxLagMs; lag <= maxLagMs; ++lag) {
        double c = correlationAt(ea, eb, lag);
        if (c > best.correlation)
            best = {c, lag};
    }
    return best;
}

Match strongestRepeat(std::span<const float> samples, int fromMs, int toMs)
{
    std::vector<float> e = envelope(samples);
    // The envelope's changes: onsets and their echoes stand out; the slow loudness curve does not.
    std::vector<float> change(e.size(), 0.0f);
    // Only rises count; falls become 0. The first value has no predecessor and stays 0.
    for (std::size_t i = 1; i < e.size(); ++i)
        change[i] = std::max(0.0f, e[i] - e[i - 1]);
    change = centred(change);
    Match best;
    best.correlation = -2;
    // The range should start above 0, since at lag 0 the signal matches itself with correlation 1.
    for (int lag = fromMs; lag <= toMs; ++lag) {
        double c = correlationAt(change, change, lag);
        if (c > best.correlation)
            best = {c, lag};
    }
    return best;
}

double spectralCentroid(std::span<const float> samples)
{
    auto spectrum = loudSpectrum(samples);
    double weighted = 0, total = 0;
    // Bin 0 is the constant offset, not sound, so it is skipped.
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        weighted += spectrum[k] * double(k) * Rate / Frame;
        total += spectrum[k];
    }
    return total > 0 ? weighted / total : 0;
}

double powerShareAbove(std::span<const float> samples, double hz)
{
    auto spectrum = loudSpectrum(samples);
    double above = 0, total = 0;
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        total += spectrum[k];
        // Whole bins are counted by their centre frequency: for 2000 Hz the first one included is
        // bin 93, at about 2002.6 Hz.
        if (double(k) * Rate / Frame > hz)
            above += spectrum[k];
    }
    return total > 0 ? above / total : 0;
}

} // namespace quorrel::voice::testing
