#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "presentation/ThemeManager.h"
#include "screens/MainScreen.h"

quorrel::presentation::ThemeChangeEvent Manager::OnClickedTheme;

Manager::Manager(Companions companions)
    : _screen(companions.screen)
    , _backend(companions.backend)
    , _clock(companions.clock)
    , _credentials(companions.credentials)
    , _themeManager(companions.themeManager)
    , _messageController(companions.messageController)
    , _confirmationController(companions.confirmationController)
{
    // Each assignment replaces whatever the slot held: the backend reports to this controller only.
    _backend.FirebaseConnectionOK = [this] { FirebaseConnectionOK(); };
    _backend.FirebaseLoginOK = [this] { LoginOK(); };
    _backend.FirebaseLoginKO = [this](const std::string& error) { LoginKO(QString::fromStdString(error)); };
    _backend.FirebaseRegisterKO = [this](const std::string& error) { RegisterKO(QString::fromStdString(error)); };
    _backend.FirebaseRegisterOK = [this](const std::string& message) { RegisterOK(QString::fromStdString(message)); };

    // The theme is set before any element first shows, so the first frame already has its colours.
    _themeManager.ApplyStoredTheme();

    _clock.scheduleEndOfFrame([this] { Start(); });
}

Manager::~Manager()
{
    _lifetime.end();
    _backend.FirebaseConnectionOK = nullptr;
    _backend.FirebaseLoginOK = nullptr;
    _backend.FirebaseLoginKO = nullptr;
    _backend.FirebaseRegisterKO = nullptr;
    _backend.FirebaseRegisterOK = nullptr;
}

void Manager::Start()
{
    firebaseConnectionOK = false;
    _login.clear();
    _register.clear();
    _screen.login->PanelLogin->setVisible(false);

    WaitFirebaseConnection();
    WireButtons();
}

void Manager::WireButtons()
{
    _screen.BtAddDisplayName->addListener([this] { AddDisplayName(); });
    _screen.BtProfile->addListener([this] { ShowProfile(); });
    _screen.BtBackDisplayName->addListener([this] { ActiveUI(); });
    _screen.BtChangeDisplayName->addListener([this] { _screen.PanelChangeDisplayName->setVisible(true); });
    _screen.BtBackContacts->addListener([this] { _screen.PanelContacts->setVisible(false); });
    // The main menu of the home view opens and closes with its button.
    _screen.BtMenu->addListener([this] { _screen.PanelMenu->setVisible(!_screen.PanelMenu->visible()); });
}

void Manager::FirebaseConnectionOK() { firebaseConnectionOK = true; }

void Manager::LoginOK()
{
    quorrel::log::debug("LoginOK");
    _login.reportOK();
}

void Manager::LoginKO(const QString& error)
{
    quorrel::log::debug("LoginKO");
    _login.reportKO(error);
}

void Manager::RegisterOK(const QString& message) { _register.reportOK(message); }

void Manager::RegisterKO(const QString& error) { _register.reportKO(error); }

QCoro::Task<> Manager::WaitFirebaseConnection()
{
    // No limit: while the backend never reports ready, the title screen stays.
    do {
        co_await _clock.seconds(0.2, _lifetime);
    } while (!firebaseConnectionOK);
    co_await InitializeUI();
}

void Manager::ActiveUI()
{
    for (auto* panel : {_screen.PanelTitle, _screen.login->PanelLogin, _screen.PanelChats, _screen.PanelMessages,
                        _screen.PanelMenuGroup, _screen.PanelMenu, _screen.PanelJoinGroup, _screen.PanelDisplayName,
                        _screen.PanelAudioRecorder, _screen.PanelInfo, _screen.PanelAjustes})
        panel->setVisible(false);
    _screen.PanelGroups->setVisible(true);
}

void Manager::ShowGroups()
{
    quorrel::log::debug("ShowGroups");
    ActiveUI();
}
