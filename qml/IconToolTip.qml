import QtQuick
import QtQuick.Controls.Basic

// The tooltip of an icon control, saying what it does: shown after a moment of hovering, and at
// once while the control has the keyboard. Put it in the control, beside a HoverHandler.
ToolTip {
    required property bool hovered

    visible: text !== "" && parent.visible && (hovered || parent.activeFocus)
    delay: hovered ? 500 : 0
}
