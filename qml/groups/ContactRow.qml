import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// One member of the participants list (ContactEmailUI): an initial, the name and the address
// (both elided when long) and, for the administrator, the delete button.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row: until then the row
    // shows nothing rather than read a null item.
    required property ContactEmailUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"
    property color danger: "#e04848"

    objectName: "ContactEmailUI"
    visible: item?.visible ?? false
    implicitHeight: 72

    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?._textName.text ?? ""
    Accessible.description: row.item?._textEmail.text ?? ""

    Rectangle {
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius - 2
        color: row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        RowLayout {
            anchors { fill: parent; leftMargin: 14; rightMargin: 8 }
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Style.withAlpha(row.ink, 0.1)
                Text {
                    anchors.centerIn: parent
                    text: (row.item?._textName.text ?? "").charAt(0).toUpperCase() || "?"
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.bodySize + 2
                    font.bold: true
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: row.item?._textName.objectName ?? ""
                    visible: row.item?._textName.visible ?? false
                    text: row.item?._textName.text ?? ""
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.bodySize + 1
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: row.item?._textEmail.objectName ?? ""
                    visible: row.item?._textEmail.visible ?? false
                    text: row.item?._textEmail.text ?? ""
                    color: Style.muted(row.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            // Removes the member at once.
            RemoveButton {
                element: row.item?._btDelete ?? null
                danger: row.danger
                accessibleName: qsTr("Quitar a %1").arg(row.item?._textName.text ?? "")
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
            }
        }
    }
}
