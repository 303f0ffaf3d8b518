import QtQuick
import Quorrel.Screens
import Quorrel.Ui as Ui

// The archived list (GroupListView, PanelStoredGroups): the finished groups in name order, over
// the home view; a touch on one opens all its pairs. It takes every tap and key over the screen.
UiPanel {
    id: page

    required property GroupListView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: view.PanelStoredGroups
    anchors.fill: parent

    ModalBlocker { cancel: page.view.BtBackStoredGroups }
    CardColours { id: colours; card: page.view.ImageGroupCard; ink: page.view.TextGroupCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1
        UiButton {
            id: back
            element: page.view.BtBackStoredGroups
            kind: "back"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.TextStoredGroupsTitle
            anchors { left: back.right; right: parent.right; rightMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
            font.pixelSize: Style.scaled(20)
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }

    UiText {
        element: page.view.TextStoredGroupsEmpty
        visible: page.view.TextStoredGroupsEmpty.visible && page.view.GridStoredGroups.count === 0
        anchors { left: column.left; right: column.right; verticalCenter: parent.verticalCenter; margins: 40 }
        horizontalAlignment: Text.AlignHCenter
        opacity: 0.8
    }

    ListView {
        objectName: page.view.GridStoredGroups.objectName
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom; topMargin: 10 }
        model: page.view.GridStoredGroups
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 16
        delegate: GroupRow {
            width: ListView.view.width
        }
    }
}
