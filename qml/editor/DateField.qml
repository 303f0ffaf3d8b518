import QtQuick
import QtQuick.Controls.Basic
import Quorrel.Ui as Ui

// A date field bound to an InputField element: a tap (or the calendar glyph) selects it, which
// opens the date picker; focused from the keyboard (Tab) it takes typing like any field.
TextField {
    id: field

    required property Ui.InputField element
    property color foreground: "black"
    property color accent: "steelblue"

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    text: element.text
    placeholderText: element.placeholder
    color: foreground
    placeholderTextColor: Style.withAlpha(foreground, 0.5)
    selectionColor: Style.withAlpha(accent, 0.4)
    selectedTextColor: foreground
    font.family: Style.fontFamily
    font.pixelSize: Style.bodySize + 1
    implicitHeight: Style.controlHeight
    leftPadding: 14
    rightPadding: 48
    inputMethodHints: Qt.ImhDate | Qt.ImhNoPredictiveText

    onTextEdited: element.text = text
    onAccepted: element.submit()

    TapHandler { onTapped: field.element.select() }

    Image {
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        source: "editor/images/calendar.svg"
        sourceSize.width: 22
        sourceSize.height: 22
        opacity: 0.55
        layer.enabled: false
    }

    background: Rectangle {
        radius: Style.radius - 4
        color: Style.withAlpha(field.foreground, 0.05)
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? field.accent : Style.withAlpha(field.foreground, 0.22)
    }
}
