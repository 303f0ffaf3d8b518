import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// One chat of the group screen (ChatUI): its icon, title and unread mark; a touch anywhere opens
// it once the title is there.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row: until then the row
    // shows nothing rather than read a null item.
    required property ChatUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"

    objectName: "ChatUI"
    visible: item?.visible ?? false
    implicitHeight: 70

    readonly property bool unread: row.item?.TextUnread.visible ?? false
    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?.TextChat.text ?? ""
    Accessible.description: unread ? qsTr("%1 sin leer").arg(row.item?.TextUnread.text ?? "") : ""

    Rectangle {
        id: face
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius
        color: tap.pressed ? Qt.darker(row.card, 1.06) : row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        RowLayout {
            anchors { fill: parent; leftMargin: 12; rightMargin: 14 }
            spacing: 12

            Image {
                objectName: row.item?.ImageChat.objectName ?? ""
                visible: row.item?.ImageChat.visible ?? false
                source: row.item?.ImageChat.picture ?? ""
                sourceSize.width: 44
                sourceSize.height: 44
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
            }
            Text {
                objectName: row.item?.TextChat.objectName ?? ""
                visible: row.item?.TextChat.visible ?? false
                text: row.item?.TextChat.text ?? ""
                color: row.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.bodySize
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            // The unread mark: the card's colours swapped, so it reads in every theme.
            Rectangle {
                visible: row.item?.TextUnread.visible ?? false
                color: row.ink
                radius: height / 2
                Layout.preferredHeight: 24
                Layout.preferredWidth: Math.max(24, unreadCount.implicitWidth + 12)
                Text {
                    id: unreadCount
                    objectName: row.item?.TextUnread.objectName ?? ""
                    anchors.centerIn: parent
                    text: row.item?.TextUnread.text ?? ""
                    color: row.card
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                    font.bold: true
                }
            }
            Text {
                text: "›"
                color: Style.muted(row.ink)
                font.pixelSize: Style.scaled(30)
            }
        }
    }

    Item {
        objectName: row.item?.Button.objectName ?? ""
        anchors.fill: face
        visible: row.item?.Button.visible ?? false
        enabled: row.item?.Button.interactable ?? false
        Accessible.role: Accessible.Button
        activeFocusOnTab: true
        Keys.onPressed: (event) => Style.pressOnKey(event, () => row.item?.Button.click())
        Accessible.name: qsTr("Abrir %1").arg(row.item?.TextChat.text ?? "")
        Accessible.description: row.unread ? qsTr("%1 sin leer").arg(row.item?.TextUnread.text ?? "") : ""
        Accessible.onPressAction: row.item?.Button.click()
        FocusRing { radius: Style.radius }
        TapHandler {
            id: tap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: row.item?.Button.click()
        }
    }
}
