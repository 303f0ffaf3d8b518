import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// The forgotten-password panel (PasswordResetView, PanelPasswordReset): a dimmed screen with a card
// that asks for the account's address. It takes every tap and key over the screen.
UiPanel {
    id: dialog

    required property PasswordResetView view
    readonly property color ink: view.TextPasswordResetInfo.color
    readonly property color accent: view.BtSendPasswordReset.background.color

    element: view.PanelPasswordReset
    anchors.fill: parent

    ModalBlocker { cancel: dialog.view.BtBackPasswordReset; accept: dialog.view.BtSendPasswordReset }

    UiPanel {
        element: dialog.view.PanelPasswordResetCard
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        height: card.implicitHeight + 48
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 14

            UiText { element: dialog.view.TextPasswordResetTitle; font.bold: true; Layout.fillWidth: true }
            UiText { element: dialog.view.TextPasswordResetInfo; opacity: 0.8; Layout.fillWidth: true }
            UiField {
                element: dialog.view.IFEmailPasswordReset
                foreground: dialog.ink
                accent: dialog.accent
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                enterPresses: dialog.view.BtSendPasswordReset
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 6
                UiButton { element: dialog.view.BtBackPasswordReset; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view.BtSendPasswordReset; Layout.fillWidth: true }
            }
        }
    }
}
