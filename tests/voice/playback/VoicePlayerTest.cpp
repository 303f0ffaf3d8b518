// The shared player on its audio thread, heard through a speaker that plays when the test pulls.
#include "voice/playback/VoicePlayer.h"

#include "AudioStandIns.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>

using namespace quorrel::voice;
using quorrel::voice::testing::ManualSpeaker;

namespace {

// Threads with event loops need the application object.
void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // call. The application object is created once and shared by the tests that follow.
    static int argc = 1;
    static char name[] = "voice_playback_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A sawtooth that climbs from 0 to 0.4995 and starts again every 1000 samples; sample 1500, for
// instance, is 0.25. Neighbouring samples differ, so a shifted or skipped stretch shows in a
// comparison, and no value is negative.
SharedSamples ramp(double seconds)
{
    std::vector<float> samples(std::size_t(seconds * VoiceRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 1000) / 2000.0f;
    return std::make_shared<const std::vector<float>>(std::move(samples));
}

class VoicePlayerTest : public ::testing::Test {
protected:
    VoicePlayerTest()
    {
        ensureApplication();
        // One second at a constant 0.25, so its share in the output can be read from a single
        // sample.
        breath = std::make_shared<const std::vector<float>>(std::vector<float>(VoiceRate, 0.25f));
        player = std::make_unique<VoicePlayer>(
            thread,
            [this] {
                auto made = std::make_unique<ManualSpeaker>();
                // The player receives ownership of the speaker; the fixture keeps only a plain
                // pointer, valid while the player holds it.
                speaker = made.get();
                speaker->refuse = refuseSpeaker;
                return made;
            },
            breath);
        settle();
    }
    ~VoicePlayerTest() override { player.reset(); }

    // Lets the audio thread finish what the player queued.
    void settle()
    {
        thread.runAndWait([] {});
    }

    // Members are initialised in the order of declaration and before the constructor's body, so
    // the call in the body alone would come too late for the thread.
    bool application = (ensureApplication(), true); // before the thread
    quorrel::audio::AudioThread thread;
    SharedSamples breath;
    ManualSpeaker* speaker = nullptr;
    bool refuseSpeaker = false;
    std::unique_ptr<VoicePlayer> player;
};

} // namespace

TEST_F(VoicePlayerTest, PlaysTheClipAndFollowsWhatTheSpeakerPlayed)
{
    SharedSamples clip = ramp(1.0);
    player->setClip(clip);
    player->setPitch(1.0f);
    player->play();
    EXPECT_TRUE(player->isPlaying()) << "at once, before the audio thread has started";
    settle();
    std::vector<float> heard = speaker->play(0.5);
    // At pitch 1 and without effects the samples must come through exactly, not just closely.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), clip->begin()));
    EXPECT_NEAR(player->time(), 0.5, 0.03);
    EXPECT_TRUE(player->isPlaying());
    // Together with the first pull this makes 1.1 s, past the end of the 1 s clip, so the time
    // must stop at exactly 1.0.
    speaker->play(0.6);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->time(), 1.0);
}

// The sound's end is still in the device's buffers when the player has rendered it: the device is
// released only after a second of silence has followed it through.
TEST_F(VoicePlayerTest, TheDeviceIsReleasedOnlyOnceTheEndOfTheSoundHasGoneThrough)
{
    player->setClip(ramp(1.0));
    player->play();
    settle();
    // The clip takes 1.0 s and leaves 0.9 s of silence, just under the second that is needed. The
    // 0.2 s pulled further down brings the silence to 1.1 s.
    speaker->play(1.0 + 0.9);
    settle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(speaker->running()) << "0.9 s of silence after the sound keeps the device";
    speaker->play(0.2);
    settle();
    EXPECT_FALSE(speaker->running());

    player->play();
    settle();
    EXPECT_TRUE(speaker->running()) << "the next playback takes the device again";
}

// Half a second of output at pitch 2 covers 1.0 s of the clip. The second play starts from the
// beginning although the first is still under way, so half a second at pitch 0, treated as 1,
// gives 0.5.
TEST_F(VoicePlayerTest, ClipTimeRunsAtThePitchAndAPitchOfZeroPlaysAtOne)
{
    player->setClip(ramp(2.0));
    player->setPitch(2.0f);
    player->play();
    settle();
    speaker->play(0.5);
    EXPECT_NEAR(player->time(), 1.0, 0.05);
    player->setPitch(0.0f);
    player->play();
    settle();
    speaker->play(0.5);
    EXPECT_NEAR(player->time(), 0.5, 0.03);
}

TEST_F(VoicePlayerTest, ANewPlaybackStopsThePreviousSound)
{
    player->setClip(ramp(2.0));
    player->play();
    settle();
    speaker->play(0.3);
    // The ramp has no negative values, so a constant -0.5 shows whether anything of the first clip
    // is still mixed in.
    auto second = std::make_shared<const std::vector<float>>(std::vector<float>(VoiceRate, -0.5f));
    player->setClip(second);
    player->play();
    settle();
    std::vector<float> heard = speaker->play(0.2);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float v) { return v == -0.5f; }));
    // Had the time carried on from the first clip, it would be near 0.5.
    EXPECT_NEAR(player->time(), 0.2, 0.03) << "time starts again with the new clip";
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    settle();
    heard = speaker->play(0.1);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(VoicePlayerTest, SecondSourceSoundsOnlyWhenEnabledWhenItStarts)
{
    // A silent clip of 0.1 s: whatever is heard above zero can only be the second source.
    player->setClip(std::make_shared<const std::vector<float>>(std::vector<float>(VoiceRate / 10, 0.0f)));
    player->play();
    player->startSecondSource();
    settle();
    EXPECT_FALSE(player->secondSourcePlaying());
    std::vector<float> heard = speaker->play(0.2);
    // This sample lies 0.05 s in, while the clip is still playing.
    EXPECT_EQ(heard[VoiceRate / 20], 0.0f);

    EffectUnits units;
    units.secondSource = true;
    player->setUnits(units);
    // Enabling the unit doesn't revive the earlier request; the source has to be started again.
    player->startSecondSource();
    settle();
    EXPECT_TRUE(player->secondSourcePlaying());
    heard = speaker->play(0.2);
    // 0.25 * 0.5 = 0.125. The 0.2 s pulled before had already gone past the end of the 0.1 s clip.
    EXPECT_FLOAT_EQ(heard[100], 0.125f) << "the breath at half volume, after the clip has ended";
}

TEST(VoicePlayerFailureTest, ASpeakerThatCannotStartReportsAndStopsPlaying)
{
    ensureApplication();
    quorrel::audio::AudioThread thread;
    VoicePlayer player(thread,
                       [] {
                           auto speaker = std::make_unique<ManualSpeaker>();
                           speaker->refuse = true;
                           return speaker;
                       },
                       {});
    // The spy is connected before play, so the signal is recorded however soon the failure comes.
    QSignalSpy failed(&player, &VoicePlayer::failed);
    player.setClip(ramp(1.0));
    player.play();
    // The wait runs this thread's event loop, which a signal queued from the audio thread needs in
    // order to arrive.
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("no audio output device"));
    EXPECT_FALSE(player.isPlaying());
}
