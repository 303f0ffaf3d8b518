#pragma once
// The private sound server's virtual devices from a test (scripts/with-pulseaudio): a spoken
// phrase to feed the microphone, playing into the microphone's feed, and recording what the app
// plays into the null sink. Real time: the devices run at the sound server's pace.

#include "platform/audio/QtMicrophone.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace quorrel::voice::testing {

// True when the test runs under scripts/with-pulseaudio.
[[nodiscard]] bool soundServerAvailable();

// A Spanish phrase spoken by espeak-ng: the file (48 kHz WAV, for the feed) and its samples at 44,100 Hz.
struct Phrase {
    QString file;
    std::vector<float> samples;
};
[[nodiscard]] Phrase speak(const QTemporaryDir& folder, const QString& text);

// Plays `file` into the microphone's feed and returns once it has been played.
void feedMicrophone(const QString& file);

// True once `samples` hold a sound (louder than trimSilence's threshold) followed by `silenceMs`
// of silence.
[[nodiscard]] bool soundedThenSilent(const std::vector<float>& samples, int silenceMs);

// The real microphone on the virtual device, whose clip the test watches: the capture runs once
// samples arrive, and the phrase is in once silence has followed it.
class WatchedMicrophone final : public audio::Microphone {
public:
    explicit WatchedMicrophone(audio::AudioThread& thread) : _microphone(thread) {}
    [[nodiscard]] QStringList devices() const override { return _microphone.devices(); }
    std::shared_ptr<audio::CaptureClip> start(const QString& device, double seconds, int rate,
                                              Failure onFailure) override;
    void end(const QString& device) override { _microphone.end(device); }
    // The clip of the last capture started (null before).
    [[nodiscard]] const std::shared_ptr<audio::CaptureClip>& clip() const { return _clip; }

private:
    audio::QtMicrophone _microphone;
    std::shared_ptr<audio::CaptureClip> _clip;
};

// Records the null sink's monitor (mono float, 44,100 Hz). The constructor returns once the
// monitor's samples arrive, so a sound started after it is recorded from its first sample.
class SinkRecording {
public:
    SinkRecording();
    ~SinkRecording();
    // Records until the sink has sounded and then been silent for `silenceMs` (a failure after
    // `timeoutMs`), then stops; everything recorded.
    [[nodiscard]] std::vector<float> stopAfterSilence(int silenceMs, int timeoutMs = 30000);

private:
    // Waits up to `timeoutMs` for more of the monitor's samples; false when none came.
    bool readMore(int timeoutMs);

    QProcess _process;
    QByteArray _bytes;
};

} // namespace quorrel::voice::testing
