import QtQuick

// The keyboard focus ring of a control: a dark ring around a light one, so that one of them stands
// out on every theme's page and on the control's own colour. Put it last in the control; it shows
// while the control has the keyboard. `inset` > 0 draws it inside a control that clips.
Item {
    id: ring

    property real radius: Style.radius
    property real inset: -5

    anchors.fill: parent
    anchors.margins: inset
    visible: parent.activeFocus

    Rectangle {
        anchors.fill: parent
        radius: ring.radius - ring.inset
        color: "transparent"
        border.width: 3
        border.color: "#1b1b1f"
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: ring.radius - ring.inset - 3
        color: "transparent"
        border.width: 2
        border.color: "#ffffff"
    }
}
