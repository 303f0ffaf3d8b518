import QtQuick
import QtQuick.Layouts
import Quorrel.Ui as Ui
import Quorrel.Settings

// The information panel (PanelInfo): the help tour's card and the list of outside links.
UiPanel {
    id: page

    required property InfoView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: page.view.PanelInfo
    anchors.fill: parent

    ModalBlocker { keyboard: false; cancel: page.view.BtBackInfo }
    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        UiButton {
            element: page.view.BtBackInfo
            kind: "back"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        }
        UiText { element: page.view.TextInfoTitle; anchors.centerIn: parent; font.bold: true }
    }

    ColumnLayout {
        anchors { left: column.left; right: column.right; top: header.bottom; margins: Style.margin; topMargin: 24 }
        spacing: 16

        UiPanel {
            element: page.view.PanelInfoHelp
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: help.implicitHeight + 36

            ColumnLayout {
                id: help
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
                spacing: 12
                UiText { element: page.view.TextInfoHelp; Layout.fillWidth: true }
                UiButton { element: page.view.BtAyuda; Layout.fillWidth: true }
            }
        }

        UiPanel {
            element: page.view.PanelInfoLinks
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: links.implicitHeight + 12

            Column {
                id: links
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
                InfoLink { element: page.view.BtCondicionesUso; width: parent.width }
                InfoLink { element: page.view.BtVideoTutorial; width: parent.width }
                InfoLink { element: page.view.BtDonaciones; width: parent.width }
                InfoLink { element: page.view.BtValoracion; width: parent.width }
                InfoLink { element: page.view.BtLinkPortfolio; width: parent.width }
                InfoLink { element: page.view.BtLinkUpdate; width: parent.width; last: true }
            }
        }

        UiText {
            element: page.view.TextVersion
            horizontalAlignment: Text.AlignHCenter
            opacity: 0.7
            fallbackSize: Style.smallSize
            Layout.fillWidth: true
        }
    }
}
