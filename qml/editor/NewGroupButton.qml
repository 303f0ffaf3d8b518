import QtQuick
import Quorrel.Editor
import Quorrel.Screens

// The new-group entry (BtNewGroup) as a round button at the bottom of the home view: the one
// action every person comes for, in reach of the thumb. It shows with the home view.
Item {
    id: button

    required property NewGroupView view
    required property HomeView home
    readonly property color tint: view.BtNextStep1.background.color

    objectName: view.BtNewGroup.objectName
    visible: view.BtNewGroup.visible && home.PanelGroups.visible && !home.PanelMenu.visible
    enabled: view.BtNewGroup.interactable
    anchors { right: parent.right; bottom: parent.bottom; margins: Style.margin }
    width: label.implicitWidth + 74
    height: 56

    function activate() { view.BtNewGroup.click() }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tap.pressed ? Qt.darker(button.tint, 1.15) : button.tint
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }
    Image {
        id: plus
        anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
        source: "editor/images/plus.svg"
        sourceSize.width: 24
        sourceSize.height: 24
    }
    Text {
        id: label
        anchors { left: plus.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
        text: button.view.BtNewGroup.label.text
        color: button.view.BtNextStep1.label.color
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize
        font.bold: true
    }
    TapHandler { id: tap; onTapped: button.view.BtNewGroup.click() }
}
