import QtQuick
import Quorrel.Screens
import Quorrel.Ui as Ui

// The participants list (PlayersView, PanelPlayers): the group's members in their stored order,
// over the group screen; the list scrolls. It takes every tap and key over the screen.
UiPanel {
    id: page

    required property PlayersView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: view.PanelPlayers
    anchors.fill: parent

    ModalBlocker { cancel: page.view.BtBackPlayers }
    CardColours { id: colours; card: page.view.ImagePlayerCard; ink: page.view.TextPlayerCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1
        UiButton {
            id: back
            element: page.view.BtBackPlayers
            kind: "back"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.PlayerTitle
            anchors { left: back.right; right: parent.right; rightMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
            font.pixelSize: Style.scaled(20)
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
        }
    }

    ListView {
        objectName: page.view.GridPlayers.objectName
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom; topMargin: 10 }
        model: page.view.GridPlayers
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 16
        delegate: ContactRow {
            width: ListView.view.width
        }
    }
}
