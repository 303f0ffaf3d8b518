#pragma once
// The main screen object: the app's views, each a typed object with its own named elements
// (docs/views.md).
//
// The names are the design's names (`PanelLogin`, `BtLogin`, ...). Controllers read and change the
// elements of the views they are given (Manager the main screens' views, MessageController the
// notice banner, ConfirmationController the confirmation panel, ...); they never touch QML. The QML
// design (module Quorrel, qrc:/Quorrel/Main.qml) binds one typed QML view to each view, for example
// `LoginSheet { view: root.screen.login }`, and one item to each element.
//
// How QML gets this object: the root of Main.qml has a required property `screen`. Load the design
// with quorrel::design::loadMainWindow (qml/Design.h), which sets it as an initial property.
//
// Every view pointer is set by the constructor and never changes; the views live as long as the
// screen. `design()` gathers the views' lists of themed elements and fitted texts.
// Use on the main thread only.

#include "editor/DatePickerView.h"
#include "editor/NewGroupView.h"
#include "messaging/chat/ChatView.h"
#include "presentation/ConfirmationView.h"
#include "presentation/ConnectionView.h"
#include "presentation/NoticeView.h"
#include "presentation/ScreenDesign.h"
#include "presentation/help/HelpView.h"
#include "screens/settings/InfoView.h"
#include "screens/settings/SettingsView.h"
#include "screens/views/BackdropView.h"
#include "screens/views/ExclusionsView.h"
#include "screens/views/GroupListView.h"
#include "screens/views/GroupScreenView.h"
#include "screens/views/HomeView.h"
#include "screens/views/JoinGroupView.h"
#include "screens/views/LaterPanelsView.h"
#include "screens/views/LoginView.h"
#include "screens/views/MenuGroupView.h"
#include "screens/views/PasswordResetView.h"
#include "screens/views/PlayersView.h"
#include "screens/views/ProfileView.h"
#include "screens/views/RaffleResultView.h"
#include "screens/views/TitleView.h"
#include "screens/wishlist/WishListView.h"
#include "voice/recorder/AudioRecorderView.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MainScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main screen is made by the app")

    // The views, each with its own elements.
    Q_PROPERTY(quorrel::screens::BackdropView* backdrop MEMBER backdrop CONSTANT)
    Q_PROPERTY(quorrel::screens::TitleView* title MEMBER title CONSTANT)
    Q_PROPERTY(quorrel::screens::LoginView* login MEMBER login CONSTANT)
    Q_PROPERTY(quorrel::screens::PasswordResetView* passwordReset MEMBER passwordReset CONSTANT)
    Q_PROPERTY(quorrel::screens::ProfileView* profile MEMBER profile CONSTANT)
    Q_PROPERTY(quorrel::screens::HomeView* home MEMBER home CONSTANT)
    Q_PROPERTY(quorrel::screens::GroupListView* groupList MEMBER groupList CONSTANT)
    Q_PROPERTY(quorrel::screens::GroupScreenView* groupScreen MEMBER groupScreen CONSTANT)
    Q_PROPERTY(quorrel::screens::MenuGroupView* menuGroup MEMBER menuGroup CONSTANT)
    Q_PROPERTY(quorrel::screens::RaffleResultView* raffleResult MEMBER raffleResult CONSTANT)
    Q_PROPERTY(quorrel::screens::JoinGroupView* joinGroup MEMBER joinGroup CONSTANT)
    Q_PROPERTY(quorrel::screens::PlayersView* players MEMBER players CONSTANT)
    Q_PROPERTY(quorrel::screens::ExclusionsView* exclusions MEMBER exclusions CONSTANT)
    Q_PROPERTY(quorrel::screens::LaterPanelsView* later MEMBER later CONSTANT)
    Q_PROPERTY(quorrel::chat::ChatView* chat MEMBER chat CONSTANT)
    Q_PROPERTY(quorrel::voice::AudioRecorderView* recorder MEMBER recorder CONSTANT)
    Q_PROPERTY(quorrel::settings::SettingsView* settings MEMBER settings CONSTANT)
    Q_PROPERTY(quorrel::wishlist::WishListView* wishList MEMBER wishList CONSTANT)
    Q_PROPERTY(quorrel::settings::InfoView* info MEMBER info CONSTANT)
    Q_PROPERTY(quorrel::presentation::HelpView* help MEMBER help CONSTANT)
    Q_PROPERTY(quorrel::editor::NewGroupView* newGroup MEMBER newGroup CONSTANT)
    Q_PROPERTY(quorrel::editor::DatePickerView* datePicker MEMBER datePicker CONSTANT)
    Q_PROPERTY(quorrel::presentation::ConfirmationView* confirmation MEMBER confirmation CONSTANT)
    Q_PROPERTY(quorrel::presentation::NoticeView* notice MEMBER notice CONSTANT)
    Q_PROPERTY(quorrel::presentation::ConnectionView* connection MEMBER connection CONSTANT)

public:
    explicit MainScreen(QObject* parent = nullptr);

    // The pictures every full-screen view shows (background, header bar).
    quorrel::screens::BackdropView* backdrop = nullptr;
    // Title screen, shown while the app starts, with the debug element.
    quorrel::screens::TitleView* title = nullptr;
    // Sign-in and registration sheet.
    quorrel::screens::LoginView* login = nullptr;
    // The forgotten-password panel over the sign-in sheet.
    quorrel::screens::PasswordResetView* passwordReset = nullptr;
    // Profile and display-name panel.
    quorrel::screens::ProfileView* profile = nullptr;
    // Home view: the group list's panel, header and main menu.
    quorrel::screens::HomeView* home = nullptr;
    // The group lists (active and archived) and the main menu's entries that lead to them.
    quorrel::screens::GroupListView* groupList = nullptr;
    // The group screen with its chat list, its drop-down menu, the pairs panel, the join panel
    // and the participants list.
    quorrel::screens::GroupScreenView* groupScreen = nullptr;
    quorrel::screens::MenuGroupView* menuGroup = nullptr;
    quorrel::screens::RaffleResultView* raffleResult = nullptr;
    quorrel::screens::JoinGroupView* joinGroup = nullptr;
    quorrel::screens::PlayersView* players = nullptr;
    // The exclusions of the open group, over the group screen.
    quorrel::screens::ExclusionsView* exclusions = nullptr;
    // Panels of later screens that the home view hides.
    quorrel::screens::LaterPanelsView* later = nullptr;
    // Chat screen: the open chat's messages, the text field and the microphone.
    quorrel::chat::ChatView* chat = nullptr;
    // The voice recorder over the chat screen.
    quorrel::voice::AudioRecorderView* recorder = nullptr;
    // Settings (themes, language) and information (help tour, outside links) of the main menu.
    quorrel::settings::SettingsView* settings = nullptr;
    quorrel::wishlist::WishListView* wishList = nullptr;
    quorrel::settings::InfoView* info = nullptr;
    // The help tour, over the main screens.
    quorrel::presentation::HelpView* help = nullptr;
    // The group editor (both steps, the main menu's new-group entry) and its date picker.
    quorrel::editor::NewGroupView* newGroup = nullptr;
    quorrel::editor::DatePickerView* datePicker = nullptr;
    // Confirmation panel (ConfirmationController) and notice banner (MessageController), over all.
    quorrel::presentation::ConfirmationView* confirmation = nullptr;
    quorrel::presentation::NoticeView* notice = nullptr;
    // The bar that says the database is out of reach (ConnectionBar).
    quorrel::presentation::ConnectionView* connection = nullptr;

    // Which elements follow the theme and which texts are sized by the view width.
    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};
