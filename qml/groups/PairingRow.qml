import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// One pair of the draw (PairingUI): the giver, an arrow, the receiver; long names elide.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row: until then the row
    // shows nothing rather than read a null item.
    required property PairingUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"
    property color accent: "seagreen"

    objectName: "PairingUI"
    visible: item?.visible ?? false
    implicitHeight: 60

    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1 regala a %2").arg(row.item?._playerSecretText.text ?? "").arg(row.item?._playerVisibleText.text ?? "")

    Rectangle {
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius - 2
        color: row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
            spacing: 10

            Text {
                objectName: row.item?._playerSecretText.objectName ?? ""
                visible: row.item?._playerSecretText.visible ?? false
                text: row.item?._playerSecretText.text ?? ""
                color: row.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                font.bold: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            // The gift goes from the first name to the second.
            Text {
                text: "→"
                color: row.accent
                font.pixelSize: Style.scaled(22)
                font.bold: true
            }
            Text {
                objectName: row.item?._playerVisibleText.objectName ?? ""
                visible: row.item?._playerVisibleText.visible ?? false
                text: row.item?._playerVisibleText.text ?? ""
                color: row.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }
    }
}
