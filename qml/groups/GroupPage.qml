import QtQuick
import QtQuick.Layouts
import Quorrel.Screens
import Quorrel.WishList
import Quorrel.Ui as Ui

// The group screen (GroupScreenView, PanelChats): header with back, the group's name, its state
// icon and the group menu button; the details card; the draw's failure text; the group's chats in
// their three slots. The whole page scrolls when it does not fit.
UiPanel {
    id: page

    required property GroupScreenView view
    required property WishListView wishList
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage
    readonly property color ink: colours.inkColor

    element: view.PanelChats
    anchors.fill: parent

    component Label: UiText {
        opacity: 0.7
        font.pixelSize: Style.smallSize + 1
        wrapMode: Text.NoWrap
    }
    component Value: UiText {
        font.bold: true
        font.pixelSize: Style.bodySize
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        Layout.fillWidth: true
    }
    // One chat slot; the Repeater carries the slot's name for tests and the automation channel.
    component Slot: Column {
        id: slot
        required property Ui.ItemList list
        visible: list.visible
        Layout.fillWidth: true
        Repeater {
            objectName: slot.list.objectName
            model: slot.list
            ChatRow {
                width: parent.width
            }
        }
    }

    // Nothing beneath takes a tap or a key while the page shows.
    ModalBlocker { cancel: page.view.BtBackGroup }
    CardColours { id: colours; card: page.view.ImageChatCard; ink: page.view.TextChatCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1

        RowLayout {
            anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
            spacing: 6
            UiButton { element: page.view.BtBackGroup; kind: "back" }
            UiText {
                element: page.view.TextGroupName
                font.bold: true
                font.pixelSize: Style.scaled(20)
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            // The state icon on a light ring, so it reads on every header colour.
            Rectangle {
                objectName: page.view.ImageGroupState.objectName
                visible: page.view.ImageGroupState.visible
                color: page.view.ImageGroupState.color
                radius: width / 2
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Image {
                    anchors.centerIn: parent
                    source: page.view.ImageGroupState.picture
                    sourceSize.width: 34
                    sourceSize.height: 34
                }
            }
            UiButton { element: page.view.BtMenuGroup; kind: "menu" }
        }
    }

    Flickable {
        id: scroller
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 18 }
            spacing: 10

            UiPanel {
                element: page.view.PanelGroupDetails
                radius: Style.radius
                border.width: 1
                border.color: Style.withAlpha(page.ink, 0.08)
                implicitHeight: details.implicitHeight + 28
                Layout.fillWidth: true
                Layout.leftMargin: Style.margin - 4
                Layout.rightMargin: Style.margin - 4

                GridLayout {
                    id: details
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; topMargin: 14 }
                    columns: 2
                    columnSpacing: 14
                    rowSpacing: 8

                    Label { element: page.view.TextLabelDrawDate }
                    Value { element: page.view.TextGroupDrawDate }
                    Label { element: page.view.TextLabelGiftDate }
                    Value { element: page.view.TextGroupGiftDate }
                    Label { element: page.view.TextLabelRealDrawDate }
                    Value { element: page.view.TextGroupRealDrawDate }
                    Label { element: page.view.TextLabelPresupuesto }
                    Value { element: page.view.TextGroupPresupuesto }
                    UiText {
                        element: page.view.TextPreviousEdition
                        opacity: 0.8
                        font.italic: true
                        font.pixelSize: Style.smallSize + 1
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                    }
                    Label { element: page.view.TextLabelGroupCode }
                    // The short code, to read aloud; without one the long code sits on this row.
                    Value {
                        element: page.view.TextGroupShortCode
                        font.family: "monospace"
                        font.bold: true
                        font.pixelSize: Style.bodySize + 4
                        font.letterSpacing: 1.5
                    }
                    Label { element: page.view.TextLabelGroupLongCode }
                    Value {
                        element: page.view.TextGroupCode
                        font.family: "monospace"
                        font.pixelSize: Style.smallSize + 1
                        elide: Text.ElideMiddle
                    }
                    RowLayout {
                        spacing: 10
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        UiButton { element: page.view.BtCopyGroupCode; kind: "outline"; Layout.fillWidth: true }
                        UiButton { element: page.view.BtShareGroupCode; kind: "outline"; Layout.fillWidth: true }
                    }
                }
            }

            // Whom the signed-in user gives to, on a card of the theme's colours.
            UiText {
                element: page.view.TextMyReceiver
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                font.pixelSize: Style.bodySize + 2
                padding: 14
                Layout.fillWidth: true
                Layout.leftMargin: Style.margin - 4
                Layout.rightMargin: Style.margin - 4
                Rectangle {
                    anchors.fill: parent
                    z: -1
                    color: colours.cardColor
                    border.width: 1
                    border.color: Style.withAlpha(page.ink, 0.15)
                    radius: Style.radius
                }
            }

            WishListEntries {
                view: page.wishList
                Layout.fillWidth: true
                Layout.leftMargin: Style.margin - 4
                Layout.rightMargin: Style.margin - 4
            }

            // The draw's failure text, for a moment, on a soft red card.
            UiText {
                element: page.view._raffleResultText
                readonly property bool shown: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                padding: shown ? 12 : 0
                Layout.fillWidth: true
                Layout.preferredHeight: shown ? implicitHeight : 0
                Layout.leftMargin: Style.margin - 4
                Layout.rightMargin: Style.margin - 4
                Rectangle {
                    anchors.fill: parent
                    z: -1
                    visible: parent.shown
                    color: Qt.rgba(0.78, 0.16, 0.16, 0.12)
                    border.color: Qt.rgba(0.78, 0.16, 0.16, 0.5)
                    radius: Style.radius - 4
                }
            }

            UiText {
                element: page.view.TextChatsTitle
                font.bold: true
                font.pixelSize: Style.bodySize + 3
                Layout.topMargin: 10
                Layout.leftMargin: Style.margin
            }

            Slot { list: page.view.GlobalSlot }
            Slot { list: page.view.InvisibleSlot }
            Slot { list: page.view.VisibleSlot }
        }
    }
}
