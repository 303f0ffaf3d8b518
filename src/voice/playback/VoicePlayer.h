#pragma once
// The one shared voice player: a clip, a pitch (a playback-rate factor: speed and pitch together),
// the effect units, and a second source (the breathing clip of the deep voice) mixed in unaffected.
//
// Every recorder preview and every message playback goes through this one player, so a new
// playback stops the previous sound. The calls return at once: starting a playback, rendering the
// effects (in blocks of a few thousand frames) and the sound device all run on the audio thread, so
// the main loop never waits for them. `isPlaying()` and `time()` follow what the speaker has played.
// The device is released once a second of silence has gone through it after the sound, so the
// end of a sound still in the device's buffers is heard.
//
//     player.setClip(samples); player.setPitch(1.3f); player.setUnits(units); player.play();
//
// Use on the main thread; the speaker is made and used on the audio thread (see Speaker.h).

#include "platform/audio/AudioThread.h"
#include "platform/audio/Speaker.h"
#include "voice/effects/EffectUnits.h"
#include "voice/effects/PlaybackRenderer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quorrel::voice {

class VoicePlayer : public QObject {
    Q_OBJECT

public:
    // Makes the speaker; called once, on the audio thread.
    using SpeakerFactory = std::function<std::unique_ptr<audio::Speaker>()>;

    VoicePlayer(audio::AudioThread& thread, SpeakerFactory speaker, SharedSamples secondSourceClip,
                QObject* parent = nullptr);
    ~VoicePlayer() override;

    void setClip(SharedSamples clip);
    [[nodiscard]] const SharedSamples& clip() const { return _clip; }
    // The clip's length in seconds (0 without a clip).
    [[nodiscard]] double clipLength() const;

    // Taken as it is; a pitch the player cannot use plays at 1 (PlaybackPitch).
    void setPitch(float pitch) { _pitch = pitch; }
    [[nodiscard]] float pitch() const { return _pitch; }

    // Which units run; a change reaches a playback in progress too.
    void setUnits(const EffectUnits& units);
    [[nodiscard]] const EffectUnits& units() const { return _units; }

    // Plays the clip from its start (stopping what played before).
    void play();
    void stop();
    // Between play() and the end of the clip (or stop()).
    [[nodiscard]] bool isPlaying() const;
    // Seconds of the clip played (it runs faster than real time at a pitch above 1).
    [[nodiscard]] double time() const;

    // Starts the second source from its beginning, when the units enable it now; otherwise nothing.
    void startSecondSource();
    // The second source is sounding.
    [[nodiscard]] bool secondSourcePlaying() const;

signals:
    // The speaker could not play (no output device, the sound server refused).
    void failed(const QString& reason);

private:
    struct Engine;
    audio::AudioThread& _thread;
    std::shared_ptr<Engine> _engine;
    SharedSamples _clip;
    float _pitch = 1;
    EffectUnits _units;
    bool _playing = false;
    std::uint64_t _session = 0;
};

// The breathing clip of the deep voice, from the app's resources (44,100 Hz mono).
[[nodiscard]] SharedSamples BreathingClip();

} // namespace quorrel::voice
