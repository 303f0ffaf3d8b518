import QtQuick
import QtQuick.Layouts
import Quorrel.Ui as Ui
import Quorrel.Settings

// The settings panel (PanelAjustes): the theme cards (the current theme's one dark and not
// pressable), the language card and the desktop notifications' switch.
UiPanel {
    id: page

    required property SettingsView view
    required property Ui.Image headerImage
    required property Ui.Image backgroundImage

    element: page.view.PanelAjustes
    anchors.fill: parent

    ModalBlocker { keyboard: false; cancel: page.view.BtBackAjustes }
    BackgroundPicture { anchors.fill: parent; element: page.backgroundImage }

    ReadableColumn { id: column }

    HeaderBar {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        element: page.headerImage
        UiButton {
            element: page.view.BtBackAjustes
            kind: "back"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        }
        UiText { element: page.view.TextAjustesTitle; anchors.centerIn: parent; font.bold: true }
    }

    ColumnLayout {
        anchors { left: column.left; right: column.right; top: header.bottom; margins: Style.margin; topMargin: 28 }
        spacing: 18

        UiPanel {
            element: page.view.PanelThemes
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: themes.implicitHeight + 40

            ColumnLayout {
                id: themes
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 12
                UiText { element: page.view.TextThemes; font.bold: true; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    ThemeChoice { element: page.view.BtThemeLight; swatch: "#f4f1ea"; Layout.fillWidth: true }
                    ThemeChoice { element: page.view.BtThemeDark; swatch: "#262a33"; Layout.fillWidth: true }
                    ThemeChoice { element: page.view.BtThemeChristmas; swatch: "#b3262e"; Layout.fillWidth: true }
                }
            }
        }

        UiPanel {
            element: page.view.PanelLanguage
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: language.implicitHeight + 40

            ColumnLayout {
                id: language
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 12
                UiText { element: page.view.TextLanguage; font.bold: true; Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    LanguageChoice { element: page.view.BtSpanish; Layout.fillWidth: true }
                    LanguageChoice { element: page.view.BtEnglish; Layout.fillWidth: true }
                }
            }
        }

        UiPanel {
            element: page.view.PanelNotifications
            radius: Style.radius
            Layout.fillWidth: true
            implicitHeight: notifications.implicitHeight + 40

            ColumnLayout {
                id: notifications
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
                spacing: 12
                UiText { element: page.view.TextNotifications; font.bold: true; Layout.fillWidth: true }
                VoiceToggle {
                    element: page.view.ToggleNotifications
                    label: page.view.TextNotificationsToggle
                    accent: "seagreen"
                    Layout.fillWidth: true
                }
            }
        }
    }
}
