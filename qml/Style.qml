pragma Singleton
import QtQuick
import Quorrel.Ui as Ui

// Measures shared by the whole design (colours come from the themed elements).
QtObject {
    readonly property string fontFamily: "DejaVu Sans"
    // Model font sizes are in the units of a phone's pixel grid; this maps them to our logical pixels.
    readonly property real textScale: 0.8
    // The platform's text size over the usual one (FontScale): every text size goes through it,
    // and the controls grow with their labels.
    readonly property real fontScale: Ui.FontScale.factor
    readonly property int bodySize: scaled(15)
    readonly property int smallSize: scaled(13)
    readonly property int radius: 14
    readonly property int controlHeight: scaled(48)
    readonly property int margin: 20
    readonly property int headerHeight: 60
    // Content keeps to a column this wide, centred, on a wide window (a phone is narrower).
    readonly property int columnWidth: 600
    // Answers that cannot be undone, the same in every theme.
    readonly property color destructiveColor: "#c62828"
    // Secondary texts (captions, times, placeholders) are their surface's ink at this strength,
    // which keeps them at 4.5:1 or more on every theme's surfaces.
    readonly property real mutedAlpha: 0.75

    // Windows shorter than a usual phone get tighter layouts.
    function compact(windowHeight) {
        return windowHeight < 720
    }
    // A design size in pixels at the platform's text size.
    function scaled(pixels) {
        return Math.round(pixels * fontScale)
    }
    function pixelSize(modelSize, fallback) {
        return modelSize > 0 ? scaled(modelSize * textScale) : fallback
    }
    // Whether a key event presses the control that has the keyboard (Space, Enter, no modifier).
    function pressesControl(event) {
        return (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
            && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    }
    // Presses a control from the keyboard: Space or Enter run `press` and end the event.
    function pressOnKey(event, press) {
        if (pressesControl(event)) {
            event.accepted = true
            press()
        }
    }
    // Whether a Button element can be pressed by a key now: shown and interactable.
    function canPress(button) {
        return button !== null && button.visible && button.interactable
    }
    function withAlpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }
    function muted(c) {
        return withAlpha(c, mutedAlpha)
    }
}
