#pragma once
// The recording animation's countdown hook: each "DecrementCounter" event of the animation (once a
// second while it runs) steps the recorder's countdown, so the animation sets its pace.
// Use on the main thread only.

#include "platform/clock/Lifetime.h"

namespace quorrel::ui {
class Animator;
}

class AudioRecorderController;

class RecordingImageAnimator {
public:
    RecordingImageAnimator(quorrel::ui::Animator& animator, AudioRecorderController& audioRecorderController);

    void DecrementCounter();

private:
    AudioRecorderController& _audioRecorderController;
    quorrel::clock::Lifetime _lifetime; // last: the event listener ends with this object
};
