import QtQuick
import QtQuick.Layouts

// The confirmation panel (PanelConfirmation): a dimmed screen with the question and two answers.
UiPanel {
    id: view

    required property QtObject screen

    element: screen.PanelConfirmation
    anchors.fill: parent

    // Taps on the dimmed area must not reach the views below.
    TapHandler {}

    UiPanel {
        element: view.screen.PanelConfirmationCard
        anchors.centerIn: parent
        width: parent.width - 2 * Style.margin
        height: card.implicitHeight + 48
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 22

            UiText {
                element: view.screen.TextAction
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                UiButton { element: view.screen.BtCancel; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: view.screen.BtConfirm; Layout.fillWidth: true }
            }
        }
    }
}
