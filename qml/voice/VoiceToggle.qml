import QtQuick
import Quorrel.Ui as Ui

// One effect switch of the recorder: its label and a drawn switch, in the accent colour when on.
Item {
    id: toggle

    required property Ui.Toggle element
    required property Ui.Text label
    required property color accent

    objectName: element.objectName
    visible: element.visible
    enabled: element.interactable
    opacity: enabled ? 1 : 0.5
    implicitHeight: 48

    Accessible.role: Accessible.CheckBox
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => toggle.element.isOn = !toggle.element.isOn)
    Accessible.name: label.text
    Accessible.checkable: true
    Accessible.checked: element.isOn
    Accessible.onToggleAction: element.isOn = !element.isOn
    Accessible.onPressAction: element.isOn = !element.isOn

    UiText {
        element: toggle.label
        anchors { left: parent.left; right: track.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        font.pixelSize: Style.bodySize + 1
    }

    Rectangle {
        id: track
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 52
        height: 30
        radius: height / 2
        color: toggle.element.isOn ? toggle.accent : Style.withAlpha(toggle.label.color, 0.25)

        Rectangle {
            width: 24
            height: 24
            radius: 12
            y: 3
            x: toggle.element.isOn ? parent.width - width - 3 : 3
            color: "white"
            border.color: Style.withAlpha("black", 0.15)
        }
    }

    FocusRing { radius: height / 2 }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: toggle.element.isOn = !toggle.element.isOn
    }
}
