#pragma once
// The private sound server's virtual devices from a test (scripts/with-pulseaudio): a spoken
// phrase to feed the microphone, playing into the microphone's feed, and recording what the app
// plays into the null sink. Real time: the devices run at the sound server's pace.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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

// Records the null sink's monitor (mono float, 44,100 Hz) from construction to stop().
class SinkRecording {
public:
    explicit SinkRecording(const QTemporaryDir& folder);
    ~SinkRecording();
    [[nodiscard]] std::vector<float> stop();

private:
    QString _file;
    QProcess _process;
};

} // namespace quorrel::voice::testing
