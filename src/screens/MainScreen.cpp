#include "screens/MainScreen.h"

MainScreen::MainScreen(QObject* parent) : QObject(parent) {
    using namespace quorrel::screens;
    using namespace quorrel::presentation;
    backdrop = new BackdropView(this);
    title = new TitleView(this);
    login = new LoginView(this);
    profile = new ProfileView(this);
    home = new HomeView(this);
    later = new LaterPanelsView(this);
    confirmation = new ConfirmationView(this);
    notice = new NoticeView(this);

    for (const ScreenDesign* part : {&backdrop->design(), &title->design(), &login->design(), &profile->design(),
                                     &home->design(), &later->design(), &confirmation->design(), &notice->design()})
        _design.append(*part);
}
