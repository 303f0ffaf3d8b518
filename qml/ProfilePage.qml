import QtQuick
import QtQuick.Layouts

// The profile and display-name panel (PanelDisplayName): the account's information card and the
// name editor card; without its back button it is the mandatory name entry of a new account.
UiPanel {
    id: view

    required property QtObject screen
    readonly property color ink: screen.TextEmail.color
    readonly property color accent: screen.BtAddDisplayName.background.color

    element: screen.PanelDisplayName
    anchors.fill: parent

    BackgroundPicture { anchors.fill: parent; element: view.screen.ImageBackground }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: view.screen.ImageHeader

        UiButton {
            element: view.screen.BtBackDisplayName
            kind: "back"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        }
        UiText {
            element: view.screen.TextProfileTitle
            anchors.centerIn: parent
            font.bold: true
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: Style.margin; topMargin: 28 }
        spacing: 18

        // The initial of the name, or a gift for a new account that has none yet.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 84; height: 84; radius: 42
            color: view.accent
            Text {
                anchors.centerIn: parent
                readonly property string name: view.screen.TextDisplayName.text
                text: name.length > 0 && view.screen.PanelInfoDisplayName.visible ? name.charAt(0).toUpperCase() : ""
                color: view.screen.BtAddDisplayName.label.color
                font.family: Style.fontFamily
                font.pixelSize: 38
                font.bold: true
            }
            Image {
                anchors.centerIn: parent
                visible: !view.screen.PanelInfoDisplayName.visible || view.screen.TextDisplayName.text.length === 0
                source: "images/logo.svg"
                sourceSize.width: 52
                sourceSize.height: 52
            }
        }

        UiPanel {
            element: view.screen.PanelInfoDisplayName
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: info.implicitHeight + 40

            ColumnLayout {
                id: info
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 6

                Text {
                    text: qsTr("Correo electrónico")
                    color: Style.withAlpha(view.ink, 0.6)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                }
                UiText { element: view.screen.TextEmail; elide: Text.ElideMiddle; wrapMode: Text.NoWrap; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 8 }
                Text {
                    text: qsTr("Nombre")
                    color: Style.withAlpha(view.ink, 0.6)
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                }
                UiText { element: view.screen.TextDisplayName; font.bold: true; Layout.fillWidth: true }
                Item { Layout.preferredHeight: 10 }
                UiButton { element: view.screen.BtChangeDisplayName; Layout.fillWidth: true }
            }
        }

        UiPanel {
            element: view.screen.PanelChangeDisplayName
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: editor.implicitHeight + 40

            ColumnLayout {
                id: editor
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 14

                UiText { element: view.screen.TextChangeDisplayName; font.bold: true; Layout.fillWidth: true }
                UiField {
                    element: view.screen.InputFieldDisplayName
                    foreground: view.ink
                    accent: view.accent
                    Layout.fillWidth: true
                }
                UiButton { element: view.screen.BtAddDisplayName; Layout.fillWidth: true }
            }
        }
    }
}
