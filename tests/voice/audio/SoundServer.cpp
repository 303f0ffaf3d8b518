/*
 * Works the sound server through command-line programs. Speaking, resampling and playing each run
 * to their end through one helper that throws on failure, while the recorder runs in the
 * background for as long as its object needs it. A test builds the recording first, then causes
 * the sound, then calls stop() to end the recorder and read its file back as samples.
 */
#include "SoundServer.h"

#include "voice/codec/WavFile.h"

#include <QFile>
#include <QThread>

#include <csignal>
#include <cstring>
#include <stdexcept>

namespace quorrel::voice::testing {

namespace {

void run(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not start, so a missing tool, a timeout
    // and a non-zero exit all throw.
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + process.readAllStandardError()).toStdString());
}

} // namespace

bool soundServerAvailable()
{
    // Only the presence of the variables counts; no connection is tried.
    return qEnvironmentVariableIsSet("QUORREL_PULSE") && qEnvironmentVariableIsSet("PULSE_SERVER");
}

// The file names are fixed, so a second phrase in the same folder overwrites the files of the
// first.
Phrase speak(const QTemporaryDir& folder, const QString& text)
{
    const QString spoken = folder.filePath("spoken.wav");
    const QString feed = folder.filePath("feed.wav");
    run("espeak-ng", {"-v", "es", "-s", "150", "-w", spoken, text});
    run("sox", {spoken, "-r", "48000", "-b", "16", feed});
    QFile file(spoken);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    return {feed, ReadMonoWav({reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())})};
}

// paplay runs as long as the sound does, so the helper's 30 seconds also limit the length of the
// file.
void feedMicrophone(const QString& file) { run("paplay", {"--device=micfeed", file}); }

SinkRecording::SinkRecording(const QTemporaryDir& folder) : _file(folder.filePath("sink.raw"))
{
    // Raw 32-bit floats without a header let stop() copy the file's bytes straight into a float
    // vector.
    _process.start("parecord",
                   {"--device=nullsink.monitor", "--raw", "--format=float32le", "--rate=44100", "--channels=1",
                    "--latency-msec=20", _file});
    _process.waitForStarted();
    QThread::msleep(300); // the stream connects before the sound starts
}

SinkRecording::~SinkRecording()
{
    // Reached with a live process when a test leaves before stop(), for example on a failed
    // assertion.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished();
    }
}

std::vector<float> SinkRecording::stop()
{
    ::kill(pid_t(_process.processId()), SIGINT); // parecord flushes and ends on an interrupt
    // The file is complete only once the recorder has ended, so it is read after this wait.
    _process.waitForFinished(5000);
    QFile file(_file);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    // The division drops a last sample that was only partly written.
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace quorrel::voice::testing
