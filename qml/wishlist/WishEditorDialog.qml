import QtQuick
import QtQuick.Layouts
import Quorrel.WishList

// The editor of one's own wish (WishListView, PanelWishEditor): the wish's text, an optional link
// and price, what is wrong with them, and save, remove (an existing wish) and cancel. A dimmed
// screen beneath takes every tap.
Item {
    id: dialog

    required property WishListView view
    readonly property color ink: view.TextWishEditorTitle.color
    readonly property color accent: view.BtSaveWish.background.color

    objectName: view.PanelWishEditor.objectName + "Area"
    visible: view.PanelWishEditor.visible
    anchors.fill: parent

    ModalBlocker { cancel: dialog.view.BtCancelWish; accept: dialog.view.BtSaveWish }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45) }

    UiPanel {
        element: dialog.view.PanelWishEditor
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        height: card.implicitHeight + 48
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 12

            UiText { element: dialog.view.TextWishEditorTitle; font.bold: true; Layout.fillWidth: true }
            UiField { element: dialog.view.IFWishText; enterPresses: dialog.view.BtSaveWish; foreground: dialog.ink; accent: dialog.accent; Layout.fillWidth: true }
            UiField {
                element: dialog.view.IFWishLink
                foreground: dialog.ink
                accent: dialog.accent
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                enterPresses: dialog.view.BtSaveWish
                Layout.fillWidth: true
            }
            UiField { element: dialog.view.IFWishPrice; enterPresses: dialog.view.BtSaveWish; foreground: dialog.ink; accent: dialog.accent; Layout.fillWidth: true }
            UiText {
                element: dialog.view.TextWishError
                // A red that reads on the light and the dark cards alike.
                color: Qt.tint(dialog.ink, Qt.rgba(0.86, 0.16, 0.16, 0.6))
                font.bold: true
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 4
                UiButton { element: dialog.view.BtCancelWish; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view.BtRemoveWish; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view.BtSaveWish; Layout.fillWidth: true }
            }
        }
    }
}
