import QtQuick
import QtQuick.Layouts
import Quorrel.Screens
import Quorrel.Ui as Ui

// The sign-in and registration panel (LoginView, PanelLogin): a sheet over the title screen. Which
// texts and buttons show (sign-in or registration mode) follows the elements' visibility.
UiPanel {
    id: sheet

    required property LoginView view
    readonly property color ink: view.TextInfoLogin.color
    readonly property color accent: view.BtLogin.background.color
    // Enter in a field sends the form that shows: sign-in or registration.
    readonly property Ui.Button sendButton: view.BtLogin.visible ? view.BtLogin : view.BtRegister

    element: view.PanelLogin
    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
    width: Math.min(parent.width, Style.columnWidth)
    // The title screen's brand stays visible above the sheet; on short screens both draw closer.
    height: parent.height - (Style.compact(parent.height) ? 180 : 250)
    radius: 28

    // Squares off the bottom corners of the sheet.
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: parent.radius
        color: parent.color
    }

    // Scrolls only when the window is too short for the whole form.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, form.implicitHeight + form.anchors.topMargin + form.anchors.bottomMargin)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 28; topMargin: 30 }
            height: scroller.contentHeight - anchors.topMargin - anchors.bottomMargin
            spacing: Style.compact(sheet.parent.height) ? 8 : 12

            UiText { element: sheet.view.TextActionLogin; font.bold: true; Layout.fillWidth: true }
            UiText { element: sheet.view.TextActionRegister; font.bold: true; Layout.fillWidth: true }
            UiText { element: sheet.view.TextInfoLogin; opacity: 0.8; Layout.fillWidth: true }
            UiText { element: sheet.view.TextInfoRegister; opacity: 0.8; Layout.fillWidth: true }

            Item { Layout.preferredHeight: 4 }

            UiField {
                element: sheet.view.EmailText
                foreground: sheet.ink
                accent: sheet.accent
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                enterPresses: sheet.sendButton
                Layout.fillWidth: true
            }
            UiField {
                element: sheet.view.PasswordText
                foreground: sheet.ink
                accent: sheet.accent
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                enterPresses: sheet.sendButton
                Layout.fillWidth: true
            }

            Item { Layout.preferredHeight: 2 }

            UiButton { element: sheet.view.BtLogin; Layout.fillWidth: true }
            UiButton { element: sheet.view.BtRegister; Layout.fillWidth: true }
            UiButton { element: sheet.view.BtForgotPassword; kind: "link"; Layout.alignment: Qt.AlignHCenter }

            // Shown after a sign-in refused for an address not yet verified.
            UiText { element: sheet.view.TextUnverified; Layout.fillWidth: true }
            UiButton { element: sheet.view.BtResendVerification; kind: "outline"; Layout.fillWidth: true }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle { Layout.fillWidth: true; height: 1; color: Style.withAlpha(sheet.ink, 0.2) }
                Text {
                    text: qsTr("o")
                    color: Style.muted(sheet.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Style.withAlpha(sheet.ink, 0.2) }
            }

            UiButton {
                id: google
                element: sheet.view.BtLoginGoogle
                kind: "outline"
                Layout.fillWidth: true
                GoogleMark {
                    anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                }
            }

            Item { Layout.fillHeight: true }

            UiButton { element: sheet.view.BtLinkToRegister; kind: "link"; Layout.alignment: Qt.AlignHCenter }
            UiButton { element: sheet.view.BtLinkToLogin; kind: "link"; Layout.alignment: Qt.AlignHCenter }
        }
    }
}
