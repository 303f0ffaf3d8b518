// The voice path on real audio devices (a private PulseAudio server with virtual devices, see
// scripts/with-pulseaudio): a phrase spoken by espeak-ng is fed to the virtual microphone and
// captured by QtMicrophone; the shared player plays through QtSpeaker into the null sink, whose
// monitor is recorded; what comes out is compared with what went in. Runs in real time.
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "platform/audio/QtSpeaker.h"
#include "voice/playback/VoicePlayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTest>

#include <cstdio>

using namespace quorrel::voice;
using namespace quorrel::voice::testing;

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QTest::qWait(20); // polling interval
    return condition();
}

class DeviceAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!soundServerAvailable())
            GTEST_SKIP() << "needs the private sound server: bash scripts/with-pulseaudio ...";
        phrase = speak(folder, QStringLiteral("Hola, soy tu amigo invisible. Feliz Navidad."));
    }

    QTemporaryDir folder;
    Phrase phrase;
};

} // namespace

TEST_F(DeviceAudioTest, CapturedPhraseMatchesWhatWasSpokenAndPlaysBackUnchanged)
{
    quorrel::audio::AudioThread thread;
    WatchedMicrophone microphone(thread);
    ASSERT_FALSE(microphone.devices().isEmpty());
    EXPECT_EQ(microphone.devices().first(), QStringLiteral("VirtualMic"));
    QString failure;
    auto clip = microphone.start(microphone.devices().first(), 10, 44100, [&](QString reason) { failure = reason; });
    ASSERT_TRUE(clip);
    // The phrase goes in once the capture runs, and the capture ends once the phrase is all in.
    ASSERT_TRUE(waitFor([&] { return clip->captured() > 0; }, 10000)) << "the capture runs";
    feedMicrophone(phrase.file);
    ASSERT_TRUE(waitFor([&] { return soundedThenSilent(clip->samples(clip->captured()), 300); }, 10000))
        << "the whole phrase is in";
    microphone.end(microphone.devices().first());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    std::vector<float> captured = clip->samples(clip->captured());
    ASSERT_GT(captured.size(), phrase.samples.size()) << "the whole phrase was captured";
    Match heard = matchEnvelopes(trimSilence(phrase.samples), trimSilence(captured));
    EXPECT_GT(heard.correlation, 0.9) << "lag " << heard.lagMs << " ms";

    VoicePlayer player(
        thread, [] { return std::make_unique<quorrel::audio::QtSpeaker>(); }, BreathingClip());
    auto recording = std::make_shared<const std::vector<float>>(trimSilence(captured));
    player.setClip(recording);
    player.setPitch(1.0f);
    SinkRecording sink;
    player.play();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }, 15000));
    // The device still holds the end of the sound when the player has rendered it all.
    std::vector<float> played = trimSilence(sink.stopAfterSilence(600));
    Match back = matchEnvelopes(*recording, played);
    EXPECT_GT(back.correlation, 0.95) << "lag " << back.lagMs << " ms";
    EXPECT_NEAR(double(played.size()), double(recording->size()), 0.05 * 44100);
    std::printf("played %zu samples of a %zu-sample recording\n", played.size(), recording->size());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
