/*
 * Drives the sound server through command-line tools: espeak-ng and sox make the phrase, paplay
 * plays it into the microphone's feed, and parecord streams the sink's monitor back through a
 * pipe. The one-shot tools go through run, which blocks until they exit. A SinkRecording instead
 * keeps its process alive from constructor to stopAfterSilence, gathering raw bytes in readMore
 * and viewing them as floats. Both directions use soundedThenSilent to decide that a sound is
 * over.
 */
#include "SoundServer.h"

#include "voice/codec/WavFile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace quorrel::voice::testing {

namespace {

// Throws when the program can't be started, exceeds the time limit or exits with a non-zero code,
// so a missing tool ends the test with that program's name and error output.
void run(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + process.readAllStandardError()).toStdString());
}

} // namespace

bool soundServerAvailable()
{
    return qEnvironmentVariableIsSet("QUORREL_PULSE") && qEnvironmentVariableIsSet("PULSE_SERVER");
}

Phrase speak(const QTemporaryDir& folder, const QString& text)
{
    const QString spoken = folder.filePath("spoken.wav");
    const QString feed = folder.filePath("feed.wav");
    run("espeak-ng", {"-v", "es", "-s", "150", "-w", spoken, text});
    run("sox", {spoken, "-r", "48000", "-b", "16", feed});
    QFile file(spoken);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    // The samples come from the file as espeak-ng wrote it, not from the resampled feed.
    return {feed, ReadMonoWav({reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())})};
}

void feedMicrophone(const QString& file) { run("paplay", {"--device=micfeed", file}); }

bool soundedThenSilent(const std::vector<float>& samples, int silenceMs)
{
    // Searches backwards for the last loud sample, so the distance from the end is the length of
    // the quiet tail. For 300 ms that tail must hold 300 * 44100 / 1000 = 13230 samples. Without a
    // loud sample the search reaches rend and the answer is false, so the silence before a sound
    // doesn't count.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](float v) { return std::fabs(v) > 0.01f; });
    return last != samples.rend() && std::distance(samples.rbegin(), last) >= silenceMs * 44100 / 1000;
}

std::shared_ptr<audio::CaptureClip> WatchedMicrophone::start(const QString& device, double seconds, int rate,
                                                             Failure onFailure)
{
    _clip = _microphone.start(device, seconds, rate, std::move(onFailure));
    return _clip;
}

SinkRecording::SinkRecording()
{
    // On standard output, so that what the monitor gives is seen as it comes.
    _process.start("parecord",
                   {"--device=nullsink.monitor", "--raw", "--format=float32le", "--rate=44100", "--channels=1",
                    "--latency-msec=20"});
    if (!_process.waitForStarted(10000) || !readMore(20000))
        ADD_FAILURE() << "parecord gives no samples of the sink's monitor";
}

SinkRecording::~SinkRecording()
{
    // Covers a test that leaves early, before stopAfterSilence has ended the process.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished();
    }
}

bool SinkRecording::readMore(int timeoutMs)
{
    const qint64 before = _bytes.size();
    const QDeadlineTimer deadline(timeoutMs);
    // Waits in slices of 100 ms, so the loop notices soon when the deadline passes or parecord
    // exits.
    while (_bytes.size() == before && !deadline.hasExpired() && _process.state() == QProcess::Running) {
        _process.waitForReadyRead(100);
        _bytes += _process.readAllStandardOutput();
    }
    return _bytes.size() > before;
}

std::vector<float> SinkRecording::stopAfterSilence(int silenceMs, int timeoutMs)
{
    const auto samples = [this] {
        // A pipe can deliver part of a float. The division drops the incomplete one: 4099 bytes
        // give 1024 samples, and the rest counts once its remaining bytes have come.
        std::vector<float> out(std::size_t(_bytes.size()) / sizeof(float));
        std::memcpy(out.data(), _bytes.constData(), out.size() * sizeof(float));
        return out;
    };
    const QDeadlineTimer deadline(timeoutMs);
    bool done = false;
    while (!(done = soundedThenSilent(samples(), silenceMs)) && !deadline.hasExpired())
        readMore(1000);
    EXPECT_TRUE(done) << "the sink did not sound and then fall silent for " << silenceMs << " ms";
    ::kill(pid_t(_process.processId()), SIGINT);
    _process.waitForFinished(5000);
    return samples();
}

} // namespace quorrel::voice::testing
