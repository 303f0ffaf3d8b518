import QtQuick
import QtQuick.Layouts
import Quorrel.WishList
import Quorrel.Ui as Ui

// One member's wish list (WishListView, PanelWishList): header with back and the list's title,
// how many wishes it holds (one's own), the wishes or a text that says what a list is for, and
// the button that adds one. It takes every tap and key over the screen.
UiPanel {
    id: page

    required property WishListView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: view.PanelWishList
    anchors.fill: parent

    ModalBlocker { cancel: page.view.BtBackWishList }
    CardColours { id: colours; card: page.view.ImageWishCard; ink: page.view.TextWishCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1
        UiButton {
            id: back
            element: page.view.BtBackWishList
            kind: "back"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.TextWishListTitle
            anchors { left: back.right; right: parent.right; rightMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
            font.pixelSize: Style.scaled(20)
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
        }
    }

    // Before the draw, the other members' lists are a tap away.
    ListView {
        id: owners
        objectName: page.view.GridWishOwners.objectName
        visible: page.view.GridWishOwners.visible
        anchors { left: column.left; right: column.right; top: header.bottom; topMargin: visible ? 10 : 0 }
        leftMargin: Style.margin
        rightMargin: Style.margin
        height: visible ? 36 : 0
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.view.GridWishOwners
        delegate: WishOwnerChip {}
    }

    UiText {
        id: count
        element: page.view.TextWishCount
        anchors { left: column.left; right: column.right; top: owners.bottom; margins: Style.margin; topMargin: 12 }
        opacity: 0.75
        font.pixelSize: Style.smallSize + 1
        horizontalAlignment: Text.AlignRight
    }

    UiText {
        element: page.view.TextWishListEmpty
        anchors { left: column.left; right: column.right; top: count.bottom; margins: Style.margin; topMargin: 40 }
        horizontalAlignment: Text.AlignHCenter
        lineHeight: 1.15
    }

    ListView {
        objectName: page.view.GridWishes.objectName
        visible: page.view.GridWishes.visible
        anchors { left: column.left; right: column.right; top: count.bottom; bottom: add.top; topMargin: 6; bottomMargin: 8 }
        model: page.view.GridWishes
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: WishRow {
            width: ListView.view.width
        }
    }

    UiButton {
        id: add
        element: page.view.BtAddWish
        anchors { left: column.left; right: column.right; bottom: parent.bottom; margins: Style.margin }
        height: visible ? implicitHeight : 0
    }
}
