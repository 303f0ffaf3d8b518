#pragma once
// Manager: the screen controller that drives the main screen. It starts with the app, waits for
// the backend, signs the user in (saved credentials, email and password, or Google), registers new
// accounts, asks a new account for its display name, shows the profile, and shows the home view
// (`ActiveUI`) to which every "back" leads.
//
// It only reads and changes the UI model elements of MainScreen; the QML design renders them.
// Waiting happens in timed routines on the given clock, so tests drive it with a TestClock.
//
// One file per concern implements it: Manager.cpp (creation, start, backend callbacks, home view),
// ManagerSignIn.cpp, ManagerRegistration.cpp and ManagerProfile.cpp.
//
// Threads: create, call and destroy on the main loop. The backend callbacks only record an outcome
// (AttemptOutcome is thread-safe); the timed routines act on it on the main loop.

#include "platform/clock/Lifetime.h"
#include "presentation/ThemeChangeEvent.h"
#include "screens/AttemptOutcome.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <cstdint>

class FirebaseController;
class MainScreen;

namespace Controllers {
class MessageController;
}
class ConfirmationController;
namespace quorrel::clock {
class Clock;
}
namespace quorrel::platform::credentials {
class CredentialStore;
}
class ThemeManager;

class Manager {
public:
    // The kind of a sign-in attempt. `Apple` is declared for the stored form only: nothing uses it.
    enum class LOGIN_TYPE { Saved = 0, Email = 1, Google = 2, Apple = 3 };

    // The process-wide theme-change notification: themed elements subscribe, the settings panel
    // raises it after each theme choice.
    static quorrel::presentation::ThemeChangeEvent OnClickedTheme;

    // The objects Manager works with; all must outlive it.
    struct Companions {
        MainScreen& screen;
        FirebaseController& backend;
        quorrel::clock::Clock& clock;
        quorrel::platform::credentials::CredentialStore& credentials;
        ThemeManager& themeManager;
        Controllers::MessageController& messageController;
        ConfirmationController& confirmationController;
    };

    // Creation: attaches the handlers to the backend's result callbacks, applies the stored theme
    // (storing "christmas" when there is none) and schedules Start for the end of the first frame.
    explicit Manager(Companions companions);
    // Detaches the backend callbacks, so a late outcome never reaches a destroyed controller.
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Shows the home view: hides every screen panel and shows the group list.
    void ActiveUI();

    // --- Backend callbacks (record the outcome only; may be called from any thread) ---
    void FirebaseConnectionOK();
    void LoginOK();
    void LoginKO(const QString& error);
    void RegisterOK(const QString& message);
    void RegisterKO(const QString& error);

    // --- Screen operations (buttons call these; tests may too) ---
    QCoro::Task<> InitializeUI();
    void ShowLogin();
    void ChangePanelToRegisterInfo();
    void ChangePanelToLoginInfo();
    void Login(LOGIN_TYPE login_type);
    void RegisterNewUser(const QString& username, const QString& password);
    void ShowProfile();
    void AddDisplayName();
    // The entry of the group list: for now the home view with an empty list.
    void ShowGroups();

private:
    // Start: runs once, at the end of the first frame.
    void Start();
    void WireButtons();
    void WireSignInPanel();
    void ShowSignInPanel();
    void ShowDisplayNameEntry();

    QCoro::Task<> WaitFirebaseConnection();
    QCoro::Task<> WaitLogin(LOGIN_TYPE login_type, std::uint64_t attempt);
    QCoro::Task<> WaitRegisterUser(std::uint64_t attempt);
    QCoro::Task<> SaveCredentials();
    QCoro::Task<> FinishDisplayName(bool nameWasMissing, std::uint64_t attempt);
    void OnSignedIn(LOGIN_TYPE login_type);

    MainScreen& _screen;
    FirebaseController& _backend;
    quorrel::clock::Clock& _clock;
    quorrel::platform::credentials::CredentialStore& _credentials;
    ThemeManager& _themeManager;
    Controllers::MessageController& _messageController;
    ConfirmationController& _confirmationController;

    std::atomic<bool> firebaseConnectionOK = false;
    quorrel::screens::AttemptOutcome _login;    // firebaseLoginOK / firebaseLoginKO, loginError
    quorrel::screens::AttemptOutcome _register; // firebaseRegisterOK / firebaseRegisterKO, texts
    QString userName;
    QString password;

    // Each attempt has a number; a waiting routine ends once a newer attempt of its kind started,
    // so one outcome leads to one screen change.
    std::uint64_t _loginAttempt = 0;
    std::uint64_t _registerAttempt = 0;
    std::uint64_t _displayNameAttempt = 0;
    bool _signInPanelWired = false;
    // The display-name panel was opened because the account has no name (no way back).
    bool _displayNameRequired = false;
    // The credential store answers over D-Bus, possibly after this controller is gone.
    quorrel::clock::Lifetime _lifetime;
};
