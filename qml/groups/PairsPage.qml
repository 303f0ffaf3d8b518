import QtQuick
import QtQuick.Layouts
import Quorrel.Screens
import Quorrel.Ui as Ui

// The pairs panel (RaffleResultView, _panelRaffleResult): every pair of the draw, giver then
// receiver, over the group screen or the archived list; the list scrolls. It takes every tap and
// key over the screen.
UiPanel {
    id: page

    required property RaffleResultView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage
    readonly property color ink: colours.inkColor

    element: view._panelRaffleResult
    anchors.fill: parent

    ModalBlocker { cancel: page.view._btBackRaffleResult }
    CardColours { id: colours; card: page.view.ImagePairCard; ink: page.view.TextPairCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1
        UiButton {
            id: back
            element: page.view._btBackRaffleResult
            kind: "back"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.TextRaffleResultTitle
            anchors { left: back.right; right: parent.right; rightMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
            font.pixelSize: Style.scaled(20)
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }

    RowLayout {
        id: columns
        anchors { left: column.left; right: column.right; top: header.bottom; topMargin: 14; leftMargin: Style.margin + 12; rightMargin: Style.margin + 12 }
        UiText { element: page.view.TextLabelGives; opacity: 0.7; font.pixelSize: Style.smallSize; Layout.fillWidth: true }
        UiText { element: page.view.TextLabelReceives; opacity: 0.7; font.pixelSize: Style.smallSize; horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }
    }

    ListView {
        objectName: page.view._gridPairings.objectName
        anchors { left: column.left; right: column.right; top: columns.bottom; bottom: repeat.visible ? repeat.top : parent.bottom; topMargin: 6 }
        model: page.view._gridPairings
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 16
        delegate: PairingRow {
            width: ListView.view.width
        }
    }

    // The administrator of a finished exchange starts next year's edition from here.
    UiButton {
        id: repeat
        element: page.view.BtRepeatFromResult
        anchors { left: column.left; right: column.right; bottom: parent.bottom; margins: Style.margin }
    }
}
