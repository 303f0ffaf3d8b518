import QtQuick
import QtQuick.Layouts
import Quorrel.Editor
import Quorrel.Screens

// The home view (PanelGroups): the header with the main menu button, the group list (empty until
// the group screens arrive) and the drop-down main menu (PanelMenu).
UiPanel {
    id: page

    required property HomeView view
    required property BackdropView backdrop
    required property GroupListView groups
    required property NewGroupView editor

    element: page.view.PanelGroups
    anchors.fill: parent

    BackgroundPicture { anchors.fill: parent; element: page.backdrop.ImageBackground }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.backdrop.ImageHeader

        UiText {
            element: page.view.TextGroupsTitle
            anchors { left: parent.left; leftMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
        }
        UiButton {
            element: page.view.BtMenu
            kind: "menu"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        }
    }

    GroupList {
        view: page.groups
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom }
    }

    ColumnLayout {
        visible: page.groups.GridGroups.count === 0
        anchors { left: column.left; right: column.right; verticalCenter: parent.verticalCenter; margins: 40 }
        spacing: 18

        // The picture sits on a disc a shade off the panel, clear of the background picture.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 220
            implicitHeight: 220
            radius: width / 2
            color: Qt.tint(page.color, Style.withAlpha(page.view.TextGroupsEmpty.color, 0.06))
            Image {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -4
                source: "images/empty-groups.svg"
                sourceSize.width: 170
                sourceSize.height: 170
            }
        }
        UiText {
            element: page.view.TextGroupsEmpty
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        UiButton { element: page.view.BtEmptyNewGroup; Layout.fillWidth: true }
        UiButton { element: page.view.BtEmptyJoinGroup; kind: "outline"; Layout.fillWidth: true }
    }

    MenuDismissArea { toggle: page.view.BtMenu; visible: dropDown.visible }

    // A soft shadow under the drop-down menu.
    Rectangle {
        visible: dropDown.visible
        x: dropDown.x; y: dropDown.y + 3
        width: dropDown.width; height: dropDown.height
        radius: dropDown.radius
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    UiPanel {
        id: dropDown
        element: page.view.PanelMenu
        anchors { right: column.right; top: header.bottom; rightMargin: 10; topMargin: 6 }
        width: 220
        height: menu.implicitHeight + 12
        radius: Style.radius
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.08)

        ModalBlocker { keyboard: false; cancel: page.view.BtMenu }

        Column {
            id: menu
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
            UiButton { element: page.view.BtProfile; kind: "option"; width: parent.width }
            UiButton { element: page.editor.BtNewGroup; kind: "option"; width: parent.width }
            UiButton { element: page.groups.BtJoinGroup; kind: "option"; width: parent.width }
            UiButton { element: page.groups.BtStoredGroups; kind: "option"; width: parent.width }
            UiButton { element: page.view.BtAjustes; kind: "option"; width: parent.width }
            UiButton { element: page.view.BtMoreInfo; kind: "option"; width: parent.width }
            UiButton { element: page.view.BtSignOut; kind: "option"; width: parent.width }
        }
    }
}
