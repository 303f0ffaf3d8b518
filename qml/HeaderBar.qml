import QtQuick
import Quorrel.Ui as Ui

// The bar at the top of full-screen views, coloured by the themed header picture (ImageHeader).
Rectangle {
    required property Ui.Image element

    objectName: element.objectName

    height: Style.headerHeight
    color: element.color
    visible: element.visible

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: 4
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.16) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
        }
    }
}
