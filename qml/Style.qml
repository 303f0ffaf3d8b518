pragma Singleton
import QtQuick

// Measures shared by the whole design (colours come from the themed elements).
QtObject {
    readonly property string fontFamily: "DejaVu Sans"
    // Model font sizes are in the units of a phone's pixel grid; this maps them to our logical pixels.
    readonly property real textScale: 0.8
    readonly property int bodySize: 15
    readonly property int smallSize: 13
    readonly property int radius: 14
    readonly property int controlHeight: 48
    readonly property int margin: 20
    readonly property int headerHeight: 60
    // Answers that cannot be undone, the same in every theme.
    readonly property color destructiveColor: "#c62828"
    // Secondary texts (captions, times, placeholders) are their surface's ink at this strength,
    // which keeps them at 4.5:1 or more on every theme's surfaces.
    readonly property real mutedAlpha: 0.75

    // Windows shorter than a usual phone get tighter layouts.
    function compact(windowHeight) {
        return windowHeight < 720
    }
    function pixelSize(modelSize, fallback) {
        return modelSize > 0 ? Math.round(modelSize * textScale) : fallback
    }
    function withAlpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }
    function muted(c) {
        return withAlpha(c, mutedAlpha)
    }
}
