// What each effect does to the sound, measured on rendered output: the raw preview is the input
// itself, the pitch changes rate and length together, the echo repeats after its delay with its
// decay, the reverbs add tails of different length, the low-pass removes high frequencies, and the
// second source is mixed in untouched.
#include "voice/effects/PlaybackRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace quorrel::voice;

namespace {

// Takes the vector by value and moves it, so a temporary reaches the shared, read-only buffer
// without a copy.
SharedSamples shared(std::vector<float> samples)
{
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

std::vector<float> tone(double hz, double seconds, float level = 0.5f)
{
    std::vector<float> out(std::size_t(seconds * VoiceRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = level * float(std::sin(2 * std::numbers::pi * hz * double(i) / VoiceRate));
    return out;
}

std::vector<float> noise(double seconds, float level = 0.3f)
{
    // The seed is fixed, so equal arguments give identical noise. The test on switching units
    // relies on this to rebuild the same clip.
    std::mt19937 engine(3);
    std::uniform_real_distribution<float> value(-level, level);
    std::vector<float> out(std::size_t(seconds * VoiceRate));
    for (auto& sample : out)
        sample = value(engine);
    return out;
}

// Renders in blocks of 1024, as the speaker pulls, until nothing sounds (or `maxSeconds`).
std::vector<float> renderAll(PlaybackRenderer& renderer, double maxSeconds = 20)
{
    std::vector<float> out;
    std::vector<float> block(1024);
    // The limit guards against a renderer that never falls silent. Only whole blocks are added, so
    // the result is usually somewhat longer than the sound.
    while (renderer.sounding() && double(out.size()) < maxSeconds * VoiceRate) {
        renderer.render(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

std::vector<float> play(const std::vector<float>& clip, float pitch, EffectUnits units)
{
    PlaybackRenderer renderer;
    renderer.start(shared(clip), pitch, units);
    return renderAll(renderer);
}

// Upward zero crossings per second: the frequency of a pure tone.
double frequency(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    // Each period of a tone crosses zero upwards once. One crossing more or less shifts the result
    // by VoiceRate / (to - from), so a short range gives a coarse figure.
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    return crossings * double(VoiceRate) / double(to - from);
}

// `to` may lie past the end: the missing samples count as silence, so a sound that ended early
// simply has no energy there.
double energy(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        sum += double(samples[i]) * samples[i];
    return sum;
}

// Energy of the first difference over energy: grows with the share of high frequencies.
double brightness(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    // A constant signal gives 0 and one that alternates between +a and -a gives about 4, since
    // each step is 2a and its square 4a². Unlike in energy(), `to` must not exceed the size, and
    // the range must not be silent.
    double diff = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        diff += std::pow(double(samples[i]) - samples[i - 1], 2);
    return diff / energy(samples, from, to);
}

EffectUnits echoUnits(float delayMs, float decay)
{
    EffectUnits units;
    units.echo = {true, delayMs, decay};
    return units;
}

} // namespace

TEST(PlaybackRendererTest, RawPreviewIsTheRecordingItself)
{
    std::vector<float> clip = noise(1.3);
    std::vector<float> out = play(clip, 1.0f, {});
    // The output ends on a block boundary, so it may be longer than the clip. What follows the
    // clip must be exactly zero.
    ASSERT_GE(out.size(), clip.size());
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), out.begin()));
    EXPECT_EQ(energy(out, clip.size(), out.size()), 0.0) << "no tail without effects";
}

TEST(PlaybackRendererTest, PitchChangesSpeedAndPitchTogether)
{
    std::vector<float> clip = tone(440, 2.0);
    for (float pitch : {0.7f, 1.3f, 2.2f}) {
        SCOPED_TRACE(pitch);
        PlaybackRenderer renderer;
        renderer.start(shared(clip), pitch, {});
        std::vector<float> out;
        std::vector<float> block(1024);
        // Output length after the last block at whose end the clip was still playing. The block in
        // which the clip ends is not counted, so this can fall almost a block short, hence the
        // 1024 in the tolerance.
        std::size_t lastPlaying = 0;
        while (renderer.sounding()) {
            renderer.render(block);
            out.insert(out.end(), block.begin(), block.end());
            if (renderer.sourcePlaying())
                lastPlaying = out.size();
        }
        double expectedLength = double(clip.size()) / pitch;
        EXPECT_NEAR(double(lastPlaying), expectedLength, 1024 + 200) << "the clip ends sooner or later";
        // Measured around the middle, so that neither the start nor the end of the clip falls into
        // the 16,000 samples.
        std::size_t middle = std::size_t(expectedLength / 2);
        EXPECT_NEAR(frequency(out, middle - 8000, middle + 8000), 440.0 * pitch, 440.0 * pitch * 0.01);
        // The argument counts output samples, and clip time runs faster by the pitch: half a
        // second of output at 1.3 is 0.65 seconds into the clip.
        EXPECT_NEAR(renderer.clipTimeAt(std::uint64_t(VoiceRate / 2)), 0.5 * pitch, 1e-9);
        // Ten seconds of output would be 7 seconds of clip even at 0.7, so the cap applies at each
        // of the three pitches.
        EXPECT_DOUBLE_EQ(renderer.clipTimeAt(std::uint64_t(10 * VoiceRate)), 2.0) << "capped at the clip's length";
    }
}

TEST(PlaybackRendererTest, EchoRepeatsAfterItsDelayWithItsDecay)
{
    // A single sample in a second of silence, so that every later non-zero value comes from the
    // echo.
    std::vector<float> click(VoiceRate, 0.0f);
    click[0] = 0.5f;
    std::vector<float> out = play(click, 1.0f, echoUnits(500, 0.6f));
    const std::size_t delay = VoiceRate / 2;
    ASSERT_GT(out.size(), 3 * delay);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    // The level of the first repeat is only bounded from below. The decay is checked as the ratio
    // between repeats, which does not depend on how loudly the echo is mixed in.
    const float first = out[delay];
    EXPECT_GT(first, 0.2f);
    EXPECT_NEAR(out[2 * delay] / first, 0.6f, 1e-4) << "each repeat is the decay ratio of the one before";
    EXPECT_NEAR(out[3 * delay] / out[2 * delay], 0.6f, 1e-4);
    EXPECT_EQ(energy(out, 1, delay), 0.0) << "nothing between the sound and its repeat";

    std::vector<float> doubling = play(click, 1.0f, echoUnits(15, 0.6f));
    EXPECT_GT(doubling[std::size_t(std::lround(0.015 * VoiceRate))], 0.2f) << "the deep voice's short echo";
}

TEST(PlaybackRendererTest, ReverbAndReverbZoneAddDifferentTails)
{
    std::vector<float> burst = noise(0.1);
    // Padded with silence to one second. The windows below start at 0.15 seconds, after the 0.1
    // second burst, so they hold only the tail.
    burst.resize(VoiceRate, 0.0f);
    EffectUnits reverb;
    reverb.reverb = true;
    EffectUnits zone;
    zone.reverbZone = true;
    std::vector<float> room = play(burst, 1.0f, reverb);
    std::vector<float> hall = play(burst, 1.0f, zone);
    const std::size_t after = std::size_t(0.15 * VoiceRate);
    const std::size_t late = std::size_t(0.6 * VoiceRate);
    EXPECT_GT(energy(room, after, late), 1e-4) << "the room rings on after the burst";
    EXPECT_GT(energy(hall, after, late), 1e-4);
    // This window runs from 0.6 to 1.2 seconds. Where a rendering stopped earlier, the rest counts
    // as silent.
    EXPECT_GT(energy(hall, late, 2 * late), 4 * energy(room, late, 2 * late)) << "the hall rings longer";
}

TEST(PlaybackRendererTest, LowPassTakesTheHighFrequenciesAway)
{
    std::vector<float> clip = noise(1.0);
    EffectUnits units;
    units.lowPass = true;
    std::vector<float> out = play(clip, 1.0f, units);
    // Brightness is relative to energy, so merely making the sound quieter would not pass.
    EXPECT_LT(brightness(out, 2000, clip.size()), brightness(clip, 2000, clip.size()) / 10);
}

TEST(PlaybackRendererTest, SecondSourceIsMixedInWithoutEffectsAndPlaysToItsEnd)
{
    std::vector<float> breath(1000, 0.2f);
    PlaybackRenderer renderer(shared(breath), 0.5f);
    EffectUnits units;
    units.lowPass = true;
    // A silent clip shorter than one block: it ends within the first render, and whatever sounds
    // later is the second source.
    renderer.start(shared(std::vector<float>(441, 0.0f)), 1.0f, units);
    std::vector<float> block(512);
    renderer.render(block);
    // Handing the second source to the constructor does not start it; that takes
    // startSecondSource().
    EXPECT_FALSE(renderer.secondSourcePlaying());
    renderer.startSecondSource();
    renderer.render(block);
    // 0.2 at volume 0.5 gives 0.1 from the very first sample, where a low-pass would still be
    // rising towards it.
    EXPECT_FLOAT_EQ(block[0], 0.1f) << "volume 0.5, and no low-pass on it";
    EXPECT_FLOAT_EQ(block[511], 0.1f);
    EXPECT_TRUE(renderer.sounding()) << "the clip has ended, the breath has not";
    EXPECT_FALSE(renderer.sourcePlaying());
    renderer.render(block);
    // The breath has 1000 samples and the block before took 512, so 488 are left: index 487 is its
    // last and 488 is silent.
    EXPECT_FLOAT_EQ(block[487], 0.1f);
    EXPECT_FLOAT_EQ(block[488], 0.0f);
    EXPECT_FALSE(renderer.sounding());
}

TEST(PlaybackRendererTest, EffectTailOutlastsTheClipAndStopEndsEverything)
{
    PlaybackRenderer renderer(shared(std::vector<float>(100, 0.1f)));
    // The tone lasts as long as the echo's delay, so its repeat begins just as the clip ends.
    renderer.start(shared(tone(300, 0.5)), 1.0f, echoUnits(500, 0.6f));
    std::vector<float> block(4410);
    while (renderer.sourcePlaying())
        renderer.render(block);
    EXPECT_TRUE(renderer.sounding()) << "the echo goes on";
    renderer.render(block);
    EXPECT_GT(energy(block, 0, block.size()), 0.0);
    // Started so that stop() has both an echo tail and a second source to end.
    renderer.startSecondSource();
    renderer.stop();
    EXPECT_FALSE(renderer.sounding());
    // The block still holds echo from the last render, so zeros show that a stopped renderer
    // writes silence and does not leave the buffer as it was.
    renderer.render(block);
    EXPECT_EQ(energy(block, 0, block.size()), 0.0);
}

TEST(PlaybackRendererTest, SwitchingAUnitOnDuringPlaybackStartsItFromSilence)
{
    PlaybackRenderer renderer;
    renderer.start(shared(noise(2.0)), 1.0f, echoUnits(500, 0.6f));
    // A quarter of a second, half the echo's delay. The third block therefore lies exactly 500 ms
    // after the first, and an echo line that was not cleared would let the first block's sound out
    // there.
    std::vector<float> block(VoiceRate / 4);
    renderer.render(block);
    renderer.setUnits({});
    renderer.render(block);
    EffectUnits echo = echoUnits(500, 0.6f);
    renderer.setUnits(echo);
    // The echo's line was cleared: what comes out for the next 500 ms is the dry clip only.
    PlaybackRenderer dry;
    dry.start(shared(noise(2.0)), 1.0f, {});
    std::vector<float> expected(VoiceRate / 4);
    // Rendered three times into the same buffer to reach the third block, the part of the clip
    // that the other renderer is about to play.
    dry.render(expected);
    dry.render(expected);
    dry.render(expected);
    renderer.render(block);
    for (std::size_t i = 0; i < block.size(); ++i)
        ASSERT_FLOAT_EQ(block[i], expected[i]) << i;
}
