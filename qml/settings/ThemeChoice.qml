import QtQuick
import Quorrel.Ui as Ui

// One theme button: a card with a swatch of the theme and its name. Its colours are the button's
// own (white, or dark for the current theme, which cannot be pressed); a tick marks the current one.
Item {
    id: choice

    required property Ui.Button element
    property color swatch: "white"
    readonly property bool current: !element.interactable

    objectName: element.objectName
    visible: element.visible
    implicitHeight: 96
    implicitWidth: 90

    function activate() { element.click() }

    Accessible.role: Accessible.RadioButton
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => choice.activate())
    Accessible.name: element.label ? element.label.text : ""
    Accessible.description: qsTr("Tema de colores")
    Accessible.checkable: true
    Accessible.checked: current
    Accessible.onPressAction: if (element.interactable) activate()

    Rectangle {
        anchors.fill: parent
        radius: Style.radius - 2
        color: tap.pressed ? Qt.darker(choice.element.background.color, 1.1) : choice.element.background.color
        border.width: choice.current ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }

    Rectangle {
        id: disc
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 14 }
        width: 36; height: 36; radius: 18
        color: choice.swatch
        border.width: 2
        border.color: Qt.rgba(0.5, 0.5, 0.5, 0.5)
        Text {
            anchors.centerIn: parent
            visible: choice.current
            text: "✓"
            color: choice.swatch.hslLightness > 0.5 ? "#333333" : "white"
            font.pixelSize: Style.scaled(20)
            font.bold: true
        }
    }

    Text {
        anchors { horizontalCenter: parent.horizontalCenter; top: disc.bottom; topMargin: 10 }
        text: choice.element.label ? choice.element.label.text : ""
        color: choice.element.label ? choice.element.label.color : "black"
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize
        font.bold: true
    }

    FocusRing { radius: Style.radius }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        enabled: choice.element.interactable
        onTapped: choice.activate()
    }
}
