import QtQuick
import Quorrel.Presentation

// The bar that says the server is out of reach (ConnectionView, PanelOffline): a dark strip under
// the header bar, over every view, the same in every theme; it takes no input, so what lies
// beneath stays usable (what is typed there goes out when the connection is back).
Rectangle {
    id: bar

    required property ConnectionView view

    objectName: view.PanelOffline.objectName
    visible: view.PanelOffline.visible
    anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: Style.headerHeight }
    height: message.implicitHeight + 14
    color: "#263238"

    Accessible.role: Accessible.AlertMessage
    Accessible.name: view.TextOffline.text

    UiText {
        id: message
        element: bar.view.TextOffline
        anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: Style.smallSize
        font.bold: true
    }
}
