/*
 * Forwards the recording animation's countdown events to the recorder controller, which is held by
 * reference and so must outlive this object.
 */
#include "voice/recorder/RecordingImageAnimator.h"

#include "platform/ui/Animator.h"
#include "voice/recorder/AudioRecorderController.h"
#include "voice/recorder/AudioRecorderView.h"

RecordingImageAnimator::RecordingImageAnimator(quorrel::ui::Animator& animator,
                                               AudioRecorderController& audioRecorderController)
    : _audioRecorderController(audioRecorderController)
{
    // The lambda captures this, hence its tie to _lifetime; events with another name are ignored.
    animator.addEventListener(_lifetime, [this](const QString& event) {
        if (event == QLatin1String(quorrel::voice::AudioRecorderView::CountdownEvent))
            DecrementCounter();
    });
}

void RecordingImageAnimator::DecrementCounter() { _audioRecorderController.DecrementCounter(); }
