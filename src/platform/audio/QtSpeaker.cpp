#include "platform/audio/QtSpeaker.h"

#include "platform/audio/SampleConversion.h"

#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <vector>

namespace quorrel::audio {

// The sink reads device bytes from here; each read renders voice frames and converts them.
class QtSpeaker::PullDevice : public QIODevice {
public:
    PullDevice(Pull pull, const QAudioFormat& format) : _pull(std::move(pull)), _converter(format), _format(format)
    {
        open(QIODevice::ReadOnly);
    }

    qint64 readData(char* data, qint64 maxSize) override
    {
        // Converted bytes left over from the last block go first.
        while (_pending.size() < maxSize) {
            std::size_t deviceFrames = std::size_t((maxSize - _pending.size()) / _format.bytesPerFrame());
            // The lower bound keeps the loop moving when less than one device frame is missing;
            // the upper one limits the block handed to the pull function.
            std::size_t frames = std::clamp<std::size_t>(_converter.voiceFramesFor(deviceFrames), 64, 4096);
            _block.resize(frames);
            _pull(_block);
            _pending += _converter.convert(_block);
        }
        qint64 size = std::min<qint64>(maxSize, _pending.size());
        // Only whole frames leave: with 4-byte frames and a maxSize of 1026, 1024 bytes are copied
        // and the rest waits in _pending.
        size -= size % _format.bytesPerFrame();
        std::memcpy(data, _pending.constData(), std::size_t(size));
        _pending.remove(0, size);
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    [[nodiscard]] qint64 bytesAvailable() const override { return 1 << 16; } // an endless stream
    [[nodiscard]] bool isSequential() const override { return true; }

private:
    Pull _pull;
    PlaybackConverter _converter;
    QAudioFormat _format;
    std::vector<float> _block;
    QByteArray _pending;
};

QtSpeaker::QtSpeaker() = default;

QtSpeaker::~QtSpeaker() { stop(); }

QString QtSpeaker::start(Pull pull)
{
    stop();
    QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return QStringLiteral("no audio output device");
    QAudioFormat format = VoiceFormat();
    if (!output.isFormatSupported(format))
        format = output.preferredFormat();
    _device = std::make_unique<PullDevice>(std::move(pull), format);
    _sink = std::make_unique<QAudioSink>(output, format);
    // Half a second ahead: on a busy machine the audio thread may wait that long for a core (with
    // a tenth, and with a quarter, the sound server ran dry and the person heard gaps). The
    // progress fill follows what the device has played (processedUSecs), not what it holds.
    _sink->setBufferSize(format.bytesForDuration(BufferMicroseconds));
    _sink->start(_device.get());
    if (_sink->error() != QAudio::NoError) {
        stop();
        return QStringLiteral("the audio output could not be opened");
    }
    return {};
}

void QtSpeaker::stop()
{
    if (_sink)
        _sink->stop();
    // The sink reads from the PullDevice, so it has to go first.
    _sink.reset();
    _device.reset();
}

std::uint64_t QtSpeaker::playedFrames() const
{
    // Multiplying before dividing keeps parts of a second: 500,000 microseconds give 22,050. The
    // result counts voice frames, whatever rate the device runs at.
    return _sink ? std::uint64_t(_sink->processedUSecs()) * VoiceRate / 1000000 : 0;
}

} // namespace quorrel::audio
