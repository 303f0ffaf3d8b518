import QtQuick
import QtQuick.Layouts
import Quorrel.Screens

// The profile and display-name panel (PanelDisplayName): the account's information card and the
// name editor card; without its back button it is the mandatory name entry of a new account.
UiPanel {
    id: page

    required property ProfileView view
    required property BackdropView backdrop
    readonly property color ink: page.view.TextEmail.color
    readonly property color accent: page.view.BtAddDisplayName.background.color

    element: page.view.PanelDisplayName
    anchors.fill: parent

    // The name entry lies over the sign-in sheet: no tap or key may reach it (its Google button
    // would skip the mandatory name).
    ModalBlocker { cancel: page.view.BtBackDisplayName }

    BackgroundPicture { anchors.fill: parent; element: page.backdrop.ImageBackground }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.backdrop.ImageHeader

        UiButton {
            element: page.view.BtBackDisplayName
            kind: "back"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: page.view.TextProfileTitle
            anchors.centerIn: parent
            font.bold: true
        }
    }

    ColumnLayout {
        anchors { left: column.left; right: column.right; top: header.bottom; margins: Style.margin; topMargin: 28 }
        spacing: 18

        // The initial of the name, or a gift for a new account that has none yet.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 84; height: 84; radius: 42
            color: page.accent
            Text {
                anchors.centerIn: parent
                readonly property string name: page.view.TextDisplayName.text
                text: name.length > 0 && page.view.PanelInfoDisplayName.visible ? name.charAt(0).toUpperCase() : ""
                color: page.view.BtAddDisplayName.label.color
                font.family: Style.fontFamily
                font.pixelSize: Style.scaled(38)
                font.bold: true
            }
            Image {
                anchors.centerIn: parent
                visible: !page.view.PanelInfoDisplayName.visible || page.view.TextDisplayName.text.length === 0
                source: "images/logo.svg"
                sourceSize.width: 52
                sourceSize.height: 52
            }
        }

        UiPanel {
            element: page.view.PanelInfoDisplayName
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: info.implicitHeight + 40

            ColumnLayout {
                id: info
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 6

                Text {
                    text: qsTr("Correo electrónico")
                    color: Style.muted(page.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                }
                UiText { element: page.view.TextEmail; elide: Text.ElideMiddle; wrapMode: Text.NoWrap; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 8 }
                Text {
                    text: qsTr("Nombre")
                    color: Style.muted(page.ink)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                }
                UiText { element: page.view.TextDisplayName; font.bold: true; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 10 }
                UiButton { element: page.view.BtChangeDisplayName; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 8 }
                UiText {
                    element: page.view.TextPhoneNumberCaption
                    opacity: Style.mutedAlpha
                    font.pixelSize: Style.smallSize
                    Layout.fillWidth: true
                }
                UiField {
                    element: page.view.InputFieldPhoneNumber
                    foreground: page.ink
                    accent: page.accent
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    enterPresses: page.view.BtSavePhoneNumber
                    Layout.fillWidth: true
                }
                UiButton { element: page.view.BtSavePhoneNumber; kind: "outline"; Layout.fillWidth: true }
                UiButton { element: page.view.BtProfileSignOut; kind: "outline"; Layout.fillWidth: true; Layout.topMargin: 12 }
                UiButton { element: page.view.BtDeleteAccount; kind: "link"; Layout.alignment: Qt.AlignHCenter }
            }
        }

        UiPanel {
            element: page.view.PanelChangeDisplayName
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: editor.implicitHeight + 40

            ColumnLayout {
                id: editor
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 14

                UiText { element: page.view.TextChangeDisplayName; font.bold: true; Layout.fillWidth: true }
                UiField {
                    element: page.view.InputFieldDisplayName
                    enterPresses: page.view.BtAddDisplayName
                    foreground: page.ink
                    accent: page.accent
                    Layout.fillWidth: true
                }
                UiButton { element: page.view.BtAddDisplayName; Layout.fillWidth: true }
            }
        }
    }
}
