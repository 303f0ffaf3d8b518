#pragma once
// The voice recorder panel of the chat screen: page 1 records (Start, Stop, the countdown and its
// animation, Play, Next), page 2 disguises the voice (four effect toggles, the pitch slider, the
// play-with-effect button and Finish). The two waveform pictures sit over both pages: the white
// one (base) with the green one (progress) inside it, so the green copy shows only while the
// white one does and is drawn over it, cut at its fill amount.
//
// Elements only; AudioRecorderController drives them. Use on the main thread only.

#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::voice {

class AudioRecorderView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelAudioRecorder)
    QUORREL_VIEW_ELEMENT(Button, BtBackAudio)
    QUORREL_VIEW_ELEMENT(Image, SoundWaveImage)
    QUORREL_VIEW_ELEMENT(Image, SoundWaveImageFilled)

    // Page 1: recording.
    QUORREL_VIEW_ELEMENT(Panel, Panel1)
    QUORREL_VIEW_ELEMENT(Text, TextRecordTitle)
    QUORREL_VIEW_ELEMENT(Animator, ImageAnimator)
    QUORREL_VIEW_ELEMENT(Text, TextCount)
    QUORREL_VIEW_ELEMENT(Button, BtStart)
    QUORREL_VIEW_ELEMENT(Button, BtStop)
    QUORREL_VIEW_ELEMENT(Button, BtPlay)
    QUORREL_VIEW_ELEMENT(Button, BtNext)

    // Page 2: effects.
    QUORREL_VIEW_ELEMENT(Panel, Panel2)
    QUORREL_VIEW_ELEMENT(Text, TextEffectsTitle)
    QUORREL_VIEW_ELEMENT(Toggle, Toogle1)
    QUORREL_VIEW_ELEMENT(Text, TextToogle1)
    QUORREL_VIEW_ELEMENT(Toggle, Toogle2)
    QUORREL_VIEW_ELEMENT(Text, TextToogle2)
    QUORREL_VIEW_ELEMENT(Toggle, Toogle3)
    QUORREL_VIEW_ELEMENT(Text, TextToogle3)
    QUORREL_VIEW_ELEMENT(Toggle, Toogle4)
    QUORREL_VIEW_ELEMENT(Text, TextToogle4)
    QUORREL_VIEW_ELEMENT(Text, TextPitch)
    QUORREL_VIEW_ELEMENT(Slider, SliderPitch)
    QUORREL_VIEW_ELEMENT(Button, BtPlay2)
    QUORREL_VIEW_ELEMENT(Button, BtFinish)

public:
    // The recording animation's event that steps the countdown, raised once a second while it runs.
    static constexpr auto CountdownEvent = "DecrementCounter";

    explicit AudioRecorderView(QObject* parent = nullptr);
    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::voice
