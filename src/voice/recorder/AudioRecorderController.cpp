/*
 * Drives the voice message panel: it records from the microphone, previews the clip plain or with
 * effects, sends it, and plays received messages through the same player. Page 1 turns a capture
 * into `_currentAudioClip`; page 2 turns the toggles and the slider into an effect number and a
 * pitch, which are sent beside the encoded clip. Encoding, decoding and waveform painting run on
 * worker threads and return through `_jobs`. `_plays` discards a decode overtaken by a later play,
 * and one tick loop updates the progress while something records or plays.
 */
#include "voice/recorder/AudioRecorderController.h"

#include "common/Log.h"
#include "messaging/chat/ChatHandler.h"
#include "messaging/chat/ChatView.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "voice/codec/VoiceJobs.h"
#include "voice/playback/VoicePlayer.h"
#include "voice/recorder/AudioRecorderView.h"
#include "voice/recorder/RecordingRules.h"
#include "voice/waveform/Waveform.h"

#include <QPointer>
#include <QThreadPool>

#include <charconv>

using quorrel::ui::wording;

using namespace quorrel::voice;
using MessageType = Controllers::MessageController::MessageType;

namespace {

// Shortest text that reads back as the same float ("1.3", "0.8"), as the log lines show numbers.
std::string number(float value)
{
    // The shortest form of a float is far below 32 characters, so "?" is only a fallback.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

const QColor White = QColor::fromRgbF(1, 1, 1, 1);
const QColor Green = QColor::fromRgbF(0, 1, 0, 1);

} // namespace

// The view's elements are bound to references once, here, so they must all exist by now and stay
// alive as long as the controller.
AudioRecorderController::AudioRecorderController(Companions companions)
    : _view(companions.view), _chatHandler(companions.chatHandler), _audioSource(companions.player),
      _microphone(companions.microphone), _clock(companions.clock), _messageController(companions.messageController),
      _panelAudioRecorder(*_view.PanelAudioRecorder), _btBackAudio(*_view.BtBackAudio), _panel1(*_view.Panel1),
      _imageAnimator(*_view.ImageAnimator), _btStart(*_view.BtStart), _btStop(*_view.BtStop), _btPlay(*_view.BtPlay),
      _textCount(*_view.TextCount), _btNext(*_view.BtNext), _soundWaveImage(*_view.SoundWaveImage),
      _soundWaveImageFilled(*_view.SoundWaveImageFilled), _panel2(*_view.Panel2), _btFinish(*_view.BtFinish),
      _toogle1(*_view.Toogle1), _toogle2(*_view.Toogle2), _toogle3(*_view.Toogle3), _toogle4(*_view.Toogle4),
      _btPlay2(*_view.BtPlay2), _sliderPitch(*_view.SliderPitch)
{
    // The player's units start disabled, and so does the second source.
    SetUnits({});
    _btStart.addListener(_lifetime, [this] { StartListening(); });
    _btStop.addListener(_lifetime, [this] { StopListening(); });
    _btPlay.addListener(_lifetime, [this] { PlayRecording(); });
    _btNext.addListener(_lifetime, [this] { GoToFiltersPanel(); });
    _btFinish.addListener(_lifetime, [this] { SendAudioMessage(); });
    _btPlay2.addListener(_lifetime, [this] { PlayWithEffect(); });
    // These three toggles can be combined with each other but not with the fourth, so they share
    // the handler that switches the fourth off.
    for (quorrel::ui::Toggle* toggle : {&_toogle1, &_toogle2, &_toogle3})
        toggle->addListener(_lifetime, [this](bool value) { SetConfiguracionNormal(value); });
    _toogle4.addListener(_lifetime, [this](bool) { SetConfiguracionDarthVader(); });
    BindBack(&AudioRecorderController::BackToMenu);

    companions.chatView._btAudioRecorder->addListener(_lifetime, [this] { Open(); });
    // The chat handler keeps this function, so it checks the guard before touching the controller,
    // besides being cleared in the destructor.
    _chatHandler.PlayAudio = [this, guard = _lifetime.guard()](const std::string& id, const std::string& content,
                                                               float pitch, std::int32_t filter) {
        if (guard.alive())
            PlayAudioContent(id, content, pitch, filter);
    };

    _soundWaveImage.setVisible(false);
    _recording = false;
    // Echo of the first toggle: 500 ms delay, decay 0.6. The deep voice has its own pair.
    _echoDecay = EchoDecay;
    _echoDelay = EchoDelayMs;
}

AudioRecorderController::~AudioRecorderController()
{
    // Ended before anything else, so that callbacks holding a guard stop reaching a controller
    // that is being taken down.
    _lifetime.end();
    _chatHandler.PlayAudio = nullptr;
    // `value(0)` copes with an empty device list, where `first()` must not be called.
    if (_recording)
        _microphone.end(_microphone.devices().value(0));
}

// The back button has one action at a time: closing the panel on page 1, returning to page 1 from
// page 2. Without removing the old listener first, one press would run both.
void AudioRecorderController::BindBack(void (AudioRecorderController::*action)())
{
    _btBackAudio.removeAllListeners();
    _btBackAudio.addListener(_lifetime, [this, action] { (this->*action)(); });
}

// Change the units only through here. The handlers start from the copy in `_units`, so a change
// made to the player alone would be undone by the next one.
void AudioRecorderController::SetUnits(const EffectUnits& units)
{
    _units = units;
    _audioSource.setUnits(units);
}

void AudioRecorderController::StopPlayerIfPlaying()
{
    if (_audioSource.isPlaying())
        _audioSource.stop();
}

// A message that could not be sent is offered only in its own chat. Opening the recorder elsewhere
// leaves `_unsent` kept, as Initialize does not clear it.
void AudioRecorderController::Open()
{
    const std::optional<Chat>& chat = _chatHandler.SendingChat();
    if (_unsent && chat && chat->IdChat == _unsent->idChat)
        OfferUnsent();
    else
        Initialize();
}

// Shows page 1 ready for a new recording; it is also the back action of page 2. The effect number
// and the pitch go back to 0 until PlayWithEffect sets them.
void AudioRecorderController::Initialize()
{
    StopPlayerIfPlaying();
    _panel1.setVisible(true);
    _panel2.setVisible(false);
    _panelAudioRecorder.setVisible(true);
    BindBack(&AudioRecorderController::BackToMenu);
    ShowIdlePage();
    _filterSelected = 0;
    _pitch = 0;
    InitializeCountdown();
    _soundWaveImage.setVisible(false);
}

void AudioRecorderController::ShowIdlePage()
{
    _btStart.setVisible(true);
    _btStop.setVisible(false);
    _btPlay.setVisible(false);
    _btNext.setVisible(false);
}

void AudioRecorderController::BackToMenu()
{
    // A capture in progress is not ended: it stops by itself when its 10 seconds are full.
    StopPlayerIfPlaying();
    _panelAudioRecorder.setVisible(false);
}

// Runs at the start and at the end of a recording, so the idle page shows the full count again.
void AudioRecorderController::InitializeCountdown()
{
    _recordingCounter = CountdownStart;
    _textCount.setText(QString::number(_recordingCounter));
}

void AudioRecorderController::StartListening()
{
    quorrel::log::debug("Iniciando grabación..");
    // A new recording replaces one whose send failed.
    _unsent.reset();
    _imageAnimator.setTrigger(QStringLiteral("start"));
    _btStart.setVisible(false);
    _btStop.setVisible(true);
    _btPlay.setVisible(false);
    _btNext.setVisible(false);
    InitializeCountdown();
    _soundWaveImage.setVisible(false);

    const QStringList devices = _microphone.devices();
    for (const QString& device : devices)
        quorrel::log::debug("Device:" + device.toStdString());
    // Dropped before the attempt, so that below an empty `_capture` means that no device was found
    // or that the start failed.
    _capture.reset();
    if (!devices.isEmpty()) {
        // A failure counts only while recording: after the stop the samples have already been
        // taken.
        _capture = _microphone.start(devices.first(), CaptureSeconds, CaptureRate,
                                     [this, guard = _lifetime.guard()](const QString& reason) {
                                         if (guard.alive() && _recording)
                                             CaptureFailed(reason);
                                     });
        if (_capture) {
            // The tick loop goes on only while something records or plays, so this is set before
            // the loop is started.
            _recording = true;
            _recordedTime = 0;
            _recordingStarted = _clock.elapsed();
            EnsureTicking();
        }
    }
    if (!_capture) {
        quorrel::log::error("Error al iniciar la grabación de audio");
        // With no capture, StopListening takes its error branch, which tells the person and brings
        // the idle page back.
        StopListening();
    }
}

// Dropping the capture first is what sends StopListening into its error branch, since `_recording`
// is still true here. What was recorded up to the failure is not kept.
void AudioRecorderController::CaptureFailed(const QString& reason)
{
    quorrel::log::error("Error al iniciar la grabación de audio");
    quorrel::log::debug("Capture failed: " + reason.toStdString());
    _capture.reset();
    StopListening();
}

// Ends a recording, whether by the stop button, by the countdown reaching 0 or by a failure. It
// either keeps a new clip and shows the play and next buttons, or reports the error and returns to
// the idle page; an earlier `_currentAudioClip` survives the error.
void AudioRecorderController::StopListening()
{
    quorrel::log::debug("Parando grabación..");
    const QStringList devices = _microphone.devices();
    if (!devices.isEmpty())
        _microphone.end(devices.first());
    // Remembered before the flag is cleared, because the check below needs the old value.
    const bool wasRecording = _recording;
    _recording = false;
    _imageAnimator.setTrigger(QStringLiteral("stop"));
    InitializeCountdown();

    if (!_capture || !wasRecording) {
        // No device, a capture that did not start or that failed: nothing recorded to keep.
        _capture.reset();
        _messageController.PublishMessage(wording("AudioRecorderController", "No se ha podido acceder al micrófono"),
                                          MessageType::Error);
        ShowIdlePage();
        return;
    }

    // Measured again at the stop, since the value of the last tick may lag behind by up to one
    // tick.
    _recordedTime = static_cast<float>(_clock.elapsed() - _recordingStarted);
    const auto captureSamples = static_cast<std::int32_t>(_capture->capacity());
    const std::int32_t kept = KeptSampleCount(_recordedTime, captureSamples);
    // The samples must be taken before the capture is released. The clip is shared and constant,
    // so the player, the painter and a message on its way can hold it while a new recording
    // replaces the pointer.
    _currentAudioClip = std::make_shared<const std::vector<float>>(_capture->samples(std::size_t(kept)));
    _capture.reset();
    // The player needs the clip before FillSoundWave, which paints whatever clip the player holds.
    _audioSource.setClip(_currentAudioClip);

    _btStart.setVisible(true);
    _btStop.setVisible(false);
    _btPlay.setVisible(true);
    _btNext.setVisible(true);
    FillSoundWave(std::make_shared<ImageWaveform>(_soundWaveImage, _soundWaveImageFilled));
}

// At a count of 1 the next event brings it to 0 and stops the recording, and StopListening puts
// the start value back on the screen.
void AudioRecorderController::DecrementCounter()
{
    // The animation may deliver one more event in the frame it is stopped in.
    if (!_recording)
        return;
    --_recordingCounter;
    _textCount.setText(QString::number(_recordingCounter));
    if (_recordingCounter <= 0)
        StopListening();
}

// The preview without effects: units off and pitch 1, whatever the toggles say or an earlier
// playback left switched on.
void AudioRecorderController::PlayRecording()
{
    _plays.endAll(); // a voice message still decoding does not cut in
    _soundWaveImage.setVisible(true);
    SetUnits({});
    _audioSource.setPitch(1.0f);
    StopPlayerIfPlaying();
    _audioSource.play();
    EnsureTicking();
}

// Finish stays hidden until PlayWithEffect has run, because only a preview chooses the effect
// number and the pitch that are sent.
void AudioRecorderController::GoToFiltersPanel()
{
    _panel1.setVisible(false);
    _panel2.setVisible(true);
    BindBack(&AudioRecorderController::Initialize);
    _btFinish.setVisible(false);
    _soundWaveImage.setVisible(false);
}

void AudioRecorderController::SendAudioMessage()
{
    // The chat is the one the recording was finished in, whatever is open when the encoding ends:
    // a giver's voice must never land in the group chat under their name.
    const std::optional<Chat>& chat = _chatHandler.SendingChat();
    // Returning here leaves an earlier unsent message untouched.
    if (!chat) {
        quorrel::log::error("Voice message not sent: no chat open");
        PublishNotSent();
        return;
    }
    _unsent.reset();
    // A snapshot of all that the message needs: a recording or preview made while the encoding
    // runs changes neither what is sent nor what NotSent keeps.
    Unsent message{chat->IdChat, _currentAudioClip, _filterSelected, _pitch};
    // The encoder takes a vector of its own, so the shared clip is copied; without a clip an empty
    // recording is encoded.
    std::vector<float> samples = _currentAudioClip ? *_currentAudioClip : std::vector<float>{};
    // The result is dropped once `_jobs` is gone, so this lambda uses `this` without a guard. The
    // failure callback given to the chat handler is not tied to `_jobs` and has to check one.
    EncodeVoiceAsync(std::move(samples), &_jobs,
                     [this, chat = *chat, message](std::optional<EncodedVoice> encoded, QString error) {
                         if (!encoded) {
                             quorrel::log::error("Voice message not encoded: " + error.toStdString());
                             NotSent(message);
                             return;
                         }
                         quorrel::log::debug("TMP STRING SIZE:" + std::to_string(encoded->intermediateUnits));
                         quorrel::log::debug("TMP ZIPSTRING SIZE:" + std::to_string(encoded->content.size()));
                         _chatHandler.SendAudioMessage(chat, encoded->content, message.filter, message.pitch,
                                                       [this, message, guard = _lifetime.guard()] {
                                                           if (guard.alive())
                                                               NotSent(message);
                                                       });
                     });
    // The panel closes without waiting for the encoding. If it is visible when NotSent runs, the
    // person has opened it again.
    _panelAudioRecorder.setVisible(false);
    StopPlayerIfPlaying();
}

void AudioRecorderController::PublishNotSent()
{
    _messageController.PublishMessage(wording("AudioRecorderController", "No se ha podido enviar el mensaje de voz"),
                                      MessageType::Error);
}

// Only one failed message is kept: a later failure replaces it.
void AudioRecorderController::NotSent(Unsent message)
{
    PublishNotSent();
    _unsent = std::move(message);
    // Offered at once when the person is still in its chat and not using the recorder for
    // another one; otherwise the microphone button of that chat offers it.
    const std::optional<Chat>& chat = _chatHandler.SendingChat();
    if (!_panelAudioRecorder.visible() && chat && chat->IdChat == _unsent->idChat)
        OfferUnsent();
}

// Needs `_unsent` to be set, which both callers check. It stays set here, until it is sent again,
// a new recording starts or another failure replaces it.
void AudioRecorderController::OfferUnsent()
{
    // Page 2 as it was when Finish was pressed: Finish sends the same recording with the same
    // effect and pitch again; back starts a new recording.
    StopPlayerIfPlaying();
    _currentAudioClip = _unsent->clip;
    _audioSource.setClip(_currentAudioClip);
    _filterSelected = _unsent->filter;
    _pitch = _unsent->pitch;
    _panelAudioRecorder.setVisible(true);
    _panel1.setVisible(false);
    _panel2.setVisible(true);
    BindBack(&AudioRecorderController::Initialize);
    // Shown without a new preview, since the effect number and the pitch come back with the
    // message.
    _btFinish.setVisible(true);
    _soundWaveImage.setVisible(false);
}

void AudioRecorderController::SetConfiguracionNormal(bool value)
{
    // Switching off is ignored, so SetConfiguracionDarthVader can switch these toggles off without
    // having the fourth one switched off in return.
    if (!value)
        return;
    _toogle4.setIsOn(false);
    _sliderPitch.setInteractable(true);
    EffectUnits units = _units;
    // Only the second source is silenced at once; the other units follow the toggles at the next
    // preview.
    units.secondSource = false;
    SetUnits(units);
}

void AudioRecorderController::SetConfiguracionDarthVader()
{
    // Switching on only arranges the controls, and the slider is locked because the deep voice has
    // a fixed pitch. The units change when PlayWithEffect reads the toggles.
    if (_toogle4.isOn()) {
        _toogle1.setIsOn(false);
        _toogle2.setIsOn(false);
        _toogle3.setIsOn(false);
        _sliderPitch.setInteractable(false);
        return;
    }
    _sliderPitch.setInteractable(true);
    EffectUnits units = _units;
    // The low-pass and the second source belong to the deep voice alone. The echo is set anew from
    // the toggles at the next preview.
    units.lowPass = false;
    units.secondSource = false;
    SetUnits(units);
}

float AudioRecorderController::CalculatePitch() const
{
    if (_toogle4.isOn())
        return _pitchDarthVader;
    // Slider position 2 gives 1.7, for example. A position outside the table gives 0, which the
    // player plays at 1.
    return PitchForSlider(_sliderPitch.value());
}

// Sets the units from the toggles and returns the number that lets a receiver rebuild them. The
// first and third toggles give 1 + 100 = 101, which ApplyEffectNumber reads as odd, so echo, and
// within 100-199, so reverb zone, but not within 110-119, so no reverb. The sums here and the
// ranges there must change together.
std::int32_t AudioRecorderController::ActivateFilterSelectedFromToggle()
{
    EffectUnits units = _units;
    units.echo.enabled = false;
    units.reverb = false;
    units.reverbZone = false;
    std::int32_t n = 0;
    if (_toogle1.isOn()) {
        units.echo = {true, _echoDelay, _echoDecay};
        n = 1;
    }
    if (_toogle2.isOn()) {
        units.reverb = true;
        n += 10;
    }
    if (_toogle3.isOn()) {
        units.reverbZone = true;
        n += 100;
    }
    // The deep voice overrides whatever the other toggles set above, including the echo, and its
    // number replaces the sum.
    if (_toogle4.isOn()) {
        units.lowPass = true;
        units.echo = {true, _echoDarthVaderDelay, _echoDarthVaderDecay};
        units.reverb = false;
        units.reverbZone = false;
        units.secondSource = true;
        SetUnits(units);
        return DeepVoiceNumber;
    }
    units.lowPass = false;
    units.secondSource = false;
    SetUnits(units);
    return n;
}

void AudioRecorderController::ActivateFilterSelectedFromFilters(std::int32_t filters)
{
    EffectUnits units = _units;
    const bool deepVoice = ApplyEffectNumber(units, filters);
    SetUnits(units);
    // The timing is computed from the length of the player's clip, so the clip must be set before
    // this method is called.
    if (deepVoice)
        quorrel::clock::startDetached(StopDarthVaderEffect(float(_audioSource.clipLength())),
                                      QStringLiteral("StopDarthVaderEffect"), DeepVoiceFailed());
}

// Previews the chosen effect and stores it for sending. The pitch and the units are set before
// `play()`, which takes both as they are at that call.
void AudioRecorderController::PlayWithEffect()
{
    _plays.endAll(); // a voice message still decoding does not cut in
    _filterSelected = ActivateFilterSelectedFromToggle();
    _pitch = CalculatePitch();
    StopPlayerIfPlaying();
    _audioSource.setPitch(_pitch);
    quorrel::log::debug("Pitch:" + number(_audioSource.pitch()));
    quorrel::log::debug("Filters:" + std::to_string(_filterSelected));
    _audioSource.play();
    EnsureTicking();
    // Started after every preview, deep voice or not, as `startSecondSource()` does nothing when
    // the units leave the second source off.
    quorrel::clock::startDetached(StopDarthVaderEffect(float(_audioSource.clipLength())),
                                  QStringLiteral("StopDarthVaderEffect"), DeepVoiceFailed());
    // Finish sends the number and the pitch stored above, so toggles moved after this preview
    // count only after another one.
    _btFinish.setVisible(true);
    _soundWaveImage.setVisible(true);
}

std::function<void()> AudioRecorderController::DeepVoiceFailed()
{
    // The deep voice's second source would not come in: the playback goes on without the effect.
    return [] { quorrel::log::warning("The deep voice effect could not be timed: the playback goes on without it"); };
}

QCoro::Task<> AudioRecorderController::StopDarthVaderEffect(float clipLength)
{
    // Keeps the wait from going negative: a 6 s clip waits 3.5 s, while a 1.5 s clip is raised to
    // 2.5 s and waits 0 s.
    if (clipLength < float(DeepVoiceLeadSeconds))
        clipLength = float(DeepVoiceLeadSeconds);
    co_await _clock.seconds(double(clipLength) - DeepVoiceLeadSeconds, _lifetime);
    // Sounds only when the units enable the second source at this moment.
    _audioSource.startSecondSource();
}

void AudioRecorderController::PlayAudioContent(const std::string& idMessage, const std::string& audioContent,
                                               float pitch, std::int32_t filter)
{
    // Decodes finish in any order: only the latest tap plays.
    const auto tap = _plays.next();
    DecodeVoiceAsync(
        QString::fromStdString(audioContent), &_jobs,
        [this, idMessage, pitch, filter, tap](std::optional<std::vector<float>> samples, QString error) {
            if (!tap.current()) {
                quorrel::log::debug("Voice message " + idMessage + " decoded after a later tap: not played");
                return;
            }
            if (!samples) {
                quorrel::log::error("Voice message " + idMessage + " does not decode: " + error.toStdString());
                _messageController.PublishMessage(
                    wording("AudioRecorderController", "No se puede reproducir este mensaje de voz"),
                    MessageType::Error);
                return;
            }
            PlayAudioMessage(std::move(*samples), pitch, filter,
                             std::make_shared<ChatVoiceItem>(_chatHandler.Grid(), idMessage));
        });
}

// The clip goes in first, because the effect timing, the waveform and the item's timer all read it
// from the player. `_currentAudioClip` is not touched, so a received message does not replace the
// recording waiting to be sent.
void AudioRecorderController::PlayAudioMessage(std::vector<float> samples, float pitch, std::int32_t filters,
                                               std::shared_ptr<VoiceMessageItem> messageUI)
{
    quorrel::log::debug("PlayAudioMessage: samples:" + std::to_string(samples.size()) + " - Pitch:" + number(pitch)
                        + " - Filters:" + std::to_string(filters));
    auto clip = std::make_shared<const std::vector<float>>(std::move(samples));
    StopPlayerIfPlaying();
    _audioSource.setClip(clip);
    _audioSource.setPitch(pitch);
    ActivateFilterSelectedFromFilters(filters);
    _audioSource.play();
    EnsureTicking();
    FillSoundWave(messageUI);
    messageUI->ActivateSoundWaveImage();
    // Whatever stops the routine, the item does not stay marked as playing.
    quorrel::clock::startDetached(DeactivateSoundWaveImage(float(_audioSource.clipLength()), messageUI),
                                  QStringLiteral("DeactivateSoundWaveImage"),
                                  [messageUI] { messageUI->DeactivateSoundWaveImage(); });
}

QCoro::Task<> AudioRecorderController::DeactivateSoundWaveImage(float time, std::shared_ptr<VoiceMessageItem> messageUI)
{
    // The clip's nominal length, whatever the pitch.
    co_await _clock.seconds(time, _lifetime);
    messageUI->DeactivateSoundWaveImage();
}

// Paints the player's clip for `target` on the worker pool and makes `target` the one that shows
// the progress from now on. Each painting gets a number, and the latest number is kept for each
// set of pictures.
void AudioRecorderController::FillSoundWave(std::shared_ptr<WaveformImages> target)
{
    target->SetBaseFill(0);
    _currentImageFilled = target;
    const std::uint64_t painting = ++_paintings;
    _latestPainting[target->identity()] = painting;
    // Taken now, so the painting keeps its own clip even if the player is given another one
    // meanwhile.
    SharedSamples clip = _audioSource.clip();
    // Painting and the PNG pictures take a few milliseconds: the worker pool does them.
    auto pictures = std::make_shared<std::pair<QString, QString>>();
    QPointer<QObject> jobs(&_jobs);
    QThreadPool::globalInstance()->start([clip, pictures, jobs, target, painting, this] {
        // Static, so the reference below stays valid when there is no clip; an empty waveform is
        // painted then.
        static const std::vector<float> none;
        const std::vector<float>& samples = clip ? *clip : none;
        // Both pictures come from the same samples at the same size and differ only in colour, so
        // they match when one shows the progress over the other.
        pictures->first = WaveformSource(PaintWaveformSpectrum(samples, 0, WaveformWidth, WaveformHeight, White));
        pictures->second = WaveformSource(PaintWaveformSpectrum(samples, 0, WaveformWidth, WaveformHeight, Green));
        QMetaObject::invokeMethod(
            jobs.data(),
            [jobs, pictures, target, painting, this] {
                if (!jobs)
                    return;
                // If paintings 3 and 4 are for the same pictures, 3 finds number 4 here and is
                // dropped. If 4 finishes first it removes the entry, and 3 then finds none and is
                // dropped too.
                auto latest = _latestPainting.find(target->identity());
                if (latest == _latestPainting.end() || latest->second != painting)
                    return; // a newer painting of the same pictures is under way
                _latestPainting.erase(latest);
                target->SetWaveform(pictures->first, pictures->second);
            },
            Qt::QueuedConnection);
    });
}

// Keeps a single loop running: a second one would double the updates, and the first to end would
// clear the flag for both.
void AudioRecorderController::EnsureTicking()
{
    if (_ticking)
        return;
    _ticking = true;
    // A loop that stopped on a failure may start again with the next recording or playback.
    quorrel::clock::startDetached(TickLoop(), QStringLiteral("AudioRecorderController tick"),
                                  [this, guard = _lifetime.guard()] {
                                      if (guard.alive())
                                          _ticking = false;
                                  });
}

QCoro::Task<> AudioRecorderController::TickLoop()
{
    // Runs while there is something to count; started again by the next recording or playback.
    do {
        co_await _clock.seconds(TickSeconds, _lifetime);
        FixedUpdate();
    } while (_recording || _audioSource.isPlaying());
    // Cleared at the end so that the next EnsureTicking can start a new loop.
    _ticking = false;
}

void AudioRecorderController::FixedUpdate()
{
    if (_recording)
        _recordedTime = static_cast<float>(_clock.elapsed() - _recordingStarted);
    // The length check avoids dividing by zero for an empty clip. With 3 s played of a 10 s clip
    // the progress is 0.3; the time counts seconds of the clip, so the fraction holds at any
    // pitch.
    if (_audioSource.isPlaying() && _currentImageFilled && _audioSource.clipLength() > 0)
        _currentImageFilled->SetProgress(_audioSource.time() / _audioSource.clipLength());
}
