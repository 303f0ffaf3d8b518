import QtQuick
import QtQuick.Layouts
import Quorrel.Screens
import Quorrel.Ui as Ui

// The exclusions screen (ExclusionsView, PanelExclusions): the pairs the draw must not make,
// over the group screen, and for the administrator of an open group the form that adds one.
// The page scrolls; it takes every tap and key over the screen.
UiPanel {
    id: page

    required property ExclusionsView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage
    readonly property color ink: colours.inkColor
    readonly property color card: colours.cardColor
    property color accent: "#277a4b"

    element: view.PanelExclusions
    anchors.fill: parent

    ModalBlocker { cancel: page.view.BtBackExclusions }
    CardColours { id: colours; card: page.view.ImageExclusionCard; ink: page.view.TextExclusionCard }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        z: 1
        UiButton {
            id: back
            element: page.view.BtBackExclusions
            kind: "back"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.TextExclusionsTitle
            anchors { left: back.right; right: parent.right; rightMargin: Style.margin; verticalCenter: parent.verticalCenter }
            font.bold: true
            font.pixelSize: Style.scaled(20)
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }

    // One row of member chips: who does not give, or to whom.
    component Choices: Flow {
        id: flow
        required property Ui.ItemList list
        spacing: 8
        Layout.fillWidth: true
        // Named as its list: the automation channel finds a list's rows through the Repeater.
        Repeater {
            objectName: flow.list.objectName
            model: flow.list
            delegate: MemberChip {}
        }
    }

    Flickable {
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 14 }
            spacing: 8

            UiText {
                element: page.view.TextExclusionsInfo
                opacity: 0.8
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Layout.leftMargin: Style.margin
                Layout.rightMargin: Style.margin
            }

            Column {
                Layout.fillWidth: true
                Repeater {
                    objectName: page.view.GridExclusions.objectName
                    model: page.view.GridExclusions
                    delegate: ExclusionRow { width: parent?.width ?? 0 }
                }
            }

            UiPanel {
                element: page.view.PanelAddExclusion
                radius: Style.radius
                border.width: 1
                border.color: Style.withAlpha(page.ink, 0.08)
                implicitHeight: form.implicitHeight + 32
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: Style.margin - 4
                Layout.rightMargin: Style.margin - 4

                ColumnLayout {
                    id: form
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                    spacing: 10

                    UiText { element: page.view.TextGiverLabel; font.bold: true; Layout.fillWidth: true }
                    Choices { list: page.view.GridGiverChoices }
                    UiText { element: page.view.TextReceiverLabel; font.bold: true; Layout.fillWidth: true; Layout.topMargin: 4 }
                    Choices { list: page.view.GridReceiverChoices }
                    VoiceToggle {
                        element: page.view.ToggleOneWay
                        label: page.view.TextOneWay
                        accent: page.accent
                        Layout.fillWidth: true
                    }
                    UiText {
                        element: page.view.TextExclusionPreview
                        font.italic: true
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    UiButton {
                        element: page.view.BtAddExclusion
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
