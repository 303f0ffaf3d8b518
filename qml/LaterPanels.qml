import QtQuick

// Panels of the screens still to come (chats, messages, group menu, joining, recorder, information,
// settings, contacts): bound so that showing and hiding them works; their contents come later.
Item {
    id: panels

    required property QtObject screen

    anchors.fill: parent

    Repeater {
        model: ["PanelChats", "PanelMessages", "PanelMenuGroup", "PanelJoinGroup", "PanelAudioRecorder",
                "PanelInfo", "PanelAjustes"]
        UiPanel {
            required property string modelData
            element: panels.screen[modelData]
            anchors.fill: parent
        }
    }

    UiPanel {
        element: panels.screen.PanelContacts
        anchors.fill: parent
        UiButton {
            element: panels.screen.BtBackContacts
            anchors { right: parent.right; bottom: parent.bottom; margins: Style.margin }
            width: 140
        }
    }
}
