import QtQuick
import Quorrel.Ui as Ui

// One line of the information panel's link list: the label and an arrow that says it leaves the app.
Item {
    id: link

    required property Ui.Button element
    property bool last: false

    objectName: element.objectName
    visible: element.visible
    implicitHeight: Style.controlHeight

    function activate() { element.click() }

    Accessible.role: Accessible.Link
    activeFocusOnTab: true
    Keys.onPressed: (event) => Style.pressOnKey(event, () => link.activate())
    Accessible.name: element.label ? element.label.text : ""
    Accessible.description: qsTr("Se abre fuera de la aplicación")
    Accessible.onPressAction: activate()

    Rectangle {
        anchors.fill: parent
        radius: Style.radius - 4
        color: tap.pressed ? Qt.darker(link.element.background.color, 1.08) : "transparent"
    }
    Text {
        anchors { left: parent.left; leftMargin: 16; right: arrow.left; verticalCenter: parent.verticalCenter }
        text: link.element.label ? link.element.label.text : ""
        color: link.element.label ? link.element.label.color : "black"
        font.family: Style.fontFamily
        font.pixelSize: Style.bodySize + 1
        elide: Text.ElideRight
    }
    Text {
        id: arrow
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: "↗"
        color: link.element.label ? Style.muted(link.element.label.color) : "gray"
        font.pixelSize: Style.bodySize + 3
    }
    Rectangle {
        visible: !link.last
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16; rightMargin: 16 }
        height: 1
        color: link.element.label ? Style.withAlpha(link.element.label.color, 0.12) : "transparent"
    }

    FocusRing { radius: Style.radius - 4 }
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: link.activate()
    }
}
