#include "voice/playback/VoicePlayer.h"

#include "voice/codec/WavFile.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace quorrel::voice {

namespace {

// Silence pulled after the sound before the device is released: more than the sink's buffer
// (0.5 s) and the sound server's latency hold, so the end of the sound is heard, not dropped.
constexpr std::size_t DrainFrames = VoiceRate;

} // namespace

// Shared by the main thread (commands, the atomics) and the audio thread (rendering, the speaker).
struct VoicePlayer::Engine : std::enable_shared_from_this<Engine> {
    explicit Engine(SharedSamples second) : renderer(std::move(second)) {}

    std::mutex mutex; // guards the renderer and the drain count
    PlaybackRenderer renderer;
    std::size_t silentFrames = 0; // pulled since the renderer last sounded
    bool releaseQueued = false;
    std::unique_ptr<audio::Speaker> speaker; // audio thread only
    bool speakerRunning = false;             // audio thread only

    // The playback the audio thread has taken up. The main thread compares it with its own count
    // to tell whether the values below belong to the latest play().
    std::atomic<std::uint64_t> session{0};
    std::atomic<bool> sourcePlaying{false};
    std::atomic<bool> secondPlaying{false};
    std::atomic<double> clipTime{0};

    // Called wherever the speaker pulls from (the audio thread for the real one). Once the sound
    // has ended and enough silence has followed it through the device, the device is released.
    void pull(std::span<float> block)
    {
        bool release = false;
        {
            std::lock_guard lock(mutex);
            const bool wasSounding = renderer.sounding();
            renderer.render(block);
            sourcePlaying = renderer.sourcePlaying();
            secondPlaying = renderer.secondSourcePlaying();
            clipTime = renderer.clipTimeAt(speaker ? speaker->playedFrames() : renderer.renderedFrames());
            silentFrames = wasSounding || renderer.sounding() ? 0 : silentFrames + block.size();
            release = silentFrames >= DrainFrames && !releaseQueued;
            releaseQueued = releaseQueued || release;
        }
        // Not from inside the device's own read: the release runs next on the audio thread.
        if (release)
            QMetaObject::invokeMethod(
                context,
                [weak = weak_from_this()] {
                    if (auto self = weak.lock())
                        self->releaseIfDrained();
                },
                Qt::QueuedConnection);
    }
    // Audio thread. A playback started since the release was queued keeps the device.
    void releaseIfDrained()
    {
        {
            std::lock_guard lock(mutex);
            releaseQueued = false;
            if (silentFrames < DrainFrames)
                return;
        }
        if (speaker && speakerRunning)
            speaker->stop();
        speakerRunning = false;
    }
    // Under the lock: a new sound starts, so the drain counts again from its end.
    void soundStarts() { silentFrames = 0; }

    // Audio thread: (re)starts the speaker.
    QString startSpeaker()
    {
        QString error = speaker->start([this](std::span<float> block) { pull(block); });
        speakerRunning = error.isEmpty();
        return error;
    }

    QObject* context = nullptr; // the audio thread's
};

VoicePlayer::VoicePlayer(audio::AudioThread& thread, SpeakerFactory speaker, SharedSamples secondSourceClip,
                         QObject* parent)
    : QObject(parent), _thread(thread), _engine(std::make_shared<Engine>(std::move(secondSourceClip)))
{
    _engine->context = _thread.context();
    _thread.run([engine = _engine, speaker = std::move(speaker)] { engine->speaker = speaker(); });
}

VoicePlayer::~VoicePlayer()
{
    // Waits, so that the speaker is stopped and destroyed on the audio thread before the player is
    // gone. Jobs queued earlier keep the Engine alive by their own pointer.
    _thread.runAndWait([engine = _engine] {
        if (engine->speaker)
            engine->speaker->stop();
        engine->speaker.reset();
    });
}

void VoicePlayer::setClip(SharedSamples clip) { _clip = std::move(clip); }

double VoicePlayer::clipLength() const { return _clip ? double(_clip->size()) / VoiceRate : 0.0; }

void VoicePlayer::setUnits(const EffectUnits& units)
{
    _units = units;
    _thread.run([engine = _engine, units] {
        std::lock_guard lock(engine->mutex);
        engine->renderer.setUnits(units);
    });
}

void VoicePlayer::play()
{
    _playing = true;
    std::uint64_t session = ++_session;
    QPointer<VoicePlayer> self(this);
    _thread.run([engine = _engine, self, session, clip = _clip, pitch = PlaybackPitch(_pitch), units = _units] {
        {
            std::lock_guard lock(engine->mutex);
            engine->renderer.start(clip, pitch, units);
            engine->soundStarts();
            engine->sourcePlaying = engine->renderer.sourcePlaying();
            engine->clipTime = 0;
            engine->session = session;
        }
        if (!engine->speaker)
            return;
        // Restarting drops what the device still held of the previous sound.
        QString error = engine->startSpeaker();
        if (!error.isEmpty()) {
            engine->sourcePlaying = false;
            QMetaObject::invokeMethod(
                self.data(),
                [self, error] {
                    if (self)
                        emit self->failed(error);
                },
                Qt::QueuedConnection);
        }
    });
}

void VoicePlayer::stop()
{
    // Makes isPlaying() false at once, without waiting for the audio thread.
    _playing = false;
    _thread.run([engine = _engine] {
        {
            std::lock_guard lock(engine->mutex);
            engine->renderer.stop();
            engine->sourcePlaying = false;
            engine->secondPlaying = false;
        }
        if (engine->speaker && engine->speakerRunning)
            engine->speaker->stop();
        engine->speakerRunning = false;
    });
}

bool VoicePlayer::isPlaying() const
{
    if (!_playing)
        return false;
    // Until the audio thread has taken this playback up, it counts as playing.
    return _engine->session != _session || _engine->sourcePlaying;
}

double VoicePlayer::time() const { return _engine->session == _session ? _engine->clipTime.load() : 0.0; }

void VoicePlayer::startSecondSource()
{
    if (!_units.secondSource)
        return;
    _thread.run([engine = _engine] {
        {
            std::lock_guard lock(engine->mutex);
            engine->renderer.startSecondSource();
            engine->soundStarts();
            engine->secondPlaying = true;
        }
        if (engine->speaker && !engine->speakerRunning)
            engine->startSpeaker();
    });
}

bool VoicePlayer::secondSourcePlaying() const { return _engine->secondPlaying; }

SharedSamples BreathingClip()
{
    // A missing or unreadable resource gives a null pointer, and the renderer then treats the
    // second source as absent.
    QFile file(QStringLiteral(":/quorrel/voice/breathing.wav"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Breathing clip missing from the resources";
        return {};
    }
    QByteArray bytes = file.readAll();
    try {
        return std::make_shared<const std::vector<float>>(ReadMonoWav(
            std::span(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()))));
    } catch (const WavError& error) {
        qWarning() << "Breathing clip unreadable:" << error.what();
        return {};
    }
}

} // namespace quorrel::voice
