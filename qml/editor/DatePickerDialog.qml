import QtQuick
import QtQuick.Layouts
import Quorrel.Editor

// The date picker (DatePickerView, PanelDatePicker): a dimmed screen with a card holding the
// three wheels (day, month, year) and the back and confirm buttons. It takes every tap and key
// over the screen.
UiPanel {
    id: dialog

    required property DatePickerView view
    readonly property color ink: view.TextDatePickerTitle.color
    readonly property color accent: view._btConfirm.background.color

    element: view.PanelDatePicker
    anchors.fill: parent

    ModalBlocker { cancel: dialog.view._btBack; accept: dialog.view._btConfirm }

    UiPanel {
        element: dialog.view.PanelDatePickerCard
        anchors.centerIn: parent
        width: Math.min(parent.width, Style.columnWidth) - 2 * (Style.margin - 6)
        height: card.implicitHeight + 40
        radius: Style.radius + 4

        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
            spacing: 12

            UiText { element: dialog.view.TextDatePickerTitle; font.bold: true; horizontalAlignment: Text.AlignHCenter; Layout.fillWidth: true }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                DateWheel { element: dialog.view._dayDatePicker; accessibleName: qsTr("Día"); entries: dialog.view._dayContent; ink: dialog.ink; accent: dialog.accent; Layout.preferredWidth: (card.width - 12) * 0.22 }
                DateWheel { element: dialog.view._monthDatePicker; accessibleName: qsTr("Mes"); entries: dialog.view._monthContent; ink: dialog.ink; accent: dialog.accent; Layout.preferredWidth: (card.width - 12) * 0.46 }
                DateWheel { element: dialog.view._yearDatePicker; accessibleName: qsTr("Año"); entries: dialog.view._yearContent; ink: dialog.ink; accent: dialog.accent; Layout.preferredWidth: (card.width - 12) * 0.32 }
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                UiButton { element: dialog.view._btBack; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: dialog.view._btConfirm; Layout.fillWidth: true }
            }
        }
    }
}
