/*
 * Records from a named input into a clip, split between two threads. start() checks the request
 * and makes the clip on the caller's thread, then queues the opening of the device to the audio
 * thread, where each readyRead converts the new bytes and appends them. Failures travel back as
 * queued calls to the main loop. end() detaches the capture, freezes the clip and queues the
 * tear-down, which runs after the opening queued before it.
 */
#include "platform/audio/QtMicrophone.h"

#include "platform/audio/SampleConversion.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QDebug>
#include <QMediaDevices>

#include <atomic>
#include <memory>

namespace quorrel::audio {

// Lives on the audio thread from start to end.
struct QtMicrophone::Capture {
    QString device;
    std::shared_ptr<CaptureClip> clip;
    std::unique_ptr<QAudioSource> source;
    std::unique_ptr<CaptureConverter> converter;
    QIODevice* io = nullptr;
    // Set by end(), so that a failure report already queued to the main loop is dropped.
    std::atomic<bool> ended{false};
};

namespace {

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("the device could not be opened");
    case QAudio::IOError: return QStringLiteral("the device stopped delivering audio");
    case QAudio::UnderrunError: return QStringLiteral("underrun");
    case QAudio::FatalError: return QStringLiteral("the sound server failed");
    default: return QStringLiteral("no error");
    }
}

} // namespace

QtMicrophone::QtMicrophone(AudioThread& thread) : _thread(thread) {}

QtMicrophone::~QtMicrophone()
{
    // Waits, so that the source is deleted on its own thread before the members are destroyed.
    if (auto capture = std::exchange(_capture, {}))
        _thread.runAndWait([capture] { capture->source.reset(); });
}

QStringList QtMicrophone::devices() const
{
    QStringList names;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        names << device.description();
    return names;
}

std::shared_ptr<CaptureClip> QtMicrophone::start(const QString& device, double seconds, int rate, Failure onFailure)
{
    QAudioDevice chosen;
    for (const QAudioDevice& input : QMediaDevices::audioInputs())
        if (input.description() == device)
            chosen = input;
    if (chosen.isNull() || rate != VoiceRate)
        return nullptr;
    end(device);

    auto capture = std::make_shared<Capture>();
    capture->device = device;
    // 2.5 s at 44,100 Hz give room for 110,250 samples; a fraction of a sample is cut off.
    capture->clip = std::make_shared<CaptureClip>(std::size_t(seconds * rate));
    _capture = capture;

    // Reports a failure on the main loop, once, unless this capture was ended meanwhile.
    QPointer<QObject> main(&_mainContext);
    auto fail = [main, onFailure = std::move(onFailure), weak = std::weak_ptr(capture)](QString reason) {
        QMetaObject::invokeMethod(
            main.data(),
            [main, onFailure, weak, reason] {
                auto alive = weak.lock();
                if (main && alive && !alive->ended && onFailure)
                    onFailure(reason);
            },
            Qt::QueuedConnection);
    };

    // start() does not wait for the device to open, so an opening failure reaches the caller
    // through onFailure and not as a null clip.
    _thread.run([capture, chosen, fail] {
        QAudioFormat format = VoiceFormat();
        if (!chosen.isFormatSupported(format))
            format = chosen.preferredFormat();
        capture->converter = std::make_unique<CaptureConverter>(format);
        capture->source = std::make_unique<QAudioSource>(chosen, format);
        QAudioSource* source = capture->source.get();
        QObject::connect(source, &QAudioSource::stateChanged, source, [capture, fail](QAudio::State state) {
            // Stopping counts as a failure only when the source holds an error, since a full clip
            // stops the source too.
            if (state == QAudio::StoppedState && capture->source && capture->source->error() != QAudio::NoError)
                fail(describe(capture->source->error()));
        });
        capture->io = source->start();
        if (!capture->io) {
            fail(describe(source->error()));
            return;
        }
        QObject::connect(capture->io, &QIODevice::readyRead, source, [capture] {
            std::vector<float> samples = capture->converter->convert(capture->io->readAll());
            capture->clip->append(samples);
            if (capture->clip->captured() >= capture->clip->capacity())
                capture->source->stop(); // the clip is full: the capture ends by itself
        });
    });
    return capture->clip;
}

void QtMicrophone::end(const QString& device)
{
    if (!_capture || _capture->device != device)
        return;
    auto capture = std::exchange(_capture, {});
    capture->ended = true;
    // Frozen at once, so blocks that still arrive on the audio thread before the queued tear-down
    // no longer change the clip.
    capture->clip->freeze();
    _thread.run([capture] {
        if (capture->source) {
            // Disconnected first, so that stop() cannot reach the stateChanged handler.
            capture->source->disconnect();
            capture->source->stop();
        }
        // The signal handlers hold the capture and the capture holds the source; deleting the
        // source drops the handlers and breaks that cycle.
        capture->source.reset();
    });
}

} // namespace quorrel::audio
