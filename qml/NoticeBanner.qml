import QtQuick
import Quorrel.Presentation

// The notice banner (PanelMessage, TextMessage): colours come from the notice's kind.
Rectangle {
    id: banner

    required property NoticeView view

    objectName: banner.view.PanelMessage.objectName
    visible: banner.view.PanelMessage.visible
    color: banner.view.PanelMessage.color
    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 28 }
    width: Math.min(parent.width, Style.columnWidth) - 32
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
