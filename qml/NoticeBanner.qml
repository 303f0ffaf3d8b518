import QtQuick
import Quorrel.Presentation

// The notice banner (PanelMessage, TextMessage): colours come from the notice's kind.
Rectangle {
    id: banner

    required property NoticeView view

    objectName: banner.view.PanelMessage.objectName
    visible: banner.view.PanelMessage.visible
    color: banner.view.PanelMessage.color
    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16; bottomMargin: 28 }
    height: Math.max(56, message.implicitHeight + 32)
    radius: Style.radius

    UiText {
        id: message
        element: banner.view.TextMessage
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 18 }
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
    }
}
