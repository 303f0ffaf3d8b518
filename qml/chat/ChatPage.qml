pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Quorrel.Chat
import Quorrel.WishList
import Quorrel.Ui as Ui

// The chat screen (ChatView, PanelMessages): header with back and the chat's title, the messages
// under their day separators (GridMessages, one delegate per row kind), the "new messages" marker,
// and the bar with the text field, the microphone (a hidden giver's) and the send button.
UiPanel {
    id: page

    required property ChatView view
    required property WishListView wishList
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: view.PanelMessages
    anchors.fill: parent

    // Nothing beneath takes a tap, a drag or the wheel that lands on the page; Escape goes back.
    ModalBlocker { keyboard: false; cancel: page.view.BtBackMessages }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1

        RowLayout {
            anchors { fill: parent; leftMargin: 6; rightMargin: Style.margin }
            spacing: 6
            UiButton { element: page.view.BtBackMessages; kind: "back" }
            // Group name and role: two lines at most, smaller rather than cut.
            UiText {
                element: page.view.TextChatName
                font.bold: true
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                fontSizeMode: Text.Fit
                minimumPixelSize: Style.smallSize
                verticalAlignment: Text.AlignVCenter
                lineHeight: 0.95
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
            }
            // The giver's way to the receiver's wish list.
            GiftButton { element: page.wishList.BtChatWishList }
        }
    }

    ListView {
        id: list

        // What the person did last: at the newest message (1) or reading older ones (below 1).
        function reportPosition() {
            const range = contentHeight - height
            page.view.ScrollMessages.position = atYEnd || range <= 0 ? 1 : Math.max(0, (contentY - originY) / range)
        }

        // The list is the scroll view: it carries that element's name and visibility.
        objectName: page.view.ScrollMessages.objectName
        visible: page.view.ScrollMessages.visible
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: bar.top }
        clip: true
        model: page.view.GridMessages
        spacing: 6
        topMargin: 10
        bottomMargin: 10
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Mensajes")
        onMovementEnded: reportPosition()
        // A smaller view (the on-screen keyboard opening) keeps the newest message in sight.
        onHeightChanged: if (page.view.ScrollMessages.position >= 0.999) list.positionViewAtEnd()

        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
        }

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: MessageListModel.DaySeparator
                DaySeparator {
                    width: list.width
                    pill: page.view.templates.ImageDayMessage
                    label: page.view.templates.TextDayMessage
                }
            }
            DelegateChoice {
                roleValue: MessageListModel.MessageItem
                MessageBubble {
                    width: list.width
                    // A touch of the accent keeps the person's own bubbles apart in every theme.
                    ownColour: Qt.tint(page.view.templates.ImageMessageOwn.color, Style.withAlpha(page.view.BtSend.background.color, 0.16))
                    otherColour: page.view.templates.ImageMessageOther.color
                    ink: page.view.templates.TextMessageFont.color
                    accent: page.view.BtSend.background.color
                    onPlayRequested: (id) => page.view.clickPlayAudio(id)
                    onExpandRequested: (id) => page.view.expandMessage(id)
                }
            }
        }

        Connections {
            target: page.view
            function onScrollToEndRequested() { list.positionViewAtEnd() }
            function onOpenKeyboardRequested() { field.takeKeyboard() }
        }
    }

    UiButton {
        element: page.view.BtNewMessages
        anchors { horizontalCenter: parent.horizontalCenter; bottom: bar.top; bottomMargin: 12 }
        implicitHeight: 38
        z: 2
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: row.implicitHeight + 20
        color: page.view.templates.ImageMessageOther.color

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Style.withAlpha(page.view.templates.TextMessageFont.color, 0.12)
        }

        RowLayout {
            id: row
            anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
            width: column.width - 20
            spacing: 8
            ChatField {
                id: field
                element: page.view._textMessage
                foreground: page.view.templates.TextMessageFont.color
                accent: page.view.BtSend.background.color
                Layout.fillWidth: true
            }
            ChatIconButton { element: page.view._btAudioRecorder; icon: "microphone" }
            ChatIconButton { element: page.view.BtSend; icon: "send" }
        }
    }
}
