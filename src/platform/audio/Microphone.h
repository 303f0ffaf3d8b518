#pragma once
// Microphone capture: the capture devices, and a capture of at most a given length into a clip.
//
// `start` returns at once with the clip that the capture fills from the device's thread (samples
// beyond what was captured read as silence), or null when the device cannot be used. A capture
// that fails later (the device goes away, the sound server refuses it) calls `onFailure` on the
// main loop with a reason. `end` stops the capture and freezes the clip: what it holds then is what
// the recording kept. The real one is QtMicrophone; tests use a fake that they feed.
// Use the Microphone on the main thread; CaptureClip is thread-safe.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace quorrel::audio {

class CaptureClip {
public:
    explicit CaptureClip(std::size_t capacity) : _samples(capacity, 0.0f) {}

    // Sample count of the whole clip (the capture's full length).
    [[nodiscard]] std::size_t capacity() const { return _samples.size(); }
    // Samples captured so far.
    [[nodiscard]] std::size_t captured() const;
    // The first `count` samples (at most the capacity); silence past what was captured.
    [[nodiscard]] std::vector<float> samples(std::size_t count) const;

    // Appends captured samples; what does not fit, or comes after freeze(), is dropped.
    void append(std::span<const float> samples);
    void freeze();

private:
    mutable std::mutex _mutex;
    std::vector<float> _samples;
    std::size_t _captured = 0;
    bool _frozen = false;
};

class Microphone {
public:
    using Failure = std::function<void(QString)>;

    virtual ~Microphone() = default;

    // Names of the capture devices, in the platform's order.
    [[nodiscard]] virtual QStringList devices() const = 0;
    // Starts a capture of at most `seconds` at `rate` (mono float) from `device`.
    virtual std::shared_ptr<CaptureClip> start(const QString& device, double seconds, int rate, Failure onFailure) = 0;
    // Ends the capture on `device`, if one runs.
    virtual void end(const QString& device) = 0;
};

} // namespace quorrel::audio
