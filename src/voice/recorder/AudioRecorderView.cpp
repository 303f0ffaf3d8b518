/*
 * Builds the element tree of the voice recorder panel in its starting state and records how its
 * texts and colours follow the app's design. Each element is created under its parent, so one
 * hidden flag on a panel keeps its whole page off screen. The constructor finishes by filling the
 * design's lists with pointers to those elements, which design() hands out read-only. No button or
 * toggle is bound to an action here; the controller does that through references to these same
 * elements, so they have to outlive it.
 */
#include "voice/recorder/AudioRecorderView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::voice {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

// Parents come before children because each constructor takes its parent's pointer, and the design
// lists come last because they copy pointers that must already be set.
AudioRecorderView::AudioRecorderView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AudioRecorderView"));
    PanelAudioRecorder = new Panel("PanelAudioRecorder", this, hidden);
    BtBackAudio = new Button("BtBackAudio", PanelAudioRecorder, shown, Button::Label::None);
    SoundWaveImage = new Image("SoundWaveImage", PanelAudioRecorder, hidden, Qt::white);
    SoundWaveImageFilled = new Image("SoundWaveImageFilled", SoundWaveImage, shown, Qt::white);
    // The green picture is flagged as shown, so a fill of 0 is what keeps it empty until playback
    // raises the amount.
    SoundWaveImageFilled->setFillAmount(0);

    Panel1 = new Panel("Panel1", PanelAudioRecorder);
    TextRecordTitle = textWith(new Text("TextRecordTitle", Panel1), wording("AudioRecorderView", "Graba tu mensaje"));
    ImageAnimator = new Animator("ImageAnimator", Panel1);
    // Plain wording, as digits need no translation; "10" matches the controller's initial
    // _recordingCounter.
    TextCount = textWith(new Text("TextCount", Panel1), Wording::plain(QStringLiteral("10")));
    BtStart = buttonWith(new Button("BtStart", Panel1), wording("AudioRecorderView", "Grabar"));
    // Stop, Play and Next start hidden, so an idle page 1 offers only Start.
    BtStop = buttonWith(new Button("BtStop", Panel1, hidden), wording("AudioRecorderView", "Parar"));
    BtPlay = buttonWith(new Button("BtPlay", Panel1, hidden), wording("AudioRecorderView", "Escuchar"));
    BtNext = buttonWith(new Button("BtNext", Panel1, hidden), wording("AudioRecorderView", "Siguiente"));

    Panel2 = new Panel("Panel2", PanelAudioRecorder, hidden);
    TextEffectsTitle = textWith(new Text("TextEffectsTitle", Panel2), wording("AudioRecorderView", "Disfraza tu voz"));
    Toogle1 = new Toggle("Toogle1", Panel2);
    TextToogle1 = textWith(new Text("TextToogle1", Toogle1), wording("AudioRecorderView", "Eco"));
    Toogle2 = new Toggle("Toogle2", Panel2);
    TextToogle2 = textWith(new Text("TextToogle2", Toogle2), wording("AudioRecorderView", "Reverberación"));
    Toogle3 = new Toggle("Toogle3", Panel2);
    TextToogle3 = textWith(new Text("TextToogle3", Toogle3), wording("AudioRecorderView", "Gran sala"));
    Toogle4 = new Toggle("Toogle4", Panel2);
    TextToogle4 = textWith(new Text("TextToogle4", Toogle4), wording("AudioRecorderView", "Voz grave"));
    TextPitch = textWith(new Text("TextPitch", Panel2), wording("AudioRecorderView", "Tono"));
    // Whole values 0 to 3: the four pitches of the table.
    SliderPitch = new Slider("SliderPitch", Panel2, 0, 3, 1);
    BtPlay2 = buttonWith(new Button("BtPlay2", Panel2), wording("AudioRecorderView", "Escuchar con efectos"));
    // Hidden separately from Panel2, so opening page 2 does not reveal it.
    BtFinish = buttonWith(new Button("BtFinish", Panel2, hidden), wording("AudioRecorderView", "Enviar"));

    // BtPlay and BtPlay2 take a background colour instead of BUTTON, so their labels get their own
    // font entries.
    _design.themedElements = {
        {PanelAudioRecorder, ThemeDetailObject::MAIN_BACKGROUND2},
        {BtBackAudio, ThemeDetailObject::MAIN_FONT},
        {TextRecordTitle, ThemeDetailObject::MAIN_FONT},
        {TextCount, ThemeDetailObject::MAIN_FONT},
        {BtStart, ThemeDetailObject::BUTTON},
        {BtStop, ThemeDetailObject::BUTTON},
        {BtPlay, ThemeDetailObject::MAIN_BACKGROUND},
        {BtPlay->label(), ThemeDetailObject::MAIN_FONT},
        {BtNext, ThemeDetailObject::BUTTON},
        {TextEffectsTitle, ThemeDetailObject::MAIN_FONT},
        {TextToogle1, ThemeDetailObject::MAIN_FONT},
        {TextToogle2, ThemeDetailObject::MAIN_FONT},
        {TextToogle3, ThemeDetailObject::MAIN_FONT},
        {TextToogle4, ThemeDetailObject::MAIN_FONT},
        {TextPitch, ThemeDetailObject::MAIN_FONT},
        {BtPlay2, ThemeDetailObject::MAIN_BACKGROUND},
        {BtPlay2->label(), ThemeDetailObject::MAIN_FONT},
        {BtFinish, ThemeDetailObject::BUTTON},
    };
    _design.fittedTexts = {
        {TextRecordTitle, TextType::Header},
        {TextEffectsTitle, TextType::Header},
    };
}

} // namespace quorrel::voice
