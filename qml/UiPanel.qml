import QtQuick
import Quorrel.Ui as Ui

// A panel bound to a Panel element: shown with it, painted with its themed background.
Rectangle {
    required property Ui.Panel element

    objectName: element.objectName
    visible: element.visible
    color: element.background.color
}
