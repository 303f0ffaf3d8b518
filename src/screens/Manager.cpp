#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "presentation/ThemeManager.h"
#include "screens/MainScreen.h"

using quorrel::ui::wording;

quorrel::presentation::ThemeChangeEvent Manager::OnClickedTheme;

namespace {

// The debug element shows the Google sign-in's failure texts, one per line, while it holds any.
void showDebugError(quorrel::ui::Text& debugText, const QString& text, bool replace)
{
    const QString current = debugText.text();
    debugText.setText(replace || current.isEmpty() ? text : current + QLatin1Char('\n') + text);
    debugText.setVisible(!debugText.text().isEmpty());
}

} // namespace

Manager::Manager(Companions companions)
    : _screen(companions.screen), _backend(companions.backend), _clock(companions.clock),
      _credentials(companions.credentials), _themeManager(companions.themeManager),
      _messageController(companions.messageController), _confirmationController(companions.confirmationController)
{
    // Each assignment replaces whatever the slot held: the backend reports to this controller only.
    _backend.FirebaseConnectionOK = [this] { FirebaseConnectionOK(); };
    _backend.FirebaseLoginOK = [this](std::uint64_t attempt) { LoginOK(attempt); };
    _backend.FirebaseLoginKO = [this](std::uint64_t attempt, const std::string& error) {
        LoginKO(attempt, QString::fromStdString(error));
    };
    _backend.FirebaseLoginEnded = [this](std::uint64_t attempt) { LoginEnded(attempt); };
    _backend.FirebaseRegisterKO = [this](std::uint64_t attempt, const std::string& error) {
        RegisterKO(attempt, QString::fromStdString(error));
    };
    _backend.FirebaseRegisterOK = [this](std::uint64_t attempt, const std::string& message) {
        RegisterOK(attempt, QString::fromStdString(message));
    };
    _backend.DebugErrorText = [this](const std::string& text, bool replace) {
        showDebugError(*_screen.title->TextDebugError, QString::fromStdString(text), replace);
    };

    // The theme is set before any element first shows, so the first frame already has its colours.
    _themeManager.ApplyStoredTheme();
    SetItemTemplates();

    _clock.scheduleEndOfFrame([this, alive = _lifetime.guard()] {
        if (alive.alive())
            Start();
    });
}

Manager::~Manager()
{
    _lifetime.end();
    _backend.FirebaseConnectionOK = nullptr;
    _backend.FirebaseLoginOK = nullptr;
    _backend.FirebaseLoginKO = nullptr;
    _backend.FirebaseLoginEnded = nullptr;
    _backend.FirebaseRegisterKO = nullptr;
    _backend.FirebaseRegisterOK = nullptr;
    _backend.DebugErrorText = nullptr;
}

void Manager::Start()
{
    firebaseConnectionOK = false;
    _login.clear();
    _register.clear();
    _screen.login->PanelLogin->setVisible(false);

    quorrel::clock::startDetached(
        WaitFirebaseConnection(), QStringLiteral("WaitFirebaseConnection"),
        NoticeOnFailure(wording("Manager", "No se ha podido iniciar la aplicación. Ciérrala y ábrela de nuevo")));
    WireButtons();
}

void Manager::WireButtons()
{
    _screen.profile->BtAddDisplayName->addListener(_lifetime, [this] { AddDisplayName(); });
    _screen.home->BtProfile->addListener(_lifetime, [this] { ShowProfile(); });
    for (auto* signOut : {_screen.home->BtSignOut, _screen.profile->BtProfileSignOut})
        signOut->addListener(_lifetime, [this] { SignOut(); });
    _screen.profile->BtDeleteAccount->addListener(_lifetime, [this] { DeleteAccount(); });
    _screen.profile->BtBackDisplayName->addListener(_lifetime, [this] { ActiveUI(); });
    _screen.profile->BtChangeDisplayName->addListener(
        _lifetime, [this] { _screen.profile->PanelChangeDisplayName->setVisible(true); });
    _screen.later->BtBackContacts->addListener(_lifetime, [this] { _screen.later->PanelContacts->setVisible(false); });
    // The main menu of the home view opens and closes with its button.
    _screen.home->BtMenu->addListener(
        _lifetime, [this] { _screen.home->PanelMenu->setVisible(!_screen.home->PanelMenu->visible()); });
    WireGroupButtons();
}

void Manager::FirebaseConnectionOK()
{
    firebaseConnectionOK = true;
    _connectionChanged.wake();
}

void Manager::LoginOK(std::uint64_t attempt)
{
    quorrel::log::debug("LoginOK");
    // A late success of a replaced attempt is not this attempt's, nor are its typed credentials.
    if (attempt == _backendLoginAttempt) {
        _login.reportOK();
        _loginChanged.wake();
    }
}

void Manager::LoginKO(std::uint64_t attempt, const QString& error)
{
    quorrel::log::debug("LoginKO");
    if (attempt == _backendLoginAttempt) {
        _login.reportKO(error);
        _loginChanged.wake();
    }
}

void Manager::LoginEnded(std::uint64_t attempt)
{
    // Its notice and debug text are out already: the wait ends without another notice.
    if (attempt == _backendLoginAttempt) {
        _login.reportKO(QString());
        _loginChanged.wake();
    }
}

void Manager::RegisterOK(std::uint64_t attempt, const QString& message)
{
    if (attempt == _backendRegisterAttempt) {
        _register.reportOK(message);
        _registerChanged.wake();
    }
}

void Manager::RegisterKO(std::uint64_t attempt, const QString& error)
{
    if (attempt == _backendRegisterAttempt) {
        _register.reportKO(error);
        _registerChanged.wake();
    }
}

QCoro::Task<> Manager::WaitFirebaseConnection()
{
    // No limit: while the backend never reports ready, the title screen stays.
    while (!firebaseConnectionOK)
        co_await _clock.seconds(0.2, _lifetime, _connectionChanged);
    co_await InitializeUI();
}

std::function<void()> Manager::NoticeOnFailure(quorrel::ui::Wording text)
{
    return [this, guard = _lifetime.guard(), text = std::move(text)] {
        if (guard.alive())
            _messageController.PublishMessage(text, Controllers::MessageController::MessageType::Error);
    };
}

void Manager::ActiveUI()
{
    for (auto* panel :
         {_screen.title->PanelTitle, _screen.login->PanelLogin, _screen.groupScreen->PanelChats,
          _screen.chat->PanelMessages, _screen.menuGroup->PanelMenuGroup, _screen.home->PanelMenu,
          _screen.joinGroup->PanelJoinGroup, _screen.profile->PanelDisplayName, _screen.recorder->PanelAudioRecorder,
          _screen.info->PanelInfo, _screen.settings->PanelAjustes, _screen.exclusions->PanelExclusions,
          _screen.wishList->PanelWishList, _screen.wishList->PanelWishDetail, _screen.wishList->PanelWishEditor})
        panel->setVisible(false);
    _screen.home->PanelGroups->setVisible(true);
    // The group screen is closed: a read started by its opening changes nothing now.
    _groupOpening.endAll();
    ApplyKnownGroupStates();
    // The chats opened since the lists were last seen are read now.
    ShowUnreadMarks();
}
