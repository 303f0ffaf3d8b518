#pragma once
// AudioRecorderController: the voice recorder of the chat screen and the playback of voice messages.
//
// Page 1 records up to 10 seconds from the first capture device, with a countdown that the
// recording animation's events step; Stop keeps the time recorded plus 1.5 seconds (never more
// than the capture). Page 2 picks the effects (echo, reverb, reverb zone, or the deep voice with
// its own pitch) and the pitch; Finish appears after a play-with-effect and sends the plain
// recording with that preview's effect number and pitch. Received voice messages play through the
// same shared player, with the effects their two numbers name and a waveform that fills as they
// play.
//
// Nothing heavy runs on the main loop: capture and playback run on the audio thread, encoding
// (Finish) and decoding (play) on the worker pool, their results handed back here.
// Mends over the plain design: a capture that cannot start or fails later writes the error line
// "Error al iniciar la grabación de audio", shows the Error notice "No se ha podido acceder al
// micrófono" and leaves page 1 idle with nothing to send; a content that does not decode shows
// "No se puede reproducir este mensaje de voz" and leaves its row as it was; countdown events that
// come after the recording stopped are ignored. A voice message goes into the chat it was finished
// in; one that cannot be encoded or sent shows "No se ha podido enviar el mensaje de voz" and is
// kept: its chat's recorder opens on page 2 with it, and Finish sends it again.
//
// Lifetime: routines, listeners and the results of worker jobs end with the controller.
// Threads: create, call and destroy on the main loop.

#include "platform/audio/Microphone.h"
#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "voice/effects/EffectUnits.h"
#include "voice/effects/PlaybackRenderer.h"
#include "voice/recorder/VoiceMessageItem.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ChatHandler;
namespace Controllers {
class MessageController;
}
namespace quorrel::chat {
class ChatView;
}
namespace quorrel::clock {
class Clock;
}
namespace quorrel::ui {
class Button;
class Image;
class Panel;
class Slider;
class Text;
class Toggle;
class Animator;
} // namespace quorrel::ui
namespace quorrel::voice {
class AudioRecorderView;
class VoicePlayer;
} // namespace quorrel::voice

class AudioRecorderController {
public:
    struct Companions {
        quorrel::voice::AudioRecorderView& view;
        ChatHandler& chatHandler;
        quorrel::chat::ChatView& chatView; // its microphone button opens the recorder
        quorrel::voice::VoicePlayer& player;
        quorrel::audio::Microphone& microphone;
        quorrel::clock::Clock& clock;
        Controllers::MessageController& messageController;
    };

    // The fixed rate of the counting tick (recorded time, progress fill).
    static constexpr double TickSeconds = 0.02;

    // Binds the buttons, toggles and the microphone button, and takes the chat's voice playback.
    explicit AudioRecorderController(Companions companions);
    ~AudioRecorderController();
    AudioRecorderController(const AudioRecorderController&) = delete;
    AudioRecorderController& operator=(const AudioRecorderController&) = delete;

    // The microphone button: the recorder on page 1, or, in the chat of a voice message whose
    // send failed, on page 2 with that recording ready to send again.
    void Open();
    void Initialize();
    void BackToMenu();
    void InitializeCountdown();
    void StartListening();
    void StopListening();
    void DecrementCounter();
    void PlayRecording();
    void GoToFiltersPanel();
    void SendAudioMessage();

    void SetConfiguracionNormal(bool value);
    void SetConfiguracionDarthVader();
    [[nodiscard]] float CalculatePitch() const;
    std::int32_t ActivateFilterSelectedFromToggle();
    void ActivateFilterSelectedFromFilters(std::int32_t filters);
    void PlayWithEffect();

    // Decodes a received voice message's content on the worker pool and plays it (the chat
    // screen's PlayAudio action).
    void PlayAudioContent(const std::string& idMessage, const std::string& audioContent, float pitch,
                          std::int32_t filter);
    void PlayAudioMessage(std::vector<float> samples, float pitch, std::int32_t filters,
                          std::shared_ptr<quorrel::voice::VoiceMessageItem> messageUI);
    // Makes `target`'s green picture the progress picture and paints the player's clip into it
    // (white and green) on the worker pool; the pictures arrive on the main loop a moment later.
    void FillSoundWave(std::shared_ptr<quorrel::voice::WaveformImages> target);

    // State, for the screen and tests.
    [[nodiscard]] std::int32_t filterSelected() const { return _filterSelected; }
    [[nodiscard]] float pitch() const { return _pitch; }
    [[nodiscard]] bool recording() const { return _recording; }
    [[nodiscard]] std::int32_t recordingCounter() const { return _recordingCounter; }
    [[nodiscard]] const quorrel::voice::SharedSamples& currentAudioClip() const { return _currentAudioClip; }
    [[nodiscard]] const quorrel::voice::EffectUnits& units() const { return _units; }

private:
    // A finished recording that did not get through, kept to send again from its chat.
    struct Unsent {
        std::string idChat;
        quorrel::voice::SharedSamples clip;
        std::int32_t filter = 0;
        float pitch = 0;
    };
    void PublishNotSent();
    // The Error notice, and the recording kept to send again.
    void NotSent(Unsent message);
    void OfferUnsent();
    [[nodiscard]] static std::function<void()> DeepVoiceFailed();
    [[nodiscard]] QCoro::Task<> StopDarthVaderEffect(float clipLength);
    [[nodiscard]] QCoro::Task<> DeactivateSoundWaveImage(float time,
                                                         std::shared_ptr<quorrel::voice::VoiceMessageItem> messageUI);
    [[nodiscard]] QCoro::Task<> TickLoop();
    void FixedUpdate();
    void EnsureTicking();
    void SetUnits(const quorrel::voice::EffectUnits& units);
    void BindBack(void (AudioRecorderController::*action)());
    void CaptureFailed(const QString& reason);
    void ShowIdlePage();
    void StopPlayerIfPlaying();

    quorrel::voice::AudioRecorderView& _view;
    ChatHandler& _chatHandler;
    quorrel::voice::VoicePlayer& _audioSource;
    quorrel::audio::Microphone& _microphone;
    quorrel::clock::Clock& _clock;
    Controllers::MessageController& _messageController;

    // The view's elements under the recorder's own names.
    quorrel::ui::Panel& _panelAudioRecorder;
    quorrel::ui::Button& _btBackAudio;
    quorrel::ui::Panel& _panel1;
    quorrel::ui::Animator& _imageAnimator;
    quorrel::ui::Button& _btStart;
    quorrel::ui::Button& _btStop;
    quorrel::ui::Button& _btPlay;
    quorrel::ui::Text& _textCount;
    quorrel::ui::Button& _btNext;
    quorrel::ui::Image& _soundWaveImage;
    quorrel::ui::Image& _soundWaveImageFilled;
    quorrel::ui::Panel& _panel2;
    quorrel::ui::Button& _btFinish;
    quorrel::ui::Toggle& _toogle1;
    quorrel::ui::Toggle& _toogle2;
    quorrel::ui::Toggle& _toogle3;
    quorrel::ui::Toggle& _toogle4;
    quorrel::ui::Button& _btPlay2;
    quorrel::ui::Slider& _sliderPitch;

    std::int32_t _recordingCounter = 10;
    std::shared_ptr<quorrel::audio::CaptureClip> _capture; // the running (or last) capture
    quorrel::voice::SharedSamples _currentAudioClip;       // the trimmed recording
    quorrel::voice::EffectUnits _units;                    // the player's units, all off at start
    std::int32_t _filterSelected = 0;
    float _pitch = 0;
    bool _recording = false;
    float _recordedTime = 0;
    double _recordingStarted = 0;
    std::shared_ptr<quorrel::voice::WaveformImages> _currentImageFilled;
    std::optional<Unsent> _unsent;
    float _echoDecay = quorrel::voice::EchoDecay;
    float _echoDelay = quorrel::voice::EchoDelayMs;
    float _pitchDarthVader = quorrel::voice::DeepVoicePitch;
    float _echoDarthVaderDelay = quorrel::voice::DeepVoiceEchoDelayMs;
    float _echoDarthVaderDecay = quorrel::voice::DeepVoiceEchoDecay;
    bool _ticking = false;
    quorrel::clock::SupersedeCounter _plays; // the latest play: decodes of earlier taps are not played
    std::uint64_t _paintings = 0;
    std::unordered_map<std::string, std::uint64_t> _latestPainting; // by WaveformImages::identity()
    QObject _jobs;                      // worker results come back through it, and die with it
    quorrel::clock::Lifetime _lifetime; // last: routines and listeners end with the controller
};
