import QtQuick
import QtQuick.Layouts
import Quorrel.Editor
import Quorrel.Ui as Ui

// The group editor (NewGroupView, PanelNewGroup), full screen: the header with back and the title;
// step 1, the card with the name, the two dates (picked or typed) and the budget, Next and the way
// to the contacts; step 2, the contacts who have an account, each with its tick, the finish
// button and the app's link to invite the others. Both steps scroll when they do not fit.
UiPanel {
    id: page

    required property NewGroupView view
    required property DatePickerView picker
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage
    readonly property color ink: view.TextNameCaption.color
    readonly property color accent: view.BtNextStep1.background.color
    readonly property color card: view.PanelStep1.background.color

    element: view.PanelNewGroup
    anchors.fill: parent

    ModalBlocker { keyboard: false; cancel: page.view.BtBack }

    component Caption: UiText {
        opacity: 0.75
        font.pixelSize: Style.smallSize
        font.bold: true
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.topMargin: 6
    }

    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage

        UiButton {
            element: page.view.BtBack
            kind: "back"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.HeaderLabel
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            font.bold: true
        }
    }

    Flickable {
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom }
        visible: page.view.PanelStep1.visible
        contentHeight: step1.height + 2 * Style.margin
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        UiPanel {
            id: step1
            element: page.view.PanelStep1
            x: Style.margin
            y: Style.margin
            width: parent.width - 2 * Style.margin
            height: fields.implicitHeight + 44
            radius: Style.radius

            ColumnLayout {
                id: fields
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 8

                Caption { element: page.view.TextNameCaption; Layout.topMargin: 0 }
                UiField { element: page.view.TextNewGroupName; enterPresses: page.view.BtNextStep1; foreground: page.ink; accent: page.accent; Layout.fillWidth: true }
                Caption { element: page.view.TextDrawDateCaption }
                DateField { element: page.view.IFDrawDate; enterPresses: page.view.BtNextStep1; picker: page.picker; foreground: page.ink; accent: page.accent; Layout.fillWidth: true }
                Caption { element: page.view.TextGiftDateCaption }
                DateField { element: page.view.IFGiftDate; enterPresses: page.view.BtNextStep1; picker: page.picker; foreground: page.ink; accent: page.accent; Layout.fillWidth: true }
                Caption { element: page.view.TextPresupuestoCaption }
                UiField { element: page.view.IFPresupuesto; enterPresses: page.view.BtNextStep1; foreground: page.ink; accent: page.accent; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 8 }
                UiButton { element: page.view.BtNextStep1; Layout.fillWidth: true }
                UiButton { element: page.view.BtGoToStep2; kind: "outline"; Layout.fillWidth: true }
            }
        }
    }

    UiPanel {
        id: step2
        element: page.view.PanelStep2
        anchors { left: column.left; right: column.right; top: header.bottom; bottom: parent.bottom; margins: Style.margin }
        radius: Style.radius

        ColumnLayout {
            anchors { fill: parent; margins: 16 }
            spacing: 10

            UiText { element: page.view.TextContactsTitle; font.bold: true; Layout.fillWidth: true }
            UiText {
                element: page.view.TextContactsInfo
                opacity: 0.8
                font.pixelSize: Style.smallSize + 1
                Layout.fillWidth: true
            }
            ListView {
                objectName: page.view.GridContacts.objectName
                visible: page.view.GridContacts.visible
                model: page.view.GridContacts
                clip: true
                spacing: 2
                Layout.fillWidth: true
                Layout.fillHeight: true
                delegate: ContactPickRow {
                    width: ListView.view.width
                }
            }
            UiButton { element: page.view.BtNextStep2; Layout.fillWidth: true }
            UiButton { element: page.view.BtShareAppLink; kind: "outline"; Layout.fillWidth: true }
        }
    }
}
