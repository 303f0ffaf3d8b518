/*
 * Creates the views of the main screen and gathers their design lists into _design. The views come
 * first because the gathering dereferences their pointers.
 */
#include "screens/MainScreen.h"

MainScreen::MainScreen(QObject* parent) : QObject(parent)
{
    using namespace quorrel::screens;
    using namespace quorrel::presentation;
    // Each view gets this object as its QObject parent, which deletes it along with the screen;
    // nothing else here needs to free them.
    backdrop = new BackdropView(this);
    title = new TitleView(this);
    login = new LoginView(this);
    passwordReset = new PasswordResetView(this);
    profile = new ProfileView(this);
    home = new HomeView(this);
    groupList = new GroupListView(this);
    groupScreen = new GroupScreenView(this);
    menuGroup = new MenuGroupView(this);
    raffleResult = new RaffleResultView(this);
    joinGroup = new JoinGroupView(this);
    players = new PlayersView(this);
    exclusions = new ExclusionsView(this);
    later = new LaterPanelsView(this);
    chat = new quorrel::chat::ChatView(this);
    recorder = new quorrel::voice::AudioRecorderView(this);
    settings = new quorrel::settings::SettingsView(this);
    info = new quorrel::settings::InfoView(this);
    wishList = new quorrel::wishlist::WishListView(this);
    help = new HelpView(this);
    newGroup = new quorrel::editor::NewGroupView(this);
    datePicker = new quorrel::editor::DatePickerView(this);
    confirmation = new ConfirmationView(this);
    notice = new NoticeView(this);
    connection = new ConnectionView(this);

    // The list holds addresses so that the designs are not copied just to loop over them. A new
    // view needs its own entry here or an append below, besides its creation above, for its themed
    // elements and fitted texts to appear in design().
    for (const ScreenDesign* part :
         {&backdrop->design(),     &title->design(),     &login->design(),        &profile->design(),
          &home->design(),         &groupList->design(), &groupScreen->design(),  &menuGroup->design(),
          &raffleResult->design(), &joinGroup->design(), &players->design(),      &exclusions->design(),
          &later->design(),        &chat->design(),      &recorder->design(),     &settings->design(),
          &info->design(),         &help->design(),      &confirmation->design(), &notice->design()})
        _design.append(*part);
    _design.append(newGroup->design());
    _design.append(datePicker->design());
    _design.append(wishList->design());
    _design.append(passwordReset->design());
}
