import QtQuick
import QtQuick.Window
import Quorrel.Screens

// The app's window, shaped like a phone screen. `screen` is the main screen object (MainScreen);
// each view below binds to one of its views, and each item to one of that view's elements.
Window {
    id: root

    required property MainScreen screen

    width: 400
    height: 800
    minimumWidth: 320
    minimumHeight: 560
    visible: true
    title: qsTr("Quorrel")
    color: screen.PanelTitle.background.color

    TitleView { screen: root.screen; anchors.fill: parent }
    LoginSheet { view: root.screen.login }
    HomeView { screen: root.screen }
    ProfileView { screen: root.screen }
    LaterPanels { screen: root.screen }
    ConfirmationView { screen: root.screen }
    NoticeBanner { screen: root.screen }
}
