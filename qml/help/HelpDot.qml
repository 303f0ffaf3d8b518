import QtQuick
import Quorrel.Ui as Ui

// One index dot: its colour is the theme's, marked (main text colour) or not (second background).
Rectangle {
    required property Ui.Image modelData

    objectName: modelData.objectName
    visible: modelData.visible
    width: 10
    height: 10
    radius: 5
    color: modelData.color
    border.width: 1
    border.color: Qt.rgba(0.5, 0.5, 0.5, 0.35)
}
