// A disguised voice message on real audio devices, end to end in one process: the giver's recorder
// (the real AudioRecorderController with QtMicrophone on the virtual microphone) records a spoken
// phrase, previews it raw and sends it; the receiver's chat screen (a second backend object against
// the same real server) plays it through QtSpeaker into the null sink, whose monitor is recorded.
// The recording shows each effect: the echo's 500 ms repeat by autocorrelation, the pitch by the
// shift of the spectral centroid, the deep voice's low-pass by the loss of high frequencies; the
// raw preview matches what was spoken. Two app processes would add nothing the audio can show and
// double the real-time wait, so both people's screens live in this one process.
#include "BackendFixture.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "messaging/chat/ChatHandler.h"
#include "platform/audio/QtSpeaker.h"
#include "platform/clock/TestClock.h"
#include "presentation/MessageController.h"
#include "presentation/NoticeView.h"
#include "voice/playback/VoicePlayer.h"
#include "voice/recorder/AudioRecorderController.h"
#include "voice/recorder/AudioRecorderView.h"

#include <QElapsedTimer>
#include <iostream>

namespace quorrel::test {
namespace {

using namespace quorrel::voice::testing;

struct Phone {
    Phone(FirebaseController& backend, clock::TestClock& clock)
        : notices(banner, clock), handler({chatView, backend, clock, notices}), microphone(thread),
          player(
              thread, [] { return std::make_unique<audio::QtSpeaker>(); }, voice::BreathingClip()),
          recorder({view, handler, chatView, player, microphone, clock, notices})
    {
    }

    chat::ChatView chatView;
    presentation::NoticeView banner;
    Controllers::MessageController notices;
    ChatHandler handler;
    audio::AudioThread thread;
    WatchedMicrophone microphone;
    voice::VoicePlayer player;
    voice::AudioRecorderView view;
    AudioRecorderController recorder;
};

class MessageOnDevicesTest : public BackendTest {
protected:
    void SetUp() override
    {
        if (!soundServerAvailable())
            GTEST_SKIP() << "needs the private sound server: bash scripts/with-pulseaudio ...";
        phrase = speak(folder, QStringLiteral("Hola, soy tu amigo invisible. ¿Adivinas quién soy? Feliz Navidad."));
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        group = CreateGroup({ana, bea});
        chat = *StoredChat(group.Chats.front());
        giver = std::make_unique<Phone>(*ana->backend, clock);
        receiver = std::make_unique<Phone>(*bea->backend, clock);
        for (Phone* phone : {giver.get(), receiver.get()}) {
            phone->handler.InitListening(chat);
            clock.advance(ChatHandler::kRetrySeconds);
        }
    }

    // Records the phrase on the giver's phone: the countdown's clock follows the real seconds.
    void RecordPhrase()
    {
        auto& v = giver->view;
        giver->chatView._btAudioRecorder->click();
        QElapsedTimer timer;
        timer.start();
        v.BtStart->click();
        const auto& clip = giver->microphone.clip();
        ASSERT_TRUE(clip);
        ASSERT_TRUE(WaitFor([&] { return clip->captured() > 0; }, std::chrono::seconds(10))) << "the capture runs";
        feedMicrophone(phrase.file);
        ASSERT_TRUE(
            WaitFor([&] { return soundedThenSilent(clip->samples(clip->captured()), 300); }, std::chrono::seconds(10)))
            << "the whole phrase is in";
        clock.advance(double(timer.elapsed()) / 1000.0);
        v.BtStop->click();
        ASSERT_TRUE(giver->recorder.currentAudioClip());
    }

    // What the null sink played while `action` ran, until the player has stopped and the effects'
    // tail has sounded out.
    std::vector<float> Hear(voice::VoicePlayer& player, const std::function<void()>& action)
    {
        SinkRecording sink;
        action();
        EXPECT_TRUE(WaitFor([&] { return player.isPlaying(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(WaitFor([&] { return !player.isPlaying(); }, std::chrono::seconds(30)));
        // The effects' tail sounds on after the clip: silence longer than the echo's repeat ends it.
        return trimSilence(sink.stopAfterSilence(800));
    }

    // Sends what the giver previewed last and plays it on the receiver's phone.
    std::vector<float> SendAndPlay()
    {
        const int before = receiver->handler.Grid().count();
        giver->view.BtFinish->click();
        EXPECT_TRUE(WaitFor([&] { return receiver->handler.Grid().count() > before; }));
        const auto stored = StoredChat(chat.IdChat);
        if (!stored || stored->Messages.empty()) {
            ADD_FAILURE() << "the chat lists no message";
            return {};
        }
        const std::string id = stored->Messages.back();
        return Hear(receiver->player, [&] { receiver->chatView.clickPlayAudio(QString::fromStdString(id)); });
    }

    clock::TestClock clock;
    QTemporaryDir folder;
    Phrase phrase;
    Person* ana = nullptr;
    Person* bea = nullptr;
    Group group;
    Chat chat;
    std::unique_ptr<Phone> giver;
    std::unique_ptr<Phone> receiver;
};

TEST_F(MessageOnDevicesTest, EachEffectShowsInWhatTheReceiverHears)
{
    auto& v = giver->view;
    RecordPhrase();
    const std::vector<float> recording = *giver->recorder.currentAudioClip();
    const Match captured = matchEnvelopes(trimSilence(phrase.samples), trimSilence(recording));
    EXPECT_GT(captured.correlation, 0.9) << "the recording is the phrase; lag " << captured.lagMs << " ms";

    const std::vector<float> raw = Hear(giver->player, [&] { v.BtPlay->click(); });
    const Match preview = matchEnvelopes(trimSilence(phrase.samples), raw);
    EXPECT_GT(preview.correlation, 0.9) << "the raw preview is the phrase; lag " << preview.lagMs << " ms";
    const double rawCentroid = spectralCentroid(raw);
    const double rawHigh = powerShareAbove(raw, 3000);
    const Match rawRepeat = strongestRepeat(raw, 480, 520);

    // Echo at slider 1 (pitch 1.3).
    v.BtNext->click();
    v.Toogle1->setIsOn(true);
    v.SliderPitch->setValue(1);
    Hear(giver->player, [&] { v.BtPlay2->click(); });
    ASSERT_EQ(giver->recorder.filterSelected(), 1);
    const std::vector<float> echoed = SendAndPlay();
    const Match repeat = strongestRepeat(echoed, 300, 800);
    EXPECT_NEAR(repeat.lagMs, 500, 25) << "strongest repeat at " << repeat.lagMs << " ms";
    EXPECT_GT(repeat.correlation, rawRepeat.correlation + 0.1)
        << "with echo " << repeat.correlation << ", without " << rawRepeat.correlation;
    const double shift = spectralCentroid(echoed) / rawCentroid;
    EXPECT_GT(shift, 1.12) << "centroid " << spectralCentroid(echoed) << " Hz against " << rawCentroid << " Hz";
    std::cout << "echo: strongest repeat at " << repeat.lagMs << " ms (" << repeat.correlation << ", raw "
              << rawRepeat.correlation << "); centroid " << spectralCentroid(echoed) << " Hz against " << rawCentroid
              << " Hz (x" << shift << ")\n";

    // The deep voice (pitch 0.8, low-pass, the breathing clip near the end), on a new recording.
    RecordPhrase();
    v.BtNext->click();
    v.Toogle4->setIsOn(true);
    Hear(giver->player, [&] { v.BtPlay2->click(); });
    ASSERT_EQ(giver->recorder.filterSelected(), 1000);
    const std::vector<float> deep = SendAndPlay();
    const double deepHigh = powerShareAbove(deep, 3000);
    EXPECT_LT(deepHigh, rawHigh / 4) << "power above 3 kHz: " << deepHigh << " against " << rawHigh;
    EXPECT_LT(spectralCentroid(deep), rawCentroid * 0.85);
    std::cout << "deep voice: power above 3 kHz " << deepHigh << " against " << rawHigh << "; centroid "
              << spectralCentroid(deep) << " Hz; raw preview against the phrase " << preview.correlation
              << ", recording against the phrase " << captured.correlation << "\n";
}

} // namespace
} // namespace quorrel::test
