#pragma once
// Stand-ins for the audio hardware, for tests without a sound server: a microphone the test feeds
// and a speaker that plays only when the test pulls from it. Everything between them is the real
// code (the player, its audio thread, the effect chain, the recorder).

#include "platform/audio/Microphone.h"
#include "platform/audio/Speaker.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace quorrel::voice::testing {

// Behaves as QtMicrophone does: listed devices, a clip of the asked length that fills as audio
// arrives, a failure reported later, a frozen clip after end().
class FakeMicrophone final : public audio::Microphone {
public:
    QStringList deviceNames{QStringLiteral("VirtualMic")};
    bool refuseStart = false; // the device is listed but cannot be opened
    int starts = 0;
    int ends = 0;

    [[nodiscard]] QStringList devices() const override { return deviceNames; }
    std::shared_ptr<audio::CaptureClip> start(const QString& device, double seconds, int rate,
                                              Failure onFailure) override;
    void end(const QString& device) override;

    // Delivers captured audio to the running capture.
    void feed(const std::vector<float>& samples);
    // The running capture fails, as a device that goes away does.
    void fail(const QString& reason);
    [[nodiscard]] bool capturing() const { return _clip != nullptr; }

private:
    std::shared_ptr<audio::CaptureClip> _clip;
    Failure _onFailure;
};

// Made on the audio thread by the player's factory; the test pulls from any thread.
class ManualSpeaker final : public audio::Speaker {
public:
    bool refuse = false;

    QString start(Pull pull) override;
    void stop() override;
    [[nodiscard]] std::uint64_t playedFrames() const override { return _played; }

    // Plays `seconds` of sound (in blocks of 1024 frames) and returns it; silence when stopped.
    std::vector<float> play(double seconds);
    [[nodiscard]] bool running() const;
    [[nodiscard]] int starts() const { return _starts; }

private:
    mutable std::mutex _mutex;
    Pull _pull;
    std::atomic<std::uint64_t> _played{0};
    std::atomic<int> _starts{0};
};

} // namespace quorrel::voice::testing
