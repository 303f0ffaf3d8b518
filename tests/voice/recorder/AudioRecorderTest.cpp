// The voice recorder and the playback of voice messages, driven through the recorder's view with a
// TestClock: real chat screens and backends against a real server, the real player on its audio
// thread with the real effect chain, the real codec on the worker pool. Only the hardware is
// stood in for: a microphone the test feeds and a speaker that plays when the test pulls.
#include "AudioStandIns.h"
#include "BackendFixture.h"
#include "common/Log.h"
#include "messaging/chat/ChatHandler.h"
#include "platform/clock/TestClock.h"
#include "presentation/MessageController.h"
#include "presentation/NoticeView.h"
#include "voice/codec/VoiceCodec.h"
#include "voice/playback/VoicePlayer.h"
#include "voice/recorder/AudioRecorderController.h"
#include "voice/recorder/AudioRecorderView.h"
#include "voice/recorder/RecordingImageAnimator.h"

#include <cmath>

namespace quorrel::test {
namespace {

using voice::testing::FakeMicrophone;
using voice::testing::ManualSpeaker;

// A 220 Hz tone whose loudness swings three times a second between 0.2 and 1.0 of `level`, so the
// clip is neither silent nor constant and a shifted or altered copy shows up when samples are
// compared. One second is 44100 samples: speech(2.0) gives 88200, none louder than 0.3 at the
// default level.
std::vector<float> speech(double seconds, float level = 0.3f)
{
    std::vector<float> out(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = level
            * float(std::sin(2 * 3.14159265358979 * 220.0 * double(i) / 44100)
                    * (0.6 + 0.4 * std::sin(2 * 3.14159265358979 * 3.0 * double(i) / 44100)));
    return out;
}

// A voice item that only notes what the playback did to it (the chat's rows are tested through
// the whole path below).
struct NotedItem final : voice::VoiceMessageItem {
    int activations = 0, deactivations = 0;
    // Starts at -1, outside the range of a real fill, so an item that never got any progress
    // differs from one at the very beginning.
    double progress = -1;
    QString base, filled;
    // Built from the object's address, so two items alive at the same time never share an
    // identity.
    [[nodiscard]] std::string identity() const override { return "noted:" + std::to_string(std::uintptr_t(this)); }
    void SetWaveform(const QString& b, const QString& f) override { base = b, filled = f; }
    void SetBaseFill(double) override {}
    void SetProgress(double amount) override { progress = amount; }
    void ActivateSoundWaveImage() override { ++activations; }
    void DeactivateSoundWaveImage() override { ++deactivations; }
    // True while the item was activated more often than deactivated; an item activated twice needs
    // two deactivations before it counts as hidden.
    [[nodiscard]] bool shown() const { return activations > deactivations; }
};

// One person's chat screen with its recorder, on one device.
struct Device {
    Device(FirebaseController& backend, clock::TestClock& clock, audio::AudioThread& thread)
        : notices(banner, clock), handler({chatView, backend, clock, notices}),
          player(
              thread,
              [this] {
                  auto made = std::make_unique<ManualSpeaker>();
                  speaker = made.get();
                  return made;
              },
              std::make_shared<const std::vector<float>>(std::vector<float>(44100, 0.2f))),
          recorder({view, handler, chatView, player, microphone, clock, notices}),
          animator(*view.ImageAnimator, recorder), thread(thread)
    {
        // The speaker is made by the factory on the audio thread. Waiting for an empty task there
        // lets the factory run first, so `speaker` is set before a test pulls from it.
        thread.runAndWait([] {});
    }

    // Lets the audio thread take up what the player queued.
    void settle()
    {
        thread.runAndWait([] {});
    }
    [[nodiscard]] bool shows(ui::Element* element) const { return element->visible(); }

    chat::ChatView chatView;
    presentation::NoticeView banner;
    Controllers::MessageController notices;
    ChatHandler handler;
    FakeMicrophone microphone;
    // Owned by the player; this is only a view of it. It must stay declared before `player`: the
    // factory writes it once the player is being built, and a later member's nullptr initializer
    // could wipe that pointer out.
    ManualSpeaker* speaker = nullptr;
    voice::VoicePlayer player;
    voice::AudioRecorderView view;
    // Declared after the view, the chat screen, the player and the microphone it is given, so it
    // is built last and destroyed before them.
    AudioRecorderController recorder;
    RecordingImageAnimator animator;
    audio::AudioThread& thread;
};

// Devices use the clock and the audio thread by reference, so `_devices` is declared last and goes
// first at the end of a test. A new member that devices depend on belongs above it.
class AudioRecorderTest : public BackendTest {
protected:
    void SetUpGroup()
    {
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        group = CreateGroup({ana, bea});
        // A copy of the chat as it was stored at this moment. Messages sent later do not appear in
        // it, so tests ask StoredChat again by its id to see them.
        groupChat = *StoredChat(group.Chats.front());
    }

    Device& Screen(FirebaseController& backend)
    {
        // Held through unique_ptr so that the reference returned stays valid when a second device
        // makes the vector grow.
        _devices.push_back(std::make_unique<Device>(backend, clock, thread));
        return *_devices.back();
    }
    Device& Alone()
    {
        // A backend on a temporary folder with nobody signed in and no group, enough for tests
        // that stay on one device. It is remembered in `_backend` so that a test can put a second
        // screen on it.
        _backend = &NewBackend(_folder.path().toStdString());
        return Screen(*_backend);
    }

    void Open(Device& device, int rows) { Open(device, groupChat, rows); }
    void Open(Device& device, const Chat& chat, int rows)
    {
        device.handler.InitListening(chat);
        // Time passes on the TestClock only when the test moves it, so a retry of the listening
        // would never come due without this step.
        clock.advance(ChatHandler::kRetrySeconds);
        // `rows` counts rows of the grid, not messages: below, a chat with one message has two
        // rows and the message is the one at index 1.
        ASSERT_TRUE(WaitFor([&] { return device.handler.Grid().count() == rows; }));
    }

    // Opens the recorder, records `seconds` of `sound`, stops.
    void Record(Device& device, double seconds, const std::vector<float>& sound)
    {
        // Opening the recorder, starting, feeding, letting time pass and stopping must come in
        // this order: audio fed before Start has no running capture to go into.
        device.chatView._btAudioRecorder->click();
        device.view.BtStart->click();
        // All the sound arrives at once, before the clock moves. The length kept therefore depends
        // on `seconds` and not on how much was fed.
        device.microphone.feed(sound);
        clock.advance(seconds);
        device.view.BtStop->click();
    }

    clock::TestClock clock;
    audio::AudioThread thread;
    Person* ana = nullptr;
    Person* bea = nullptr;
    Group group;
    Chat groupChat;
    QTemporaryDir _folder;
    FirebaseController* _backend = nullptr;
    std::vector<std::unique_ptr<Device>> _devices;
};

TEST_F(AudioRecorderTest, StoppingKeepsTheRecordedTimePlusOneAndAHalfSecondsWithinTheCapture)
{
    Device& device = Alone();
    const std::vector<float> sound = speech(10.0);
    // The length kept is (seconds + 1.5) × 44100, at most the ten seconds of the capture. 2.0
    // gives 3.5 × 44100 = 154350 and 0.0 gives 66150; 8.5 reaches exactly 441000, and 9.0 would
    // need 10.5 seconds and is cut to the same 441000.
    struct Case {
        double seconds;
        std::size_t kept;
    } cases[] = {{2.0, 154350}, {0.0, 66150}, {8.5, 441000}, {9.0, 441000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Record(device, c.seconds, sound);
        ASSERT_TRUE(device.recorder.currentAudioClip());
        EXPECT_EQ(device.recorder.currentAudioClip()->size(), c.kept);
        EXPECT_EQ((*device.recorder.currentAudioClip())[1000], sound[1000]) << "what the microphone gave";
        // Compares the pointers: after Stop the player holds the very clip the recorder keeps, not
        // an equal copy.
        EXPECT_EQ(device.player.clip(), device.recorder.currentAudioClip());
    }
    // The countdown, stepped by the animation's events, ends a recording at 0 with all 10 seconds.
    device.view.BtStart->click();
    device.microphone.feed(sound);
    for (int second = 9; second >= 1; --second) {
        // The clock and the event move together, because the number shown follows the events while
        // the length kept follows the clock.
        clock.advance(1.0);
        device.view.ImageAnimator->raiseEvent(voice::AudioRecorderView::CountdownEvent);
        ASSERT_EQ(device.view.TextCount->text(), QString::number(second));
    }
    // Nine events have passed and the count stands at 1, so the recording must still run; the
    // tenth event ends it.
    EXPECT_TRUE(device.recorder.recording());
    clock.advance(1.0);
    device.view.ImageAnimator->raiseEvent(voice::AudioRecorderView::CountdownEvent);
    EXPECT_FALSE(device.recorder.recording());
    EXPECT_EQ(device.recorder.currentAudioClip()->size(), 441000u);
    EXPECT_EQ(device.view.TextCount->text(), QStringLiteral("10"));
    EXPECT_EQ(device.view.ImageAnimator->lastTrigger(), QStringLiteral("stop"));
    device.view.ImageAnimator->raiseEvent(voice::AudioRecorderView::CountdownEvent);
    EXPECT_EQ(device.view.TextCount->text(), QStringLiteral("10")) << "a late event changes nothing";
}

TEST_F(AudioRecorderTest, PagesAndButtonsThroughARecording)
{
    Device& device = Alone();
    auto& v = device.view;
    // Made before the clicks, since only lines logged while a Capture exists can be found in it.
    // Tests that loop make a new one in each pass so that a line from an earlier case cannot
    // satisfy a later one.
    log::Capture log;
    device.chatView._btAudioRecorder->click();
    EXPECT_TRUE(v.PanelAudioRecorder->visible() && v.Panel1->visible() && !v.Panel2->visible());
    EXPECT_TRUE(v.BtStart->visible() && !v.BtStop->visible() && !v.BtPlay->visible() && !v.BtNext->visible());
    EXPECT_EQ(v.TextCount->text(), QStringLiteral("10"));

    v.BtStart->click();
    EXPECT_TRUE(log.has(log::Level::Debug, "Iniciando grabación.."));
    EXPECT_TRUE(log.has(log::Level::Debug, "Device:VirtualMic"));
    EXPECT_EQ(v.ImageAnimator->lastTrigger(), QStringLiteral("start"));
    EXPECT_TRUE(!v.BtStart->visible() && v.BtStop->visible() && !v.BtPlay->visible() && !v.BtNext->visible());
    device.microphone.feed(speech(2.0));
    clock.advance(1.0);
    v.BtStop->click();
    EXPECT_TRUE(log.has(log::Level::Debug, "Parando grabación.."));
    EXPECT_TRUE(v.BtStart->visible() && !v.BtStop->visible() && v.BtPlay->visible() && v.BtNext->visible());
    EXPECT_FALSE(v.SoundWaveImage->visible()) << "hidden until something plays";
    // The picture is painted on another thread and arrives some time after Stop, so it has to be
    // waited for, unlike the buttons, which have already changed when the click returns.
    EXPECT_TRUE(WaitFor([&] { return v.SoundWaveImage->picture().toString().startsWith("data:image/png;base64,"); }))
        << "painted on the worker pool";
    EXPECT_NE(v.SoundWaveImage->picture(), v.SoundWaveImageFilled->picture()) << "white and green";

    // Raw preview: every unit off, pitch 1, the recording as it is.
    v.BtPlay->click();
    EXPECT_TRUE(v.SoundWaveImage->visible());
    EXPECT_EQ(device.recorder.units(), voice::EffectUnits{});
    EXPECT_EQ(device.player.pitch(), 1.0f);
    // Without this the speaker could be pulled before the audio thread has taken up the new clip,
    // and would give silence.
    device.settle();
    std::vector<float> heard = device.speaker->play(0.5);
    // Exact equality, sample by sample, shows that neither an effect nor resampling touched the
    // preview. The clip is 1.0 + 1.5 = 2.5 seconds long, so it covers the half second heard.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), device.recorder.currentAudioClip()->begin()));

    v.BtNext->click();
    EXPECT_TRUE(!v.Panel1->visible() && v.Panel2->visible() && !v.BtFinish->visible());
    EXPECT_FALSE(v.SoundWaveImage->visible());
    v.BtPlay2->click();
    EXPECT_TRUE(v.BtFinish->visible()) << "Finish only after a play-with-effect";
    v.BtBackAudio->click(); // back on page 2: an empty page 1
    EXPECT_TRUE(v.Panel1->visible() && !v.Panel2->visible());
    // Going back from page 2 drops the recording: Play and Next are hidden again as on a recorder
    // just opened, and the filter number returns to 0.
    EXPECT_TRUE(v.BtStart->visible() && !v.BtPlay->visible() && !v.BtNext->visible());
    EXPECT_EQ(device.recorder.filterSelected(), 0);
    v.BtBackAudio->click(); // back on page 1: closed
    EXPECT_FALSE(v.PanelAudioRecorder->visible());
    EXPECT_FALSE(device.player.isPlaying());
}

TEST_F(AudioRecorderTest, AMicrophoneThatCannotBeUsedLeavesPageOneIdleWithANotice)
{
    Device& device = Alone();
    auto& v = device.view;
    // `breakIt` prepares the microphone before Start; `failLater` leaves it working and makes the
    // capture fail half a second in. All three ways must end in the same idle page.
    struct Case {
        const char* name;
        std::function<void(FakeMicrophone&)> breakIt;
        bool failLater;
    } cases[] = {
        {"no device", [](FakeMicrophone& m) { m.deviceNames.clear(); }, false},
        {"device refuses", [](FakeMicrophone& m) { m.refuseStart = true; }, false},
        {"capture fails later", [](FakeMicrophone&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMicrophone& microphone = device.microphone;
        // Undoes what the previous case broke, since all cases share one microphone.
        microphone.deviceNames = {QStringLiteral("VirtualMic")};
        microphone.refuseStart = false;
        c.breakIt(microphone);
        log::Capture log;
        device.chatView._btAudioRecorder->click();
        v.BtStart->click();
        if (c.failLater) {
            microphone.feed(speech(0.5));
            clock.advance(0.5);
            microphone.fail(QStringLiteral("the device stopped delivering audio"));
        }
        EXPECT_TRUE(log.has(log::Level::Error, "Error al iniciar la grabación de audio"));
        EXPECT_TRUE(device.banner.PanelMessage->visible());
        EXPECT_EQ(device.banner.TextMessage->text(), QStringLiteral("No se ha podido acceder al micrófono"));
        EXPECT_FALSE(device.recorder.recording());
        EXPECT_TRUE(v.BtStart->visible() && !v.BtStop->visible() && !v.BtPlay->visible() && !v.BtNext->visible());
        EXPECT_EQ(v.TextCount->text(), QStringLiteral("10"));
        // In the last case half a second of audio had already arrived, and even that is dropped
        // rather than offered as a short recording.
        EXPECT_FALSE(device.recorder.currentAudioClip()) << "nothing to play or send";
        // Lets the banner go, so that the next case has to raise its own notice.
        clock.advance(2);
    }
}

TEST_F(AudioRecorderTest, ToggleInterplayEffectNumbersAndPitch)
{
    Device& device = Alone();
    auto& v = device.view;
    Record(device, 1.0, speech(2.0));
    v.BtNext->click();

    v.Toogle1->setIsOn(true);
    v.Toogle4->setIsOn(true); // the deep voice switches the others off and the slider with them
    EXPECT_FALSE(v.Toogle1->isOn() || v.Toogle2->isOn() || v.Toogle3->isOn());
    EXPECT_FALSE(v.SliderPitch->interactable());
    v.BtPlay2->click();
    // The deep voice has a number of its own, 1000, and a fixed pitch of 0.8 that does not come
    // from the slider. Its echo is also different: 15 where the echo toggle gives 500.
    EXPECT_EQ(device.recorder.filterSelected(), 1000);
    EXPECT_FLOAT_EQ(device.recorder.pitch(), 0.8f);
    EXPECT_TRUE(device.recorder.units().lowPass && device.recorder.units().secondSource);
    EXPECT_EQ(device.recorder.units().echo, (voice::EchoUnit{true, 15.0f, 0.6f}));
    v.Toogle1->setIsOn(true); // echo switches the deep voice off
    EXPECT_FALSE(v.Toogle4->isOn());
    EXPECT_TRUE(v.SliderPitch->interactable());
    // Checked without another press of Play: the units follow the toggles at once, while the
    // filter number and the pitch are read after BtPlay2.
    EXPECT_FALSE(device.recorder.units().lowPass || device.recorder.units().secondSource);

    // The number adds 1 for echo, 10 for reverb and 100 for the zone, so echo with zone is 101 and
    // all three are 111. The slider's whole steps 0 to 3 give the pitches 0.7, 1.3, 1.7 and 2.2;
    // the last case, 1.5, lies between two steps and gives 0.
    struct Case {
        bool echo, reverb, zone;
        double slider;
        std::int32_t number;
        float pitch;
    } cases[] = {
        {false, false, false, 0, 0, 0.7f}, {true, false, false, 1, 1, 1.3f},   {false, true, false, 2, 10, 1.7f},
        {true, true, false, 3, 11, 2.2f},  {false, false, true, 0, 100, 0.7f}, {true, false, true, 1, 101, 1.3f},
        {false, true, true, 2, 110, 1.7f}, {true, true, true, 3, 111, 2.2f},   {true, false, false, 1.5, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The toggles keep their state from the previous case, so each case sets all three,
        // including those that should be off.
        v.Toogle1->setIsOn(c.echo);
        v.Toogle2->setIsOn(c.reverb);
        v.Toogle3->setIsOn(c.zone);
        v.SliderPitch->setValue(c.slider);
        log::Capture log;
        v.BtPlay2->click();
        EXPECT_EQ(device.recorder.filterSelected(), c.number);
        EXPECT_FLOAT_EQ(device.recorder.pitch(), c.pitch);
        EXPECT_TRUE(log.has(log::Level::Debug, "Filters:" + std::to_string(c.number)));
        const voice::EffectUnits& units = device.recorder.units();
        EXPECT_EQ(units.echo.enabled, c.echo);
        // The other echo values are compared only when echo is on; for a disabled echo just the
        // flag counts.
        if (c.echo) {
            EXPECT_EQ(units.echo, (voice::EchoUnit{true, 500.0f, 0.6f}));
        }
        EXPECT_EQ(units.reverb, c.reverb);
        EXPECT_EQ(units.reverbZone, c.zone);
        EXPECT_EQ(device.player.units(), units) << "the player runs what the recorder set";
    }
}

TEST_F(AudioRecorderTest, DeepVoiceSecondSourceStartsTwoAndAHalfSecondsBeforeTheEnd)
{
    Device& device = Alone();
    // The start is the clip's length minus 2.5 seconds, never below zero: 6.0 gives 3.5, and 2.0
    // would give -0.5 and starts at 0. The unstretched length counts, although at pitch 0.8 six
    // seconds take 7.5 to play.
    for (auto [seconds, startsAt] : {std::pair{6.0, 3.5}, std::pair{2.0, 0.0}}) {
        SCOPED_TRACE(seconds);
        auto item = std::make_shared<NotedItem>();
        device.recorder.PlayAudioMessage(speech(seconds), 0.8f, 1000, item);
        device.settle();
        EXPECT_FALSE(device.player.secondSourcePlaying());
        if (startsAt > 0) {
            // Checks both sides of the moment: still silent at 3.49 seconds, playing at 3.50.
            clock.advance(startsAt - 0.01);
            device.settle();
            EXPECT_FALSE(device.player.secondSourcePlaying());
            clock.advance(0.01);
        } else {
            // Even with nothing to wait for, the second source does not start inside
            // PlayAudioMessage but when the frame ends, which is why the check above expects it
            // silent for both lengths.
            clock.endFrame();
        }
        device.settle();
        EXPECT_TRUE(device.player.secondSourcePlaying());
        // Runs past the clip's nominal length so that timers of this pass are over before the next
        // one starts.
        clock.advance(seconds);
    }
    // A plain message after a deep-voice one: no low-pass, no second source.
    device.recorder.PlayAudioMessage(speech(3.0), 1.0f, 0, std::make_shared<NotedItem>());
    // The effects are set anew for each message, so number 0 must clear what 1000 switched on.
    EXPECT_FALSE(device.player.units().lowPass || device.player.units().secondSource);
}

TEST_F(AudioRecorderTest, ProgressFillFollowsTheLatestPlaybackAndEachWaveformHidesOnItsOwnTimer)
{
    Device& device = Alone();
    log::Capture log;
    auto first = std::make_shared<NotedItem>();
    auto second = std::make_shared<NotedItem>();
    device.recorder.PlayAudioMessage(speech(4.0), 2.2f, 101, first);
    EXPECT_TRUE(log.has(log::Level::Debug, "PlayAudioMessage: samples:176400 - Pitch:2.2 - Filters:101"));
    EXPECT_TRUE(first->shown());
    EXPECT_TRUE(WaitFor([&] { return first->base.startsWith("data:image/png;base64,"); }));
    device.settle();
    device.speaker->play(0.5); // 1.1 s of the clip at pitch 2.2
    clock.advance(0.02);
    // Half a second at pitch 2.2 covers 1.1 of the 4 seconds, a fill of 0.275. The tolerance
    // exceeds one block of the speaker: 1024 frames at this pitch are about 0.013 of the clip.
    EXPECT_NEAR(first->progress, 1.1 / 4.0, 0.03);

    device.recorder.PlayAudioMessage(speech(2.0), 1.0f, 0, second);
    device.settle();
    device.speaker->play(0.5);
    clock.advance(0.02);
    EXPECT_NEAR(second->progress, 0.25, 0.03) << "the fill moved to the second item";
    EXPECT_NEAR(first->progress, 1.1 / 4.0, 0.03) << "the first item's fill stays where it was";
    // Together with the half second already played this is 2.5 seconds, more than the two-second
    // clip holds.
    device.speaker->play(2.0);
    EXPECT_FALSE(device.player.isPlaying()) << "the second clip has ended";
    // The clock stands at 0.04 and moves to 2.00. The second item began at 0.02, so its two
    // seconds end at 2.02; the next step goes to 2.04 and hides it. The first began at 0 and stays
    // until 4.00, passed by the last step to 4.04.
    clock.advance(2.0 - 0.04);
    EXPECT_TRUE(second->shown()) << "shown for its nominal length";
    EXPECT_TRUE(first->shown()) << "4 s nominal, though at pitch 2.2 it would have ended after 1.8 s";
    clock.advance(0.04);
    EXPECT_FALSE(second->shown());
    EXPECT_TRUE(first->shown());
    clock.advance(2.0);
    EXPECT_FALSE(first->shown()) << "hidden by its own timer";
}

TEST_F(AudioRecorderTest, DisguisedVoiceMessageTravelsFromTheGiverAndPlaysOnTheReceiversSide)
{
    SetUpGroup();
    Device& anaScreen = Screen(*ana->backend);
    Device& beaScreen = Screen(*bea->backend);
    Open(anaScreen, 0);
    Open(beaScreen, 0);
    const std::vector<float> sound = speech(3.0);
    log::Capture log;

    // Keeps 1.5 + 1.5 = 3.0 seconds, which is the whole of `sound` and the 132300 samples expected
    // at the other end.
    Record(anaScreen, 1.5, sound);
    auto& v = anaScreen.view;
    v.BtNext->click();
    v.Toogle1->setIsOn(true);
    v.Toogle3->setIsOn(true);
    v.SliderPitch->setValue(1);
    // Playing with effects is required before sending: it makes Finish appear and fixes the number
    // 101 (echo 1, zone 100) and the pitch 1.3 of slider step 1.
    v.BtPlay2->click();
    v.BtFinish->click();
    EXPECT_FALSE(v.PanelAudioRecorder->visible()) << "the panel closes at once; the encoding runs on";
    ASSERT_TRUE(WaitFor([&] { return beaScreen.handler.Grid().count() == 2; }));
    // 264600 is twice the 132300 samples of the clip.
    EXPECT_TRUE(log.has(log::Level::Debug, "TMP STRING SIZE:264600"));
    EXPECT_TRUE(log.contains("TMP ZIPSTRING SIZE:"));

    const std::string id = StoredChat(groupChat.IdChat)->Messages.back();
    // Read through Bea's backend, so the type, filter and pitch checked below are what the
    // receiver got, not what Ana's side meant to send.
    const Message stored = *bea->backend->Cache().GetMessage(id);
    EXPECT_EQ(stored.type, "audio");
    EXPECT_EQ(stored.audioFilter, 101);
    EXPECT_FLOAT_EQ(stored.audioPitch, 1.3f);
    const std::vector<float> sent = voice::DecodeVoice(stored.GetContent());
    ASSERT_EQ(sent.size(), 132300u);
    EXPECT_EQ(sent[500], sound[500]) << "the plain recording, no effect applied";

    beaScreen.chatView.clickPlayAudio(QString::fromStdString(id));
    ASSERT_TRUE(WaitFor([&] { return beaScreen.player.isPlaying(); }));
    EXPECT_TRUE(log.has(log::Level::Debug, "PlayAudioMessage: samples:132300 - Pitch:1.3 - Filters:101"));
    voice::EffectUnits expected;
    expected.echo = {true, 500.0f, 0.6f};
    expected.reverbZone = true;
    EXPECT_EQ(beaScreen.player.units(), expected);
    const MessageUI* row = beaScreen.handler.Grid().FindMessage(id);
    EXPECT_TRUE(row->SoundWaveImage && !row->BtPlayAudio);
    EXPECT_TRUE(WaitFor(
        [&] { return beaScreen.handler.Grid().FindMessage(id)->waveform.startsWith("data:image/png;base64,"); }));
    // The row is looked up again after waiting instead of relying on a pointer taken before the
    // grid was updated.
    row = beaScreen.handler.Grid().FindMessage(id);
    beaScreen.settle();
    beaScreen.speaker->play(1.0);
    clock.advance(0.02);
    // One second heard at pitch 1.3 is 1.3 of the 3 seconds, a fill of about 0.43.
    EXPECT_NEAR(beaScreen.handler.Grid().FindMessage(id)->SoundWaveImageFilled, 1.3 / 3.0, 0.03);
    // Passes the nominal three seconds, after which the waveform gives way to the play button
    // again.
    clock.advance(3.0);
    row = beaScreen.handler.Grid().FindMessage(id);
    EXPECT_TRUE(!row->SoundWaveImage && row->BtPlayAudio);

    // The same row with a content that does not decode: a notice, and the row stays as it is.
    const QString waveform = row->waveform;
    beaScreen.handler.PlayAudio(id, "eNpLTEoGAAJNASc=", 1.3f, 101);
    ASSERT_TRUE(WaitFor([&] { return beaScreen.banner.PanelMessage->visible(); }));
    EXPECT_EQ(beaScreen.banner.TextMessage->text(), QStringLiteral("No se puede reproducir este mensaje de voz"));
    row = beaScreen.handler.Grid().FindMessage(id);
    EXPECT_TRUE(!row->SoundWaveImage && row->BtPlayAudio);
    EXPECT_EQ(row->waveform, waveform);
}

// The giver finishes a voice message in one chat, goes back and opens the group chat before the
// encoding ends: the message goes into the chat it was finished in, never into the group chat.
TEST_F(AudioRecorderTest, AVoiceMessageGoesIntoTheChatItWasFinishedIn)
{
    SetUpGroup();
    // The first chat of a second group with the same two people, so only the chat's id tells the
    // two destinations apart.
    const Chat personal = *StoredChat(CreateGroup({ana, bea}, "Trabajo").Chats.front());
    Device& screen = Screen(*ana->backend);
    Open(screen, personal, 0);
    Record(screen, 1.0, speech(2.0));
    screen.view.BtNext->click();
    screen.view.BtPlay2->click();
    screen.view.BtFinish->click();
    // Called directly instead of through Open, and with no WaitFor since Finish: a wait here could
    // let the encoded message arrive before the chat changes.
    screen.handler.InitListening(groupChat); // the encoding has not come back yet
    clock.advance(ChatHandler::kRetrySeconds);
    const auto listed = [&](const Chat& chat) { return StoredChat(chat.IdChat)->Messages.size(); };
    // Waits for a message in either chat, so one that went to the wrong place fails the two checks
    // below instead of running into the time limit.
    ASSERT_TRUE(WaitFor([&] { return listed(personal) + listed(groupChat) > 0; }));
    EXPECT_EQ(listed(personal), 1u);
    EXPECT_EQ(listed(groupChat), 0u);
    EXPECT_EQ(screen.handler.CurrentChat()->IdChat, groupChat.IdChat);
    EXPECT_EQ(screen.handler.Grid().count(), 0);
}

// A voice message that does not get through: the Error notice, and the recording is kept. Still in
// its chat, the recorder comes back on page 2 and Finish sends it again; from another chat, the
// microphone button of its chat offers it.
TEST_F(AudioRecorderTest, AVoiceMessageThatCannotBeSentIsKeptToSendAgain)
{
    SetUpGroup();
    const Chat other = *StoredChat(CreateGroup({ana, bea}, "Trabajo").Chats.front());
    Device& screen = Screen(*ana->backend);
    auto& v = screen.view;
    Open(screen, 0);
    Record(screen, 1.0, speech(2.0));
    v.BtNext->click();
    v.Toogle1->setIsOn(true);
    v.BtPlay2->click();
    // Holding the shared clip lets the test check later that the same recording is offered again,
    // not a new or copied one.
    const voice::SharedSamples recorded = screen.recorder.currentAudioClip();
    const std::string chatPath = "chats/" + groupChat.IdChat;
    // The chat's stored form is saved before it is removed, so that it can be put back unchanged
    // for the attempt that succeeds.
    const nlohmann::json stored = *Stored(chatPath);
    // Serves both ways back to the recording: the panel that returns by itself and the one opened
    // with the microphone button. It reads the notice's text and not whether the banner is
    // showing, since in the second case the notice came earlier.
    const auto failedAndOffered = [&] {
        EXPECT_EQ(screen.banner.TextMessage->text(), QStringLiteral("No se ha podido enviar el mensaje de voz"));
        EXPECT_TRUE(v.PanelAudioRecorder->visible() && !v.Panel1->visible() && v.Panel2->visible());
        EXPECT_TRUE(v.BtFinish->visible());
        EXPECT_EQ(screen.recorder.currentAudioClip(), recorded);
        EXPECT_EQ(screen.recorder.filterSelected(), 1);
        clock.advance(2); // the banner goes
    };

    Write(chatPath, nullptr); // gone for a while: nothing can be stored for it
    v.BtFinish->click();
    EXPECT_FALSE(v.PanelAudioRecorder->visible());
    ASSERT_TRUE(WaitFor([&] { return screen.banner.PanelMessage->visible(); }));
    failedAndOffered();

    v.BtFinish->click();
    Open(screen, other, 0); // the person has moved on when it fails again
    ASSERT_TRUE(WaitFor([&] { return screen.banner.PanelMessage->visible(); }));
    EXPECT_FALSE(v.PanelAudioRecorder->visible()) << "not offered in another chat";
    screen.chatView._btAudioRecorder->click();
    EXPECT_TRUE(v.Panel1->visible() && !v.BtPlay->visible()) << "another chat's recorder starts empty";
    // Opening and closing the empty recorder in the other chat must not discard the recording kept
    // for the first.
    v.BtBackAudio->click();
    Write(chatPath, stored);
    Open(screen, 0);
    screen.chatView._btAudioRecorder->click();
    failedAndOffered();

    v.BtFinish->click();
    // Shown at once as sending; stored once it is marked sent.
    ASSERT_TRUE(WaitFor([&] {
        return screen.handler.Grid().count() == 2
            && !screen.handler.Grid().index(1).data(chat::MessageListModel::SendingRole).toBool();
    })) << "shown in its chat";
    // Exactly one message: the two failed attempts left nothing behind.
    ASSERT_EQ(StoredChat(groupChat.IdChat)->Messages.size(), 1u);
    const Message sent = *ana->backend->Cache().GetMessage(StoredChat(groupChat.IdChat)->Messages.front());
    const std::vector<float> samples = voice::DecodeVoice(sent.GetContent());
    EXPECT_EQ(samples.size(), recorded->size());
    EXPECT_EQ(samples[500], (*recorded)[500]) << "the recording kept";
    EXPECT_EQ(sent.audioFilter, 1);
    EXPECT_TRUE(StoredChat(other.IdChat)->Messages.empty());
}

// Two voice messages tapped one after the other: the first takes far longer to decode, and when it
// is done the second, tapped last, keeps playing.
TEST_F(AudioRecorderTest, OnlyTheVoiceMessageTappedLastPlays)
{
    Device& device = Alone();
    log::Capture log;
    device.handler.PlayAudio("long", voice::EncodeVoice(speech(10.0)).content, 1.0f, 0);
    device.handler.PlayAudio("short", voice::EncodeVoice(speech(0.5)).content, 1.0f, 0);
    // Ends when the long message is settled either way, dropped or played. Waiting only for the
    // drop would turn a wrong playback into a time-out instead of the clear failure at the end.
    ASSERT_TRUE(WaitFor([&] {
        return log.has(log::Level::Debug, "Voice message long decoded after a later tap: not played")
            || log.contains("PlayAudioMessage: samples:441000");
    }));
    ASSERT_TRUE(WaitFor([&] { return device.player.clip() != nullptr; }));
    // Half a second is 22050 samples; the ten-second message would have 441000.
    EXPECT_EQ(device.player.clip()->size(), 22050u) << "the message tapped last";
    EXPECT_FALSE(log.contains("PlayAudioMessage: samples:441000"));
}

TEST_F(AudioRecorderTest, ContentThatDoesNotDecodeShowsANoticeAndLeavesTheRowAsItWas)
{
    Device& device = Alone();
    for (const std::string content : {"not base64 at all!", "AAAA", "eNpLTEoGAAJNASc="}) {
        SCOPED_TRACE(content);
        log::Capture log;
        device.handler.PlayAudio("some-id", content, 1.3f, 1);
        ASSERT_TRUE(WaitFor([&] { return device.banner.PanelMessage->visible(); }));
        EXPECT_EQ(device.banner.TextMessage->text(), QStringLiteral("No se puede reproducir este mensaje de voz"));
        EXPECT_FALSE(device.player.isPlaying());
        // Nothing was logged as played, so the content was refused before playback began and not
        // stopped afterwards.
        EXPECT_FALSE(log.contains("PlayAudioMessage:"));
        clock.advance(2);
    }
}

// Destroyed in the middle of a recording, of a deep-voice playback and of its waveform timer:
// nothing resumes into it and no routine of it is left waiting on the clock.
TEST_F(AudioRecorderTest, DestroyedInTheMiddleNothingResumesIntoIt)
{
    log::Capture logs;
    Device& recording = Alone();
    // A second screen on the backend made by Alone, which must therefore have been called first.
    // Two screens are needed to have a recording and a playback under way together.
    Device& playing = Screen(*_backend);
    recording.chatView._btAudioRecorder->click();
    recording.view.BtStart->click();
    recording.microphone.feed(speech(3.0));
    clock.advance(1);
    playing.recorder.PlayAudioMessage(speech(6.0), 0.8f, 1000, std::make_shared<NotedItem>());
    playing.settle();
    clock.advance(0.5);
    // At this moment the capture has run 1.5 of its ten seconds, the second source is due in 3.0
    // seconds and the waveform is to hide in 5.5.
    _devices.clear();
    // Ten seconds carry the clock past all of these moments, so a routine still waiting would
    // resume now, into objects that are gone.
    clock.advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pending(), 0u);
    for (const auto& line : logs.lines())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

} // namespace
} // namespace quorrel::test
