#pragma once
// The device microphone through Qt Multimedia (QAudioSource), on the audio thread.
//
// Asks the device for mono float at the capture rate and converts when it offers another format.
// A capture stops by itself once its clip is full. Use on the main thread.

#include "platform/audio/AudioThread.h"
#include "platform/audio/Microphone.h"

#include <QObject>
#include <QPointer>

namespace quorrel::audio {

class QtMicrophone final : public Microphone {
public:
    explicit QtMicrophone(AudioThread& thread);
    ~QtMicrophone() override;

    [[nodiscard]] QStringList devices() const override;
    std::shared_ptr<CaptureClip> start(const QString& device, double seconds, int rate, Failure onFailure) override;
    void end(const QString& device) override;

private:
    struct Capture;
    AudioThread& _thread;
    QObject _mainContext; // failures come back to the main loop through it
    std::shared_ptr<Capture> _capture;
};

} // namespace quorrel::audio
