import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// One group of a group list (GroupUI): a card with the state icon, the name (elided when long),
// the draw date and, while one of its chats holds unread messages, the mark "Nuevos"; a touch
// anywhere on it presses the item's covering button.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row: until then the row
    // shows nothing rather than read a null item.
    required property GroupUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"

    objectName: "GroupUI"
    visible: item?.visible ?? false
    implicitHeight: 76

    readonly property string drawDate: row.item?._textDrawDate.text ?? ""
    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?._textName.text ?? ""
    Accessible.description: drawDate.length > 0 ? qsTr("Sorteo %1").arg(drawDate) : ""

    Rectangle {
        id: face
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 5; bottomMargin: 5 }
        radius: Style.radius
        color: tap.pressed ? Qt.darker(row.card, 1.06) : row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        RowLayout {
            anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
            spacing: 14

            Image {
                objectName: row.item?._imageState.objectName ?? ""
                visible: row.item?._imageState.visible ?? false
                source: row.item?._imageState.picture ?? ""
                sourceSize.width: 44
                sourceSize.height: 44
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Text {
                    objectName: row.item?._textName.objectName ?? ""
                    visible: row.item?._textName.visible ?? false
                    text: row.item?._textName.text ?? ""
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.bodySize + 2
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 5
                    visible: (row.item?._textDrawDate.visible ?? false) && (row.item?._textDrawDate.text ?? "").length > 0
                    Layout.fillWidth: true
                    Text {
                        text: qsTr("Sorteo")
                        color: Style.muted(row.ink)
                        font.family: Style.fontFamily
                        font.pixelSize: Style.smallSize
                    }
                    Text {
                        objectName: row.item?._textDrawDate.objectName ?? ""
                        text: row.item?._textDrawDate.text ?? ""
                        color: Style.withAlpha(row.ink, 0.8)
                        font.family: Style.fontFamily
                        font.pixelSize: Style.smallSize
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
            // The unread mark: the card's colours swapped, as on the chat rows, so it reads in every theme.
            Rectangle {
                visible: row.item?.TextUnread.visible ?? false
                color: row.ink
                radius: height / 2
                Layout.preferredHeight: 24
                Layout.preferredWidth: unreadMark.implicitWidth + 16
                Text {
                    id: unreadMark
                    objectName: row.item?.TextUnread.objectName ?? ""
                    anchors.centerIn: parent
                    text: row.item?.TextUnread.text ?? ""
                    color: row.card
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                    font.bold: true
                }
            }
            // A chevron: the card opens something.
            Text {
                text: "›"
                color: Style.muted(row.ink)
                font.pixelSize: Style.scaled(30)
            }
        }
    }

    // The covering button: presses the item's own button element.
    Item {
        objectName: row.item?._button.objectName ?? ""
        anchors.fill: face
        visible: row.item?._button.visible ?? false
        enabled: row.item?._button.interactable ?? false
        Accessible.role: Accessible.Button
        activeFocusOnTab: true
        Keys.onPressed: (event) => Style.pressOnKey(event, () => row.item?._button.click())
        Accessible.name: qsTr("Abrir %1").arg(row.item?._textName.text ?? "")
        Accessible.onPressAction: row.item?._button.click()
        FocusRing { radius: Style.radius }
        TapHandler {
            id: tap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: row.item?._button.click()
        }
    }
}
