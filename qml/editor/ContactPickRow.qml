import QtQuick
import QtQuick.Layouts
import Quorrel.Editor

// One contact of the editor's step 2 (ContactUI): an initial, the name and the phone number, and
// the tick that shows the contact is picked. The whole row is its button.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row (the contacts are listed
    // again for each search): until then the row shows nothing rather than read a null item.
    required property ContactUI item
    // The row's texts carry the theme's colour (set when the list is filled).
    readonly property color ink: item?.NameText.color ?? "transparent"
    readonly property color card: Style.withAlpha(ink, 0.05)

    objectName: item?.objectName ?? ""
    visible: item?.visible ?? false
    implicitHeight: 68

    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?.NameText.text ?? ""
    Accessible.description: row.item?.PhoneNumberText.text ?? ""

    Rectangle {
        objectName: row.item?.Button.objectName ?? ""
        visible: row.item?.Button.visible ?? false
        anchors { fill: parent; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius - 2
        color: tap.pressed ? Qt.darker(row.card, 1.06) : row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.1)

        function activate() { row.item?.Button.click() }
        Accessible.role: Accessible.CheckBox
        activeFocusOnTab: true
        Keys.onPressed: (event) => Style.pressOnKey(event, () => row.item?.Button.click())
        Accessible.name: row.item?.NameText.text ?? ""
        Accessible.checkable: true
        Accessible.checked: row.item?.IconSelected.visible ?? false
        Accessible.onToggleAction: activate()
        Accessible.onPressAction: activate()
        FocusRing { radius: Style.radius - 4 }
        TapHandler { id: tap; gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: row.item?.Button.click() }

        RowLayout {
            anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Style.withAlpha(row.ink, 0.1)
                Text {
                    anchors.centerIn: parent
                    text: (row.item?.NameText.text ?? "").charAt(0).toUpperCase() || "?"
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.bodySize + 2
                    font.bold: true
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                // Plain texts rather than UiText, whose element may not be null.
                Text {
                    objectName: row.item?.NameText.objectName ?? ""
                    visible: row.item?.NameText.visible ?? false
                    text: row.item?.NameText.text ?? ""
                    textFormat: Text.PlainText
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.pixelSize(row.item?.NameText.fontSize ?? 0, Style.bodySize)
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: row.item?.PhoneNumberText.objectName ?? ""
                    visible: row.item?.PhoneNumberText.visible ?? false
                    text: row.item?.PhoneNumberText.text ?? ""
                    textFormat: Text.PlainText
                    color: row.ink
                    opacity: Style.mutedAlpha
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Item {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Rectangle {
                    anchors.fill: parent
                    radius: 15
                    color: "transparent"
                    border.width: 2
                    border.color: Style.withAlpha(row.ink, 0.3)
                    visible: !(row.item?.IconSelected.visible ?? false)
                }
                Image {
                    objectName: row.item?.IconSelected.objectName ?? ""
                    anchors.fill: parent
                    visible: row.item?.IconSelected.visible ?? false
                    source: "editor/images/tick.svg"
                    sourceSize.width: 30
                    sourceSize.height: 30
                }
            }
        }
    }
}
