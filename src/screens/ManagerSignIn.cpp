// Start-up decision and sign-in: saved credentials, email and password, Google.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "platform/credentials/CredentialStore.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

#include <QScopeGuard>
#include <variant>

using quorrel::ui::wording;

namespace credentials = quorrel::platform::credentials;

namespace {

// The stored value, or none when the key is absent or the store cannot be read.
QCoro::Task<std::optional<QString>> readCredential(credentials::CredentialStore& store, QString key)
{
    // `key` is a by-value parameter, so it lives in the coroutine frame across this wait. `store`
    // is only a reference and must outlast the read.
    const auto result = co_await store.read(key);
    if (const auto* error = std::get_if<credentials::CredentialError>(&result)) {
        quorrel::log::error("Credential store not readable (" + key.toStdString()
                            + "): " + error->message.toStdString());
        // The caller can't tell an unreadable store from an absent key; either way InitializeUI
        // falls back to the sign-in panel.
        co_return std::nullopt;
    }
    co_return std::get<std::optional<QString>>(result);
}

} // namespace

// Decides the first screen: with a stored pair it starts a saved sign-in, otherwise it shows the
// panel for signing in by hand.
QCoro::Task<> Manager::InitializeUI()
{
    const auto alive = _lifetime.guard();
    auto& store = _credentials;
    const auto storedUser = co_await readCredential(store, credentials::kUserKey);
    // The manager may have been destroyed during the read, so this check must come before any
    // further use of its members.
    if (alive.expired())
        co_return;
    const auto storedPassword = co_await readCredential(store, credentials::kPasswordKey);
    if (alive.expired())
        co_return;
    // Both values are needed; an address without its password counts as nothing stored.
    if (storedUser && storedPassword) {
        quorrel::log::debug("Tenemos guardados user && password");
        // Neither panel shows while the saved sign-in runs. WaitLogin brings the sign-in panel
        // back if it fails.
        _screen.login->PanelLogin->setVisible(false);
        _screen.home->PanelGroups->setVisible(false);
        // Both fields must be filled before Login, whose Saved case reads them instead of the text
        // fields.
        userName = *storedUser;
        password = *storedPassword;
        Login(LOGIN_TYPE::Saved);
        co_return;
    }
    quorrel::log::debug("No tenemos guardado user && password");
    ShowSignInPanel();
}

void Manager::ShowSignInPanel()
{
    ShowLogin();
    WireSignInPanel();
}

void Manager::WireSignInPanel()
{
    // Also reached after a failed saved sign-in; the buttons are wired once.
    if (_signInPanelWired)
        return;
    // SignOut also comes through here, and a second wiring would make one tap start two sign-ins.
    _signInPanelWired = true;
    // The fields are read at the tap, not at the wiring, so the listener gets what is typed by
    // then.
    _screen.login->BtRegister->addListener(
        _lifetime, [this] { RegisterNewUser(_screen.login->EmailText->text(), _screen.login->PasswordText->text()); });
    _screen.login->BtLinkToLogin->addListener(_lifetime, [this] { ChangePanelToLoginInfo(); });
    _screen.login->BtLinkToRegister->addListener(_lifetime, [this] { ChangePanelToRegisterInfo(); });
    _screen.login->BtLogin->addListener(_lifetime, [this] { Login(LOGIN_TYPE::Email); });
    _screen.login->BtLoginGoogle->addListener(_lifetime, [this] { Login(LOGIN_TYPE::Google); });
    _screen.login->BtForgotPassword->addListener(_lifetime, [this] { ShowPasswordReset(); });
    _screen.login->BtResendVerification->addListener(_lifetime, [this] { ResendVerification(); });
    _screen.passwordReset->BtSendPasswordReset->addListener(_lifetime, [this] { SendPasswordReset(); });
    _screen.passwordReset->BtBackPasswordReset->addListener(_lifetime, [this] { HidePasswordReset(); });
}

void Manager::ShowLogin()
{
    // Without a Google client id the button could only fail.
    _screen.login->BtLoginGoogle->setVisible(_backend.GoogleSignInConfigured());
    _screen.login->PanelLogin->setVisible(true);
    _screen.home->PanelGroups->setVisible(false);
    quorrel::log::debug("ShowLogin");
}

// Mirror image of ChangePanelToLoginInfo: what one shows the other hides. An element added to one
// list here belongs in the opposite list there, or it stays visible in both modes.
void Manager::ChangePanelToRegisterInfo()
{
    for (auto* shown : std::initializer_list<quorrel::ui::Element*>{
             _screen.login->TextActionRegister, _screen.login->TextInfoRegister, _screen.login->BtLinkToLogin,
             _screen.login->BtRegister})
        shown->setVisible(true);
    for (auto* hidden : std::initializer_list<quorrel::ui::Element*>{
             _screen.login->TextActionLogin, _screen.login->TextInfoLogin, _screen.login->BtLinkToRegister,
             _screen.login->BtLogin, _screen.login->BtForgotPassword})
        hidden->setVisible(false);
    ShowUnverifiedNotice(false);
}

// Unlike its counterpart it leaves the unverified notice alone; a caller that wants it gone, such
// as SignOut, hides it itself.
void Manager::ChangePanelToLoginInfo()
{
    for (auto* shown : std::initializer_list<quorrel::ui::Element*>{
             _screen.login->TextActionLogin, _screen.login->TextInfoLogin, _screen.login->BtLinkToRegister,
             _screen.login->BtLogin, _screen.login->BtForgotPassword})
        shown->setVisible(true);
    for (auto* hidden : std::initializer_list<quorrel::ui::Element*>{
             _screen.login->TextActionRegister, _screen.login->TextInfoRegister, _screen.login->BtLinkToLogin,
             _screen.login->BtRegister})
        hidden->setVisible(false);
}

// Starts one attempt and returns at once. The outcome arrives later in `_login`, where the
// detached WaitLogin picks it up and compares its own number with `_loginAttempt`.
void Manager::Login(LOGIN_TYPE login_type)
{
    quorrel::log::debug("Haciendo LOGIN!!");
    // `_login` is shared by successive attempts. Left uncleared, an earlier refusal would be taken
    // for the outcome of this one.
    _login.clear();
    ShowUnverifiedNotice(false);
    const auto attempt = ++_loginAttempt;
    switch (login_type) {
    // The backend's own attempt number is kept apart from `_loginAttempt`; WaitLogin later asks
    // with it whether the refusal was for an unverified address.
    case LOGIN_TYPE::Google: _backendLoginAttempt = _backend.LoginWithGoogle(); break;
    case LOGIN_TYPE::Email:
        // Kept in the members because SaveCredentials reads them after a successful sign-in.
        userName = _screen.login->EmailText->text();
        password = _screen.login->PasswordText->text();
        _backendLoginAttempt = _backend.LoginFirebase(userName.toStdString(), password.toStdString());
        break;
    case LOGIN_TYPE::Saved:
        // userName and password hold the stored values, read by InitializeUI.
        _backendLoginAttempt = _backend.LoginFirebase(userName.toStdString(), password.toStdString());
        break;
    case LOGIN_TYPE::Apple: return;
    }
    ShowSignInRunning(login_type);
    quorrel::clock::startDetached(
        WaitLogin(login_type, attempt), QStringLiteral("WaitLogin"),
        NoticeOnFailure(wording("Manager", "No se ha podido iniciar sesión. Inténtalo de nuevo")));
}

// An empty optional equals no LOGIN_TYPE, so nullopt stops both spinners. A Saved sign-in matches
// neither button and shows none.
void Manager::ShowSignInRunning(std::optional<LOGIN_TYPE> running)
{
    _screen.login->BtLogin->setBusy(running == LOGIN_TYPE::Email);
    _screen.login->BtLoginGoogle->setBusy(running == LOGIN_TYPE::Google);
}

// Loops until `_login` holds a success or a failure, or until a newer attempt takes over. The
// outcome is handled here, and the scope guard resets the buttons on every way out, exceptions
// included.
QCoro::Task<> Manager::WaitLogin(LOGIN_TYPE login_type, std::uint64_t attempt)
{
    // However the wait ends, its sign-in no longer runs, unless a newer one took its place.
    const auto over = qScopeGuard([this, attempt, alive = _lifetime.guard()] {
        // If attempt 3 still waits when Login starts attempt 4, the guard of 3 finds 4 in the
        // counter and leaves the new spinner running. The lifetime is checked first because the
        // coroutine may end after the manager.
        if (alive.alive() && attempt == _loginAttempt)
            ShowSignInRunning(std::nullopt);
    });
    while (true) {
        co_await _clock.seconds(2, _lifetime, _loginChanged);
        // Must come before any look at `_login`, which by now may hold the outcome of the newer
        // attempt.
        if (attempt != _loginAttempt)
            co_return; // a newer attempt waits for its own outcome
        if (_login.ok()) {
            OnSignedIn(login_type);
            co_return;
        }
        if (_login.ko()) {
            // An ended Google attempt has shown its own notice already.
            if (!_login.text().isEmpty())
                _messageController.PublishMessage(_login.text(), Controllers::MessageController::MessageType::Error);
            // Sets the notice both ways, so a failure for another reason also hides it.
            ShowUnverifiedNotice(_backend.RefusedAsUnverified(_backendLoginAttempt));
            // After a failed saved sign-in at start-up the person can still sign in by hand, with
            // the stored address already typed (never the password).
            if (login_type == LOGIN_TYPE::Saved) {
                // `userName` still holds the address InitializeUI read from the store.
                _screen.login->EmailText->setText(userName);
                ShowSignInPanel();
            }
            co_return;
        }
    }
}

// Common end of each kind of sign-in. An account without a name must enter one first; the others
// go straight to the groups.
void Manager::OnSignedIn(LOGIN_TYPE login_type)
{
    // Only typed credentials need storing: a Saved sign-in just read them from the store, and a
    // Google one doesn't use the password field.
    if (login_type == LOGIN_TYPE::Email)
        quorrel::clock::startDetached(
            SaveCredentials(), QStringLiteral("SaveCredentials"),
            NoticeOnFailure(wording("Manager", "No se han podido guardar tus datos de acceso en este dispositivo")));
    // A missing user gives an empty name and so leads to the name entry as well.
    const QString displayName = _backend.user ? _backend.user->displayName : QString();
    if (displayName.isEmpty()) {
        quorrel::log::debug("DisplayName empty:" + displayName.toStdString());
        ShowDisplayNameEntry();
        return;
    }
    quorrel::log::debug("DisplayName NO empty:" + displayName.toStdString());
    _screen.profile->PanelDisplayName->setVisible(false);
    ShowGroups();
}

QCoro::Task<> Manager::SaveCredentials()
{
    quorrel::log::debug("Guardando credenciales:" + userName.toStdString());
    // Copies: a later attempt may change the fields while the store works.
    const QString user = userName;
    // Taken before the first wait, so the address and password written belong to the same sign-in.
    const QString secret = password;
    const auto alive = _lifetime.guard();
    auto& store = _credentials;
    for (const auto& [key, value] :
         {std::pair{credentials::kUserKey, user}, std::pair{credentials::kPasswordKey, secret}}) {
        // A failed write is logged and the loop goes on, so the second key is still tried.
        const auto result = co_await store.write(key, value);
        if (const auto* error = std::get_if<credentials::CredentialError>(&result))
            quorrel::log::error("Credential store not writable (" + key.toStdString()
                                + "): " + error->message.toStdString());
        if (alive.expired())
            co_return; // the store may be gone with its owner
    }
}

// Outdates pending waits first, then ends the backend session, clears the screens and fields, and
// finally shows the sign-in panel while the stored credentials are removed in the background. The
// account deletion ends here too.
void Manager::SignOut()
{
    quorrel::log::debug("SignOut");
    // Whatever still waits for a sign-in, a registration or a name ends without a screen change.
    ++_loginAttempt;
    // A WaitRegisterUser holding the earlier number sees the difference when it wakes and returns
    // without a message.
    ++_registerAttempt;
    ++_displayNameAttempt;
    // Needed here because the outdated waits no longer match the counter, so their scope guards
    // leave the buttons as they are.
    ShowSignInRunning(std::nullopt);
    _screen.login->BtRegister->setBusy(false);
    _login.clear();
    _register.clear();
    ShowUnverifiedNotice(false);
    HidePasswordReset();
    _backend.SignOut();
    ActiveUI();
    // The sign-in sheet lies over the title screen, as at a start.
    _screen.title->PanelTitle->setVisible(true);
    // Nothing of this person stays on screen for the next one.
    _currentGroup.reset();
    _currentChats.clear();
    _groupState = {};
    // These lists keep their rows until cleared, so the next account would otherwise see the
    // groups and participants of this one.
    for (auto* list :
         {_screen.groupList->GridGroups, _screen.groupList->GridStoredGroups, _screen.groupScreen->GlobalSlot,
          _screen.groupScreen->VisibleSlot, _screen.groupScreen->InvisibleSlot, _screen.players->GridPlayers})
        list->clear();
    for (auto* field : {_screen.login->EmailText, _screen.login->PasswordText, _screen.profile->InputFieldDisplayName,
                        _screen.profile->InputFieldPhoneNumber})
        field->setText(QString());
    userName.clear();
    password.clear();
    // The panel may have been left in its registration mode; this puts it back before it is shown.
    ChangePanelToLoginInfo();
    ShowSignInPanel();
    quorrel::clock::startDetached(
        ForgetCredentials(), QStringLiteral("ForgetCredentials"),
        NoticeOnFailure(wording("Manager", "No se han podido borrar tus datos de acceso de este dispositivo")));
}

// Removes both stored values and reports at most one notice, however many removals fail.
QCoro::Task<> Manager::ForgetCredentials()
{
    const auto alive = _lifetime.guard();
    auto& store = _credentials;
    bool forgotten = true;
    for (const auto& key : {credentials::kUserKey, credentials::kPasswordKey}) {
        // A failure doesn't end the loop: losing just one of the two values already keeps
        // InitializeUI from signing in by itself.
        const auto result = co_await store.remove(key);
        if (const auto* error = std::get_if<credentials::CredentialError>(&result)) {
            quorrel::log::error("Credential store not writable (" + key.toStdString()
                                + "): " + error->message.toStdString());
            forgotten = false;
        }
        // Leaves without the notice below, because the message controller is reached through the
        // manager.
        if (alive.expired())
            co_return;
    }
    // Kept credentials would sign this person in again at the next start.
    if (!forgotten)
        _messageController.PublishMessage(
            wording("Manager", "No se han podido borrar tus datos de acceso de este dispositivo"),
            Controllers::MessageController::MessageType::Error);
}
