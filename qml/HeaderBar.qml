import QtQuick
import Quorrel.Ui as Ui

// The bar at the top of full-screen views, coloured by the themed header picture (ImageHeader).
// Its colour spans the window; what a page puts in it sits in the page's readable column.
Rectangle {
    id: bar

    required property Ui.Image element
    default property alias content: column.data

    objectName: element.objectName

    height: Style.headerHeight
    color: element.color
    visible: element.visible

    // Listed here: the bar's own children would otherwise go into the column.
    data: [
        ReadableColumn { id: column },
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.bottom }
            height: 4
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.16) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
            }
        }
    ]
}
