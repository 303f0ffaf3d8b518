import QtQuick
import QtQuick.Layouts
import Quorrel.Presentation

// The confirmation panel (PanelConfirmation): a dimmed screen with the question and two answers.
UiPanel {
    id: page

    required property ConfirmationView view

    element: page.view.PanelConfirmation
    anchors.fill: parent

    // No tap on the dimmed area and no key reaches the views below.
    ModalBlocker { cancel: page.view.BtCancel; accept: page.view.BtConfirm }

    UiPanel {
        element: page.view.PanelConfirmationCard
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        height: card.implicitHeight + 48
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 22

            UiText {
                element: page.view.TextAction
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                UiButton { element: page.view.BtCancel; kind: "outline"; Layout.fillWidth: true }
                UiButton {
                    element: page.view.BtConfirm
                    kind: page.view.destructive ? "destructive" : "filled"
                    Layout.fillWidth: true
                }
            }
        }
    }
}
