import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// One line of the exclusions list (ExclusionUI): the sentence and, for the administrator of an
// open group, the remove button.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row: until then the row
    // shows nothing rather than read a null item.
    required property ExclusionUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"
    property color danger: "#e04848"

    objectName: "ExclusionUI"
    visible: item?.visible ?? false
    implicitHeight: Math.max(60, sentence.implicitHeight + 28)

    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?._textExclusion.text ?? ""

    Rectangle {
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius - 2
        color: row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 8 }
            spacing: 10

            // "Not to": a small barred circle.
            Rectangle {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                radius: 11
                color: "transparent"
                border.width: 2
                border.color: row.danger
                Rectangle {
                    anchors.centerIn: parent
                    width: 14; height: 2; radius: 1
                    color: row.danger
                    rotation: -45
                }
            }
            Text {
                id: sentence
                objectName: row.item?._textExclusion.objectName ?? ""
                text: row.item?._textExclusion.text ?? ""
                color: row.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RemoveButton {
                element: row.item?._btDelete ?? null
                danger: row.danger
                accessibleName: qsTr("Quitar la exclusión: %1").arg(row.item?._textExclusion.text ?? "")
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
            }
        }
    }
}
