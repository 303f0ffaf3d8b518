import QtQuick
import Quorrel.Screens

// Panels of the screens still to come (contacts): bound so that showing and hiding them works; their contents come later.
Item {
    id: panels

    required property LaterPanelsView view

    anchors.fill: parent

    UiPanel {
        element: panels.view.PanelContacts
        anchors.fill: parent
        UiButton {
            element: panels.view.BtBackContacts
            anchors { right: parent.right; bottom: parent.bottom; margins: Style.margin }
            width: 140
        }
    }
}
