import QtQuick
import QtQuick.Window

// The app's window, shaped like a phone screen. `screen` is the main screen object (MainScreen);
// every item below binds to one of its elements.
Window {
    id: root

    required property QtObject screen

    width: 400
    height: 800
    minimumWidth: 320
    minimumHeight: 560
    visible: true
    title: qsTr("Quorrel")
    color: screen.PanelTitle.background.color

    TitleView { screen: root.screen; anchors.fill: parent }
    LoginView { screen: root.screen }
    HomeView { screen: root.screen }
    ProfileView { screen: root.screen }
    LaterPanels { screen: root.screen }
    ConfirmationView { screen: root.screen }
    NoticeBanner { screen: root.screen }
}
