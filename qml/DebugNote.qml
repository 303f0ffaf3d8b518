import QtQuick
import Quorrel.Ui as Ui

// The debug element (TextDebugError): a small dark note at the top of the window, over every view,
// shown while the element holds text (the Google sign-in's failures, one a line). When the text is
// taller than the note, the newest lines show.
Rectangle {
    id: note

    required property Ui.Text element

    objectName: "DebugNote"
    visible: element.visible
    anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; margins: 8 }
    width: Math.min(parent.width, Style.columnWidth) - 16
    // At most three lines on a short screen, where the brand sits close above the sign-in sheet.
    height: Math.min(text.implicitHeight, Style.compact(parent.height) ? 48 : 112) + 16
    radius: 10
    color: Qt.rgba(0, 0, 0, 0.85)
    clip: true
    z: 10

    Text {
        id: text
        objectName: note.element.objectName
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10; bottomMargin: 8 }
        text: note.element.text
        color: "white"
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        wrapMode: Text.Wrap
    }
}
