import QtQuick
import Quorrel.Screens

// Panels of the screens still to come (chats, messages, group menu, joining, recorder, information,
// settings, contacts): bound so that showing and hiding them works; their contents come later.
Item {
    id: panels

    required property LaterPanelsView view

    anchors.fill: parent

    UiPanel { element: panels.view.PanelInfo; anchors.fill: parent }
    UiPanel { element: panels.view.PanelAjustes; anchors.fill: parent }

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
