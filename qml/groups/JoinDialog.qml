import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// The join panel (JoinGroupView, PanelJoinGroup): a dimmed screen with a card that asks for the
// group's code. It takes every tap and key over the screen.
UiPanel {
    id: dialog

    required property JoinGroupView view
    readonly property color ink: view.TextJoinGroupInfo.color
    readonly property color accent: view.BtRealJoinGroup.background.color

    element: view.PanelJoinGroup
    anchors.fill: parent

    ModalBlocker { cancel: dialog.view.BtBackJoinGroup; accept: dialog.view.BtRealJoinGroup }

    UiPanel {
        element: dialog.view.PanelJoinGroupCard
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * Style.margin
        height: card.implicitHeight + 48
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 14

            UiText { element: dialog.view.TextJoinGroupTitle; font.bold: true; Layout.fillWidth: true }
            UiText { element: dialog.view.TextJoinGroupInfo; opacity: 0.8; Layout.fillWidth: true }
            UiField {
                element: dialog.view.IFCodeJoinGroup
                foreground: dialog.ink
                accent: dialog.accent
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLatin
                enterPresses: dialog.view.BtRealJoinGroup
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 6
                UiButton { element: dialog.view.BtBackJoinGroup; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view.BtRealJoinGroup; Layout.fillWidth: true }
            }
        }
    }
}
