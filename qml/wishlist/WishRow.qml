import QtQuick
import QtQuick.Layouts
import Quorrel.WishList
import Quorrel.Ui as Ui

// One wish (WishUI): its text on two lines at most, the link's host and the price beneath, and on
// one's own list the buttons that move it. A touch shows it whole.
Item {
    id: row

    // The list deletes a removed item a moment before it drops this row.
    required property WishUI item
    readonly property color card: item?.card.color ?? "transparent"
    readonly property color ink: item?.ink.color ?? "transparent"

    objectName: "WishUI"
    visible: item?.visible ?? false
    implicitHeight: Math.max(68, body.implicitHeight + 24)

    Accessible.role: Accessible.ListItem
    Accessible.name: row.item?.TextWish.text ?? ""
    Accessible.description: [row.item?.TextWishPrice.visible ? row.item.TextWishPrice.text : "",
                              row.item?.TextWishHost.visible ? row.item.TextWishHost.text : ""].filter(t => t.length > 0).join(", ")

    component Mover: Item {
        id: mover
        property Ui.Button element: null
        property bool up: true
        property color ink: "black"
        objectName: element?.objectName ?? ""
        visible: element?.visible ?? false
        Accessible.role: Accessible.Button
        activeFocusOnTab: true
        Keys.onPressed: (event) => Style.pressOnKey(event, () => mover.element?.click())
        Accessible.name: up ? qsTr("Subir el deseo") : qsTr("Bajar el deseo")
        Accessible.onPressAction: element?.click()
        implicitWidth: 36
        implicitHeight: 32
        Rectangle {
            anchors.fill: parent
            radius: Style.radius - 6
            color: Style.withAlpha(mover.ink, moverTap.pressed ? 0.16 : 0.06)
        }
        Text {
            anchors.centerIn: parent
            text: mover.up ? "▲" : "▼"
            color: mover.ink
            font.pixelSize: Style.scaled(14)
        }
        HoverHandler { id: moverHover }
        IconToolTip { hovered: moverHover.hovered; text: mover.Accessible.name }
        FocusRing { radius: Style.radius - 4 }
        TapHandler {
            id: moverTap
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: mover.element?.click()
        }
    }

    Rectangle {
        anchors { fill: parent; leftMargin: Style.margin - 4; rightMargin: Style.margin - 4; topMargin: 4; bottomMargin: 4 }
        radius: Style.radius - 2
        color: row.card
        border.width: 1
        border.color: Style.withAlpha(row.ink, 0.08)

        Item {
            objectName: row.item?.BtWish.objectName ?? ""
            anchors.fill: parent
            Accessible.role: Accessible.Button
            activeFocusOnTab: true
            Keys.onPressed: (event) => Style.pressOnKey(event, () => row.item?.BtWish.click())
            Accessible.name: qsTr("Ver el deseo: %1").arg(row.item?.TextWish.text ?? "")
            Accessible.onPressAction: row.item?.BtWish.click()
            FocusRing { radius: Style.radius - 4 }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: row.item?.BtWish.click()
            }
        }

        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 10 }
            spacing: 8

            ColumnLayout {
                id: body
                spacing: 3
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                Text {
                    objectName: row.item?.TextWish.objectName ?? ""
                    text: row.item?.TextWish.text ?? ""
                    textFormat: Text.PlainText
                    color: row.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.bodySize
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 10
                    visible: (row.item?.TextWishHost.visible ?? false) || (row.item?.TextWishPrice.visible ?? false)
                    Layout.fillWidth: true
                    Text {
                        objectName: row.item?.TextWishHost.objectName ?? ""
                        visible: row.item?.TextWishHost.visible ?? false
                        text: "🔗 " + (row.item?.TextWishHost.text ?? "")
                        textFormat: Text.PlainText
                        color: row.ink
                        opacity: 0.75
                        font.family: Style.fontFamily
                        font.pixelSize: Style.smallSize
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth) + 1
                    }
                    Text {
                        objectName: row.item?.TextWishPrice.objectName ?? ""
                        visible: row.item?.TextWishPrice.visible ?? false
                        text: row.item?.TextWishPrice.text ?? ""
                        textFormat: Text.PlainText
                        color: row.ink
                        opacity: 0.75
                        font.family: Style.fontFamily
                        font.pixelSize: Style.smallSize
                        font.bold: true
                        elide: Text.ElideRight
                        // The host gives way first; a long price elides past this.
                        Layout.preferredWidth: Math.min(Math.ceil(implicitWidth) + 1, 130)
                    }
                }
            }
            Column {
                spacing: 4
                Layout.alignment: Qt.AlignVCenter
                Mover { element: row.item?.BtWishUp ?? null; up: true; ink: row.ink }
                Mover { element: row.item?.BtWishDown ?? null; up: false; ink: row.ink }
            }
        }
    }
}
