import QtQuick
import QtQuick.Layouts
import Quorrel.WishList

// One wish whole (WishListView, PanelWishDetail): its whole text, the price, the button that opens
// its link, and on one's own list the editor's entry. A dimmed screen beneath takes every tap.
Item {
    id: dialog

    required property WishListView view

    objectName: view.PanelWishDetail.objectName + "Area"
    visible: view.PanelWishDetail.visible
    anchors.fill: parent

    ModalBlocker { cancel: dialog.view.BtCloseWishDetail }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45) }

    UiPanel {
        element: dialog.view.PanelWishDetail
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        height: Math.min(card.implicitHeight + 48, dialog.height - 80)
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { fill: parent; margins: 24 }
            spacing: 14

            Flickable {
                contentHeight: whole.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                implicitHeight: whole.implicitHeight
                Layout.fillWidth: true
                Layout.fillHeight: true
                UiText {
                    id: whole
                    element: dialog.view.TextWishDetail
                    width: parent.width
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
            UiText { element: dialog.view.TextWishDetailPrice; opacity: 0.8; Layout.fillWidth: true }
            UiButton { element: dialog.view.BtOpenWishLink; Layout.fillWidth: true }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                UiButton { element: dialog.view.BtCloseWishDetail; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view.BtEditWish; Layout.fillWidth: true }
            }
        }
    }
}
