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
    color: screen.title.PanelTitle.background.color

    TitlePage { view: root.screen.title; backdrop: root.screen.backdrop; login: root.screen.login; anchors.fill: parent }
    // Pages under a full-screen overlay take no input: Qt hands a press on to the pointer handlers
    // of everything under it, and the release to what lies beneath an overlay that closes on it.
    LoginSheet { view: root.screen.login; enabled: !profilePage.visible && !passwordResetDialog.visible && !confirmationDialog.visible }
    DebugNote { element: root.screen.title.TextDebugError }
    HomePage {
        view: root.screen.home; backdrop: root.screen.backdrop; groups: root.screen.groupList; editor: root.screen.newGroup
        enabled: !storedGroupsPage.visible && !pairsPage.visible && !joinDialog.visible && !groupEditorPage.visible && !confirmationDialog.visible
    }
    StoredGroupsPage {
        id: storedGroupsPage
        view: root.screen.groupList; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground
        enabled: !pairsPage.visible && !confirmationDialog.visible
    }
    GroupPage {
        view: root.screen.groupScreen; wishList: root.screen.wishList; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground
        enabled: !playersPage.visible && !pairsPage.visible && !exclusionsPage.visible && !groupEditorPage.visible && !wishListPage.visible && !confirmationDialog.visible
    }
    ProfilePage { id: profilePage; view: root.screen.profile; backdrop: root.screen.backdrop }
    LaterPanels { view: root.screen.later }
    ChatPage { view: root.screen.chat; wishList: root.screen.wishList; enabled: !wishListPage.visible; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    RecorderSheet { view: root.screen.recorder }
    // The group menu stays open beneath the pairs panel it opens; the participants panel closes it.
    GroupMenu { view: root.screen.menuGroup; toggle: root.screen.groupScreen.BtMenuGroup; enabled: !playersPage.visible && !pairsPage.visible && !exclusionsPage.visible && !confirmationDialog.visible }
    ExclusionsPage { id: exclusionsPage; enabled: !confirmationDialog.visible; view: root.screen.exclusions; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    PlayersPage { id: playersPage; enabled: !pairsPage.visible && !confirmationDialog.visible; view: root.screen.players; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    PairsPage { id: pairsPage; enabled: !confirmationDialog.visible; view: root.screen.raffleResult; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    WishListPage {
        id: wishListPage
        view: root.screen.wishList; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground
        enabled: !wishDetailDialog.visible && !wishEditorDialog.visible && !confirmationDialog.visible
    }
    WishDetailDialog { id: wishDetailDialog; view: root.screen.wishList }
    WishEditorDialog { id: wishEditorDialog; view: root.screen.wishList }
    JoinDialog { id: joinDialog; view: root.screen.joinGroup }
    PasswordResetDialog { id: passwordResetDialog; view: root.screen.passwordReset }
    GroupEditorPage { id: groupEditorPage; enabled: !datePickerDialog.visible && !confirmationDialog.visible; view: root.screen.newGroup; picker: root.screen.datePicker; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    DatePickerDialog { id: datePickerDialog; view: root.screen.datePicker }
    SettingsPage { view: root.screen.settings; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    InfoPage { enabled: !root.screen.help.PanelHelp.visible; view: root.screen.info; headerImage: root.screen.backdrop.ImageHeader; backgroundImage: root.screen.backdrop.ImageBackground }
    HelpTour { view: root.screen.help }
    ConfirmationDialog { id: confirmationDialog; view: root.screen.confirmation }
    NoticeBanner { view: root.screen.notice }
    OfflineBar { view: root.screen.connection }
    KeyboardNavigation { content: root.contentItem }
}
