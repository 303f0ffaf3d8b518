#pragma once
// Sound output for the voice player: pulls mono float blocks at 44,100 Hz from a render function.
//
// Lives on the audio thread: start, stop and playedFrames are called there, and the pull function
// is called there too (the real one, QtSpeaker, in Qt Multimedia's pull mode). Tests use a speaker
// that pulls when the test asks, standing in for the hardware.

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace quorrel::audio {

class Speaker {
public:
    // Fills the block it is given.
    using Pull = std::function<void(std::span<float>)>;

    virtual ~Speaker() = default;

    // Starts (or restarts, dropping what it still held) pulling from `pull`. Returns an error text,
    // empty on success.
    virtual QString start(Pull pull) = 0;
    virtual void stop() = 0;
    // Frames pulled since start() that the device has already played (heard, as far as it knows).
    [[nodiscard]] virtual std::uint64_t playedFrames() const = 0;
};

} // namespace quorrel::audio
