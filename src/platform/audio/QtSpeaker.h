#pragma once
// The default output device through Qt Multimedia (QAudioSink in pull mode).
//
// Asks the device for mono float at 44,100 Hz and converts when it offers another format.
// Make, use and delete it on the audio thread (see Speaker).

#include "platform/audio/Speaker.h"

#include <memory>

class QAudioSink;

namespace quorrel::audio {

class QtSpeaker final : public Speaker {
public:
    // How far ahead of the sound the device is filled.
    static constexpr qint64 BufferMicroseconds = 500000;

    QtSpeaker();
    ~QtSpeaker() override;

    QString start(Pull pull) override;
    void stop() override;
    [[nodiscard]] std::uint64_t playedFrames() const override;

private:
    class PullDevice;
    std::unique_ptr<PullDevice> _device;
    std::unique_ptr<QAudioSink> _sink;
};

} // namespace quorrel::audio
