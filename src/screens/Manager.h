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
// ManagerSignIn.cpp, ManagerRegistration.cpp and ManagerProfile.cpp; the group screens in
// ManagerGroups.cpp (lists, group screen, menu), ManagerDraw.cpp, ManagerMembership.cpp and
// ManagerChats.cpp (the group's chat list).
//
// Threads: create, call and destroy on the main loop. The backend callbacks record an outcome
// (AttemptOutcome is thread-safe) and wake the timed routine waiting for it, which acts on it at
// once; its poll (0.2 s, 2 s) stays as the fallback.

#include "backend/BackendError.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "platform/ui/Wording.h"
#include "presentation/ThemeChangeEvent.h"
#include "records/Chat.h"
#include "records/Group.h"
#include "records/ListGroupState.h"
#include "screens/AttemptOutcome.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ChatHandler;
class FirebaseController;
class MainScreen;
namespace quorrel::ui {
class ItemList;
}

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
    // Each carries the backend's number of the attempt it belongs to; outcomes of an attempt this
    // controller has replaced are dropped.
    void LoginOK(std::uint64_t attempt);
    void LoginKO(std::uint64_t attempt, const QString& error);
    void LoginEnded(std::uint64_t attempt); // a Google sign-in ended, its texts already shown
    void RegisterOK(std::uint64_t attempt, const QString& message);
    void RegisterKO(std::uint64_t attempt, const QString& error);

    // --- Screen operations (buttons call these; tests may too) ---
    [[nodiscard]] QCoro::Task<> InitializeUI();
    void ShowLogin();
    void ChangePanelToRegisterInfo();
    void ChangePanelToLoginInfo();
    void Login(LOGIN_TYPE login_type);
    // The button of the sign-in that runs is busy (progress, no second tap); none when nothing runs
    // or the sign-in is the saved one, which has no button.
    void ShowSignInRunning(std::optional<LOGIN_TYPE> running);
    void RegisterNewUser(const QString& username, const QString& password);
    void ShowProfile();
    // Ends the session (backend listeners and account), forgets the saved credentials, clears
    // every list and field of this person and shows the sign-in panel.
    void SignOut();
    // Asks, then deletes the account (FirebaseController::DeleteAccount) and signs out; a failure
    // says so and keeps the profile open for another try.
    void DeleteAccount();
    void AddDisplayName();
    // The profile's optional phone number: validated, stored in international form (empty removes it).
    void SavePhoneNumber();
    // --- Mails from the sign-in panel (ManagerAccountMail.cpp) ---
    // BtForgotPassword: the forgotten-password panel, with the address typed on the sign-in panel.
    void ShowPasswordReset();
    // BtBackPasswordReset: closes it; an answer still under way then changes nothing on screen.
    void HidePasswordReset();
    // BtSendPasswordReset: mails a reset link to the typed address; the panel closes once it is sent.
    void SendPasswordReset();
    // BtResendVerification: the verification mail again, for the sign-in refused as unverified.
    void ResendVerification();
    // The note on an address not yet verified, with its resend button, on the sign-in panel.
    void ShowUnverifiedNotice(bool shown);
    // --- Group list and group screen (ManagerGroups.cpp) ---
    // Rebuilds both group lists, subscribes to the user's groups and shows the home view.
    void ShowGroups();
    void InstantiateGroup(const Group& group);
    // Someone changed a listed group: the lists, and its screen while it shows, follow.
    void GroupChanged(const Group& group);
    // A listed group left the signed-in user's list (removed from it, or gone).
    void GroupRemoved(const std::string& idGroup);
    // Each group row's mark: whether one of the user's chats of the group holds unread messages.
    void ShowUnreadMark(const std::string& idGroup);
    void ShowUnreadMarks();
    // A row for a listed group whose record cannot be read, with one notice per group.
    void InstantiateUnreadableGroup(const std::string& idGroup);
    // Moves the last item of a group list to its place in name order (current culture).
    void OrderGroups(quorrel::ui::ItemList& gridGroups);
    void ListeningError(const quorrel::backend::BackendError& obj);
    void ShowStoredGroups();
    void ClickGroup(const Group& group);
    void ConfigureMenuGroupButtons();
    void ConfigureGroupIcon();
    // Copies a group's code (its bare id) to the system clipboard.
    void ShareLink(const std::string& idGroup);
    // "Compartir": the open group's invitation (InvitationText) to the platform's share; the
    // administrator's group gets its short code first if it has none (ManagerInvitation.cpp).
    void ShareInvitation();
    void StoreGroup();
    void StoreGroupConfirmed(bool result);
    // False when the state was refused (a late "cerrado" after publishing or archiving).
    bool ChangeCurrentGroupState(Group::GroupType groupType);
    void ChangeGroupState(const Group& group, Group::GroupType groupType);
    // The open group; empty before the first opening and after leaving it.
    [[nodiscard]] const std::optional<Group>& GetCurrentGroup() const;
    // The group editor stored an edit of the open group: it takes the saved name, dates and budget.
    void CurrentGroupEdited(const Group& stored)
    {
        if (!_currentGroup || _currentGroup->IdGroup != stored.IdGroup)
            return;
        _currentGroup->GroupName = stored.GroupName;
        _currentGroup->DrawDate = stored.DrawDate;
        _currentGroup->GiftDate = stored.GiftDate;
        _currentGroup->Presupuesto = stored.Presupuesto;
    }

    // --- Draw screens (ManagerDraw.cpp) ---
    // Asks first (it cannot be undone; a draw date still ahead is pointed out), then runs the draw
    // of the open group; its entry stays disabled until the outcome. The outcome reaches the
    // screen only while the same opening of that group still shows.
    void Raffle();
    // `repeats`: empty, or the text saying the draw repeats pairs of the previous edition.
    void RaffleOK(const std::string& idGroup, const quorrel::clock::SupersedeCounter::Ticket& opening,
                  const QString& repeats = {});
    void RaffleKO(const std::string& idGroup, const quorrel::clock::SupersedeCounter::Ticket& opening,
                  const QString& message);
    void ClickStoredGroup(const Group& group);
    // Fills the pairs panel; a later call stops an earlier one that still fills it.
    [[nodiscard]] QCoro::Task<> ShowCompleteRaffleResult(Group group);
    void PublishRaffle();
    void PublishRaffleConfirmed(bool result);

    // --- Membership screens (ManagerMembership.cpp) ---
    void ShowPanelJoinGroup();
    void JoinGroup();
    void JoinError(const QString& message);
    void JoinSuccessfully(const QString& message);
    void LeaveGroup();
    void LeaveGroupConfirmed(bool result);
    // The outcome of leaving `left`: the notice and the lists always; the home view only while
    // that group's screen shows.
    void LeaveGroupAction(bool result, const Group& left);
    // Fills and then shows the participants list; a later call stops an earlier one.
    [[nodiscard]] QCoro::Task<> ShowPlayersGroup();

    // --- Chat list (ManagerChats.cpp) ---
    void InstantiateChat(const Chat& chat);
    void ClickChat(const Chat& chat);
    void BtBackMessagesOnclick();
    void ShowRaffleResult();
    // The chat screen's controller; until it is set, ClickChat shows the chat screen empty.
    void SetChatHandler(ChatHandler* chatHandler);

    // Points where other screens join in (each may stay unset): the group list was shown (the
    // help tour's first-run check), a group report reached a list (the group editor), and a group
    // was opened (its buttons are bound afresh then).
    std::function<void()> GroupsShown;
    std::function<void(const Group&)> GroupArrived;
    std::function<void(const Group&)> GroupOpened;
    // The administrator asked to repeat a finished exchange (the group menu or the pairs panel).
    std::function<void(const Group&)> RepeatRequested;
    // The group screen shows the open group anew (opened, read again, its state or menu changed),
    // and the chat screen opened a chat (the wish lists join in here).
    std::function<void(const Group&)> GroupShown;
    std::function<void(const Chat&)> ChatOpened;

    // Template names of the item lists.
    static constexpr const char* kGroupTemplate = "group";
    static constexpr const char* kPairingTemplate = "pairing";
    static constexpr const char* kParticipantTemplate = "participant";
    static constexpr const char* kChatTemplate = "chat";
    // The notice of a pairs panel that could not be filled.
    static constexpr const char* kPairsNotShownText =
        QT_TRANSLATE_NOOP("Manager", "No se han podido mostrar las parejas");

private:
    // A failure action for a routine started here: `text` as an Error notice, while Manager lives.
    [[nodiscard]] std::function<void()> NoticeOnFailure(quorrel::ui::Wording text);
    // Start: runs once, at the end of the first frame.
    void Start();
    void WireButtons();
    void WireSignInPanel();
    void ShowSignInPanel();
    void ShowDisplayNameEntry();

    [[nodiscard]] QCoro::Task<> WaitFirebaseConnection();
    [[nodiscard]] QCoro::Task<> WaitLogin(LOGIN_TYPE login_type, std::uint64_t attempt);
    [[nodiscard]] QCoro::Task<> WaitRegisterUser(std::uint64_t attempt);
    [[nodiscard]] QCoro::Task<> SaveCredentials();
    [[nodiscard]] QCoro::Task<> ForgetCredentials();
    [[nodiscard]] QCoro::Task<> FinishDisplayName(bool nameWasMissing, std::uint64_t attempt);
    void OnSignedIn(LOGIN_TYPE login_type);

    // Group screens: item templates, buttons wired at start, the home view's second step.
    void SetItemTemplates();
    void RaffleConfirmed();
    void WireGroupButtons();
    void ApplyKnownGroupStates();
    void AddGroupItem(quorrel::ui::ItemList& list, const Group& group);
    void ShowGroupDetails(const Group& group);
    // The card of whom the signed-in user gives to, from the group's pairs (hidden without one).
    [[nodiscard]] QCoro::Task<> ShowMyReceiver(Group group, quorrel::clock::SupersedeCounter::Ticket opening);
    // The open group's short code on its screen; its administrator's open group gets one when
    // it has none yet.
    [[nodiscard]] QCoro::Task<> ShowShortCode(Group group, quorrel::clock::SupersedeCounter::Ticket opening);
    [[nodiscard]] QCoro::Task<> ShareInvitationAsync(Group group);
    // The code card's elements for the open group (`open`: members may still join).
    void ShowInvitationCodes(bool open);
    // The list's copy of a group may predate the administrator's changes: the group screen opens
    // with it and takes the stored record once read, while the same opening still shows.
    // A definite answer reaches the lists whenever it comes; the screen, only while `showing`.
    [[nodiscard]] QCoro::Task<> RefreshOpenGroup(std::string idGroup, quorrel::clock::SupersedeCounter::Ticket opening);
    // How many changes the group listeners brought for a group: a read that began before the count
    // moved is older than what the lists and the screen show, and is not taken.
    [[nodiscard]] std::uint64_t FollowedChanges(const std::string& idGroup) const;
    // The open group's screen, of the opening that `opening` names, shows.
    [[nodiscard]] bool Showing(const std::string& idGroup,
                               const quorrel::clock::SupersedeCounter::Ticket& opening) const;
    void ApplyFreshGroup(Group fresh, bool showing);
    // The signed-in user was removed from the group, or the group is gone.
    void LeaveRemovedGroup(const std::string& idGroup, bool showing);
    // The stored record of the open group becomes `_currentGroup` (details, icon, menu); its state
    // only moves forward: a stored one behind the state known here is kept out.
    void TakeStoredGroup(Group fresh);
    void OpenChatList(const Group& group);
    [[nodiscard]] QCoro::Task<> CleanRaffleResultMessage();
    void StartCleaningRaffleResult();
    // BtShowRaffleResult: the open group's pairs, read again when the record in hand has none.
    [[nodiscard]] QCoro::Task<> ShowCurrentRaffleResult();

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
    // Woken when the state its routine polls for changes.
    quorrel::clock::Wakeup _connectionChanged;
    quorrel::clock::Wakeup _loginChanged;
    quorrel::clock::Wakeup _registerChanged;
    QString userName;
    QString password;

    // Each attempt has a number; a waiting routine ends once a newer attempt of its kind started,
    // so one outcome leads to one screen change.
    std::uint64_t _loginAttempt = 0;
    std::uint64_t _registerAttempt = 0;
    // The backend's numbers of the current sign-in and registration attempts.
    std::uint64_t _backendLoginAttempt = 0;
    std::uint64_t _backendRegisterAttempt = 0;
    std::uint64_t _displayNameAttempt = 0;
    bool _signInPanelWired = false;
    // The display-name panel was opened because the account has no name (no way back).
    bool _displayNameRequired = false;
    // Group screens.
    std::optional<Group> _currentGroup;
    Beans::ListGroupState _groupState;
    std::vector<std::string> _currentChats;
    std::set<std::string> _leavingGroups;           // ids of the groups whose leave is under way
    std::set<std::string> _drawsRunning;            // ids of the groups whose draw is under way
    std::set<std::string> _unreadableGroupsNoticed; // each unreadable group is noticed once, not on every list
    // Changes the group listeners brought, per group: a read started before one of them is older.
    std::map<std::string, std::uint64_t> _followedChanges;
    ChatHandler* _chatHandler = nullptr;
    quorrel::clock::SupersedeCounter _passwordResetRun; // the reset mail asked for from the panel open now
    quorrel::clock::SupersedeCounter _resendRun;        // the verification mail asked for from the note shown now
    quorrel::clock::SupersedeCounter _raffleOutcome;    // the latest draw outcome's text is cleared by its own routine
    quorrel::clock::SupersedeCounter _raffleResultRun;  // the pairs list belongs to the latest ShowCompleteRaffleResult
    quorrel::clock::SupersedeCounter _receiverRun;      // the receiver card belongs to the latest details shown
    quorrel::clock::SupersedeCounter _playersRun;       // the participants list belongs to the latest ShowPlayersGroup
    quorrel::clock::SupersedeCounter _shortCodeRun;     // the code card belongs to the latest ShowShortCode
    std::string _shortCodeGroup;                        // the group whose short code `_shortCode` is
    std::string _shortCode;                             // as stored ("K7QM3XPA"); empty: none known
    // Each opening of the group screen, and each home view, ends the one before; `_opening` is
    // the ticket of the opening that shows (stale once the home view shows).
    quorrel::clock::SupersedeCounter _groupOpening;
    quorrel::clock::SupersedeCounter::Ticket _opening;

    // The credential store answers over D-Bus, possibly after this controller is gone.
    quorrel::clock::Lifetime _lifetime;
};
