#pragma once
// FirebaseController: the app's single service object for everything hosted. It starts the
// sign-in client and the database connection, signs the user in, keeps the signed-in user's
// record (`userApp`) and offers the data operations on users, groups, membership, the draw,
// chats and messages. Outcomes reach the screens through the callback fields and the actions
// passed to each operation.
//
// One file per service area implements it: FirebaseController.cpp (object and start-up),
// SignIn.cpp, AccountMail.cpp, UsersGroups.cpp, Membership.cpp, Raffle.cpp, Chats.cpp and Messages.cpp.
//
// Several objects may live in one process (one per test user): each has its own database
// connection, sign-in client and message cache. Only the one registered by OnEnable() is `inst`.
//
// Threads: create, call and destroy on the main loop. Every callback and action is called on
// the main loop. Operations started before the services are ready fail through their failure
// action, or do nothing when they have none.

#include "backend/ActivityWatch.h"
#include "backend/BackendError.h"
#include "backend/BackendSettings.h"
#include "backend/FollowedGroups.h"
#include "backend/Lifetime.h"
#include "backend/RecordTransaction.h"
#include "backend/WishList.h"
#include "messaging/cache/CacheMessages.h"
#include "messaging/cache/UnreadMarks.h"
#include "platform/auth/AuthUser.h"
#include "platform/google/GoogleSignIn.h"
#include "platform/tree/ListenerHandle.h"
#include "platform/tree/Reference.h"
#include "records/Chat.h"
#include "records/Exclusion.h"
#include "records/Group.h"
#include "records/Message.h"
#include "records/User.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::platform::auth {
class AuthClient;
}
namespace quorrel::platform::credentials {
class CredentialStore;
}
namespace quorrel::tree {
class Database;
}
namespace quorrel::backend {
class ChatListings;
}

class FirebaseController : public QObject {
    Q_OBJECT
public:
    using BackendError = quorrel::backend::BackendError;
    using ErrorAction = quorrel::backend::ErrorAction;
    using TextAction = quorrel::backend::TextAction;
    using PlainAction = quorrel::backend::PlainAction;
    using MessageAction = std::function<void(std::shared_ptr<const Message> message)>;
    // Publishes an Error notice on the banner (the app binds MessageController::PublishMessage).
    using ErrorNotice = std::function<void(const std::string& text)>;

    /// The registered instance, or null.
    static FirebaseController* inst;

    /// Each sign-in or registration is one attempt, numbered from 1 in the order they start. Every
    /// outcome names the attempt it belongs to, so a screen can drop the late outcome of an
    /// attempt it has replaced. An attempt that a newer one has replaced stops at its next step and
    /// changes neither `user`, `userApp` nor the service's current account, whatever order the
    /// replies arrive in (an email sign-in or registration then reports FirebaseLoginKO or
    /// FirebaseRegisterKO with the replaced text, a Google one FirebaseLoginEnded). Outcomes are
    /// never raised inside the call that starts the attempt.
    using Attempt = std::uint64_t;
    using AttemptAction = std::function<void(Attempt attempt)>;
    using AttemptTextAction = std::function<void(Attempt attempt, const std::string& text)>;

    // Result callbacks, attached by the screens.
    PlainAction FirebaseConnectionOK;     ///< the services are ready
    AttemptAction FirebaseLoginOK;        ///< a sign-in succeeded and `userApp` is loaded
    AttemptTextAction FirebaseLoginKO;    ///< an email sign-in, its user record or a verification mail failed
    AttemptTextAction FirebaseRegisterOK; ///< an account was created (its verification mail asked for)
    AttemptTextAction FirebaseRegisterKO; ///< registration failed
    /// A Google sign-in ended without signing in (failed, cancelled, or a step after the Google
    /// page failed); its texts went to DebugErrorText and, for a fault, to the Error notice.
    AttemptAction FirebaseLoginEnded;
    PlainAction UpdateDisplayNameOK; ///< a display-name change was stored in the profile
    /// A Google sign-in failure text for the screen's debug element (`TextDebugError`), on the main
    /// loop: `replace` is true when it replaces what the element holds (a cancel), false when it is
    /// one more text to add. The backend never writes into screen elements itself.
    std::function<void(const std::string& text, bool replace)> DebugErrorText;

    bool ConnectionOK = false; ///< true once the services are ready
    /// The account of the last sign-in or registration, as the sign-in service reports it.
    std::optional<quorrel::platform::auth::AuthUser> user;
    /// The signed-in user's stored record.
    User userApp;

    /// Nothing connects until Start(). Must be heap-allocated: OnEnable() may delete it.
    explicit FirebaseController(quorrel::backend::BackendSettings settings, QObject* parent = nullptr);
    ~FirebaseController() override;

    /// Registers this object as `inst`; a second object enabled while one is registered deletes
    /// itself (later, from the event loop) and leaves `inst` unchanged.
    void OnEnable();
    /// Unregisters this object when it is `inst`.
    void OnDisable();
    /// Start-up: checks the configured backend, then makes the sign-in client and the database
    /// connection, sets ConnectionOK and raises FirebaseConnectionOK. Call once.
    void Start();

    /// Design-time setting the composing screen supplies: the Error notice publisher. May stay unset.
    void SetErrorNotice(ErrorNotice notice) { _messageController = std::move(notice); }

    // --- Sign-in and registration (SignIn.cpp) ---
    Attempt LoginFirebase(const std::string& username, const std::string& password);
    Attempt LoginWithGoogle();
    /// False when this build has no Google client id: the Google sign-in can only fail.
    [[nodiscard]] bool GoogleSignInConfigured() const { return !_googleWebAPI.isEmpty(); }
    Attempt RegisterNewUser(const std::string& email, const std::string& password);
    void UpdateDisplayName(const std::string& displayName);
    /// Ends the session: the group, chat and message listeners, the sign-in client's account and
    /// token (the database connection goes back to unauthenticated), `user` and `userApp`. A
    /// sign-in under way is replaced. The message cache stays for the next sign-in of that user.
    void SignOut();

    /// Deletes the signed-in person's account (AccountDeletion.cpp): they leave every group as a
    /// member leaves (the administrator handing over), then their user record and their account at
    /// the sign-in service go; the screen then signs out and forgets the saved credentials, which
    /// this first uses for the fresh sign-in the service asks for. `failed` gets the text to show;
    /// what was done stays done, and a new call goes on from there.
    void DeleteAccount(PlainAction deleted, TextAction failed);

    // --- Mails asked for from the sign-in panel (AccountMail.cpp) ---
    /// A mail's outcome: nothing once the service took it, or the Spanish reason it did not.
    using MailDone = std::function<void(std::optional<std::string> error)>;
    /// Mails `email` a link to choose a new password. The service answers the same for an address
    /// without an account, so success says only that the request was taken.
    void SendPasswordResetEmail(const std::string& email, MailDone done);
    /// Mails the verification link again to the account whose sign-in `attempt` was refused as
    /// unverified; fails when another sign-in (or a sign-out) came since.
    void ResendEmailVerification(Attempt attempt, MailDone done);
    /// Whether sign-in `attempt` was refused because its address is not verified yet.
    [[nodiscard]] bool RefusedAsUnverified(Attempt attempt) const
    {
        return attempt != 0 && attempt == _unverifiedAttempt;
    }

    // --- Users and groups (UsersGroups.cpp) ---
    [[nodiscard]] QCoro::Task<std::optional<User>> GetUser(std::string idUser);
    [[nodiscard]] QCoro::Task<> AddGroupToUser(std::string idUser, std::string idGroup);
    /// Stores the signed-in user's phone number as users/{id}/PhoneNumber (none removes it) and
    /// keeps it in userApp; `done` gets true once stored, false when the write failed.
    void UpdatePhoneNumber(std::optional<std::string> phoneNumber, std::function<void(bool stored)> done);
    /// Follows the signed-in user's groups while the session lasts (FollowedGroups.h): reports each
    /// group once read, then every change anyone makes to it, its leaving the user's list, and
    /// changes of what its chats list. Ends the earlier call's listeners.
    void ListenForGroups(quorrel::backend::GroupEvents events);
    /// Whether one of the user's chats of a followed group lists a message not shown on this device.
    [[nodiscard]] bool GroupHoldsUnread(const std::string& idGroup) const;
    /// A non-empty `previousEdition` is stored as the new group's history before any member
    /// record lists the group.
    void CreateGroup(Group group, TextAction callback, ErrorAction fallback, std::string previousEdition = {});
    /// A chat record whose write has been sent (writes land in the order they are sent).
    struct StartedChat {
        std::string id;
        QCoro::Task<quorrel::tree::TreeResult<void>> write;
    };
    [[nodiscard]] StartedChat CreateGlobalChat(const std::vector<std::string>& members, const std::string& idGroup);
    [[nodiscard]] QCoro::Task<std::optional<Group>> GetGroup(std::string groupId);
    /// One group read that tells a failed read (no connection, an unreadable record) from a
    /// definite answer: `group` is empty when the group is gone, or when the server refuses it
    /// and the user's own record no longer lists it (a refusal alone may be an expired token).
    /// Writes the same log lines as GetGroup.
    struct GroupAnswer {
        bool failed = false;
        bool unreadable = false; // failed because the stored record does not have the group's form
        std::optional<Group> group;
    };
    [[nodiscard]] QCoro::Task<GroupAnswer> LookUpGroup(std::string groupId);
    void UpdateGroup(Group group, PlainAction UpdateOK);
    /// As above; `UpdateKO` gets the reason when the group could not be stored (on the main loop).
    void UpdateGroup(Group group, PlainAction UpdateOK, TextAction UpdateKO);
    void UpdateGroupState(const std::string& idGroup, Group::GroupType groupType);
    /// The stored display name of a user (never the hidden label); empty when unknown.
    [[nodiscard]] QCoro::Task<std::string> GetDisplayName(std::string idUser);
    /// The display name of the visible member of a personal chat; empty for larger chats.
    [[nodiscard]] QCoro::Task<std::string> GetDisplayNameVisiblePlayer(Chat chat);
    /// The user id stored with this phone number; empty when none (the last match wins).
    [[nodiscard]] QCoro::Task<std::string> GetIdUser(std::string phoneNumber);
    /// One phone-number lookup that tells a failed query (no connection, an error) from a
    /// definite answer; `idUser` is empty when no user has the number.
    struct IdUserAnswer {
        bool failed = false;
        std::string idUser;
    };
    [[nodiscard]] QCoro::Task<IdUserAnswer> LookUpIdUser(std::string phoneNumber);

    // --- Joining and leaving (Membership.cpp) ---
    /// JoinKO's text for a code that names no group.
    static constexpr const char* kNoSuchGroupText =
        QT_TRANSLATE_NOOP("Notices", "No existe ningún grupo con ese código");
    /// The notices posted into the group chat: "<name> se ha unido al grupo", "<name> ha abandonado el grupo".
    static constexpr std::string_view kJoinedNoticeEnding = " se ha unido al grupo";
    static constexpr std::string_view kLeftNoticeEnding = " ha abandonado el grupo";
    /// `code`: a group id or a short code as typed; blanks, a missing leading dash and (for a
    /// short code) case and dashes are forgiven.
    void JoinToGroup(const std::string& code, TextAction JoinOK, TextAction JoinKO);
    /// `user` leaves `group` (the signed-in user, or a member the administrator removes).
    void LeaveGroup(User user, Group group, std::function<void(bool left)> LeaveGroupAction);

    // --- Short codes (ShortCodes.cpp) ---
    /// `code` is empty when the group has none (and `create` is false, or the signed-in user is
    /// not its administrator); `failed` when it could not be read or made.
    struct ShortCodeAnswer {
        bool failed = false;
        std::string code;
    };
    /// The group's short code; with `create`, one is made when it has none (only its
    /// administrator may), unique among all groups.
    [[nodiscard]] QCoro::Task<ShortCodeAnswer> ShortCodeOf(std::string idGroup, bool create);
    /// `idGroup` is empty when the code names no group; `failed` when it could not be read.
    struct CodeGroupAnswer {
        bool failed = false;
        std::string idGroup;
    };
    [[nodiscard]] QCoro::Task<CodeGroupAnswer> GroupOfShortCode(std::string code);

    // --- The draw (Raffle.cpp) ---
    /// Honours the group's exclusions and avoids last edition's pairs; when only a draw that
    /// repeats some of those pairs is possible, `RaffleRepeats` gets a text before RaffleOK.
    void Raffle(const std::string& idGroup, PlainAction RaffleOK, TextAction RaffleKO, TextAction RaffleRepeats = {});
    [[nodiscard]] StartedChat CreatePersonalChat(const std::vector<Beans::MemberChat>& members,
                                                 const std::string& idGroup);

    // --- Exchange rules (Exclusions.cpp) ---
    struct StoredExclusion {
        std::string key; ///< its key under exclusions/{groupId}
        Exclusion exclusion;
    };
    /// `failed` tells a failed read from a group without exclusions.
    struct ExclusionsAnswer {
        bool failed = false;
        std::vector<StoredExclusion> exclusions;
    };
    [[nodiscard]] QCoro::Task<ExclusionsAnswer> GetExclusions(std::string idGroup);
    /// Stores "Giver does not give to Receiver" (and the reverse when `bothWays`) for an open group
    /// whose administrator is signed in; `refused` gets the reason when it is not stored, among
    /// them that no draw would be possible any more.
    void AddExclusion(const std::string& idGroup, Exclusion exclusion, bool bothWays, PlainAction added,
                      TextAction refused);
    void RemoveExclusions(const std::string& idGroup, std::vector<std::string> keys, PlainAction removed,
                          TextAction failed);
    /// The edition a group repeats; `previous` is empty when it repeats none.
    struct HistoryAnswer {
        bool failed = false;
        std::string previous;
    };
    [[nodiscard]] QCoro::Task<HistoryAnswer> GetPreviousEdition(std::string idGroup);

    // --- Wish lists (WishLists.cpp) ---
    using WishListAction = std::function<void(const std::vector<quorrel::backend::wishes::StoredWish>& wishes)>;
    using WriteDone = std::function<void(bool stored)>;
    /// Reports the wishes of `idUser` in group `idGroup` in their order, once read and after every
    /// change; detach the handle to stop. `fallback` gets a refusal (the listener is then gone).
    [[nodiscard]] quorrel::tree::ListenerHandle ListenForWishList(const std::string& idGroup, const std::string& idUser,
                                                                  WishListAction onList, ErrorAction fallback);
    /// A key for a new wish of the signed-in user; nothing is written. Empty before the services are ready.
    [[nodiscard]] std::string NewWishKey(const std::string& idGroup) const;
    /// Writes one wish of the signed-in user's list (checked already); `done` once the server answered.
    void SaveWish(const std::string& idGroup, const std::string& key, const WishItem& wish, WriteDone done);
    void RemoveWish(const std::string& idGroup, const std::string& key, WriteDone done);
    /// Stores the Order of each wish given, nothing else of them.
    void ReorderWishes(const std::string& idGroup, const std::vector<quorrel::backend::wishes::StoredWish>& ordered,
                       WriteDone done);

    // --- Chats and messages (Chats.cpp, Messages.cpp) ---
    /// Reports each chat of the group that holds the signed-in user; ends the earlier call's listener.
    void ListenForChats(std::function<void(const Chat&)> callback, ErrorAction fallback, const std::string& idGroup);
    [[nodiscard]] QCoro::Task<std::optional<Chat>> GetChat(std::string chatId);
    /// The chat's id and members only: what sending and naming need, without its message list,
    /// which grows with every message.
    [[nodiscard]] QCoro::Task<std::optional<Chat>> GetChatMembers(std::string chatId);
    /// A key for a new message; nothing is written. Empty before the services are ready.
    [[nodiscard]] std::string NewMessageId() const;
    /// Stores the message under its id (a new key when it has none) and lists it in its chat.
    void SendMessage(Message message, PlainAction callback, ErrorAction fallback);
    /// Replaces the current message listener by one on `chat`.
    void ListenForMessages(MessageAction callback, ErrorAction fallback, Chat chat);
    /// A stored record without a message's form reads as a text with no content (shown as unreadable).
    [[nodiscard]] QCoro::Task<std::optional<Message>> GetMessage(std::string idMessage);
    /// False (with an error line) when the removal failed.
    [[nodiscard]] QCoro::Task<bool> DeleteMessage(std::string idMessage);
    [[nodiscard]] QCoro::Task<> RemoveReader(std::string idMessage, std::string idReader);
    /// The name under which a reader of chat `idChat` sees `senderId`: "QUORREL" when hidden.
    [[nodiscard]] QCoro::Task<std::string> GetDisplayName(std::string senderId, std::string idChat);

    // --- Activity in the user's groups (ActivityWatch.cpp) ---
    /// Follows the signed-in user's groups and the messages arriving in their chats (ActivityWatch.h),
    /// in place of the watch started before; SignOut ends it. Nothing happens before sign-in.
    void WatchActivity(quorrel::backend::ActivityWatch::GroupAction groupSeen,
                       quorrel::backend::ActivityWatch::IncomingAction arrived);
    /// The watch running now, or null.
    [[nodiscard]] const quorrel::backend::ActivityWatch* Activity() const { return _activityWatch.get(); }

    /// This object's message cache.
    [[nodiscard]] CacheMessages& Cache() { return *_cacheMessages; }
    /// Which messages of each chat this device has shown (beside the cache).
    [[nodiscard]] UnreadMarks& Unread() { return *_unreadMarks; }

    /// Whether the database client holds a connection to the server now (false before the
    /// services open). Writes made meanwhile wait and go out when it is back.
    [[nodiscard]] bool DatabaseConnected() const;

signals:
    /// The message cache's file has been read (on its own thread); emitted once.
    void cacheLoaded();
    /// The database client's connection came or went.
    void databaseConnectedChanged(bool connected);

private:
    // The watch reads notices as the message listener does (IsAppNotice).
    friend class quorrel::backend::ActivityWatch;

    // Resumes once the message cache's file has been read, without holding the main loop.
    [[nodiscard]] QCoro::Task<bool> CacheReady();
    [[nodiscard]] QCoro::Task<> StartFirebaseController();
    void OpenServices();
    [[nodiscard]] QCoro::Task<> LoginFirebaseAsync(Attempt attempt, std::string username, std::string password);
    [[nodiscard]] QCoro::Task<> SendEmailVerification(Attempt attempt);
    [[nodiscard]] QCoro::Task<> RegisterNewUserAsync(Attempt attempt, std::string email, std::string password);
    [[nodiscard]] QCoro::Task<> SendPasswordResetEmailAsync(std::string email, MailDone done);
    [[nodiscard]] QCoro::Task<> ResendEmailVerificationAsync(Attempt attempt, MailDone done);
    [[nodiscard]] QCoro::Task<> GoogleSignInResponse(Attempt attempt);
    [[nodiscard]] QCoro::Task<> UpdateDisplayNameAsync(std::string displayName);
    [[nodiscard]] QCoro::Task<> UpdateDisplayNameInDatabase(std::string displayName);
    // The stored user record, created when there is none; none when it cannot be read or written.
    [[nodiscard]] QCoro::Task<std::optional<User>> InitializeUserApp(std::string userId, std::string displayName,
                                                                     std::string email);
    [[nodiscard]] QCoro::Task<> DeleteAccountAsync(PlainAction deleted, TextAction failed);
    // Signs in again with the saved credentials when they are `idUser`'s; false otherwise.
    [[nodiscard]] QCoro::Task<bool> SignInAgain(std::string idUser);
    [[nodiscard]] bool Replaced(Attempt attempt) const { return attempt != _signInAttempt; }
    void RaiseLater(std::function<void()> report);
    void ReportDebugError(const QString& text, bool replace = false);
    // Logs that `attempt` was replaced and reports it through `outcome`.
    void ReportReplaced(Attempt attempt, const AttemptTextAction& outcome);

    // After a refused group read: false only when the signed-in user's record no longer lists it.
    [[nodiscard]] QCoro::Task<bool> MayStillHoldGroup(std::string groupId);
    [[nodiscard]] QCoro::Task<> CreateGroupAsync(Group group, TextAction callback, ErrorAction fallback,
                                                 std::string previousEdition);
    [[nodiscard]] QCoro::Task<> UpdateGroupAsync(Group group, PlainAction UpdateOK, TextAction UpdateKO = {});
    [[nodiscard]] QCoro::Task<> UpdatePhoneNumberAsync(std::optional<std::string> phoneNumber,
                                                       std::function<void(bool)> done);
    [[nodiscard]] QCoro::Task<> UpdateGroupStateAsync(std::string idGroup, Group::GroupType groupType);

    [[nodiscard]] QCoro::Task<> JoinToGroupAsync(std::string code, TextAction JoinOK, TextAction JoinKO);
    [[nodiscard]] QCoro::Task<bool> LeaveGroupAsync(User user, Group group);
    // Frees the short code of a group that is gone.
    [[nodiscard]] QCoro::Task<> RemoveShortCodeOf(std::string idGroup);
    // A notice from the system sender; it names its writer (the signed-in user) in
    // senderDisplayName, as the access rules require, and has no reader `notReader`.
    [[nodiscard]] QCoro::Task<> SendSystemMessageAsync(std::string text, std::string idChat,
                                                       std::string notReader = {});

    // Removes the personal chats of a draw that was not stored (each removal awaited, a failed one logged).
    [[nodiscard]] QCoro::Task<> RemoveUnusedChats(std::vector<std::string> chatIds);
    [[nodiscard]] QCoro::Task<> RaffleAsync(std::string idGroup, PlainAction RaffleOK, TextAction RaffleKO,
                                            TextAction RaffleRepeats);
    // Last edition's pairs for the draw; none when the group repeats no edition.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<Pairing>>> PreviousPairings(std::string idGroup);

    [[nodiscard]] QCoro::Task<> AddExclusionAsync(std::string idGroup, Exclusion exclusion, bool bothWays,
                                                  PlainAction added, TextAction refused);
    [[nodiscard]] QCoro::Task<bool> RemoveExclusionsAsync(std::string idGroup, std::vector<std::string> keys);
    // Takes away every exclusion of the group that names `idUser`.
    [[nodiscard]] QCoro::Task<bool> RemoveExclusionsOf(std::string idGroup, std::string idUser);

    void WriteWish(quorrel::tree::Reference node, nlohmann::json value, WriteDone done, const char* what);
    // Takes away the wish list of `idUser` in the group.
    [[nodiscard]] QCoro::Task<bool> RemoveWishListOf(std::string idGroup, std::string idUser);
    // Reports the chat when it is the user's: the group chat, or a personal chat matching the draw.
    [[nodiscard]] QCoro::Task<> ReportChat(std::string chatId, std::string idGroup,
                                           std::function<void(const Chat&)> callback);
    // `notReader`: a chat member left out of the readers (the member a leave notice is about).
    [[nodiscard]] QCoro::Task<> SendMessageAsync(Message message, PlainAction callback, ErrorAction fallback,
                                                 std::string notReader = {});
    // This device's listings of the messages it sends, made on first use.
    [[nodiscard]] std::shared_ptr<quorrel::backend::ChatListings> Listings();
    [[nodiscard]] QCoro::Task<> ReceiveMessage(std::string idMessage, std::string idChat, MessageAction callback,
                                               ErrorAction fallback);
    // Whether a notice ("SYSTEM") is one the app posts: a member's own join or leave, or the leave
    // of a member the group's administrator took out. A member can post any text as a notice.
    [[nodiscard]] QCoro::Task<bool> IsAppNotice(Message notice);

    [[nodiscard]] bool servicesReady() const { return ConnectionOK && _database; }
    // A failure action that shows `text` as an Error notice, while this object lives.
    [[nodiscard]] std::function<void()> NoticeOnFailure(std::string text) const;
    // Awaits a database or sign-in call; ends the calling coroutine when this object is gone.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> Guard(QCoro::Task<T> task) const
    {
        return quorrel::backend::awaitWhileAlive(_lifetime.watch(), std::move(task));
    }

    quorrel::backend::Lifetime _lifetime;
    Attempt _signInAttempt = 0;     // the latest attempt started
    Attempt _unverifiedAttempt = 0; // the latest attempt refused for an unverified address

    quorrel::backend::BackendSettings _settings;
    std::unique_ptr<quorrel::platform::auth::AuthClient> auth;
    std::unique_ptr<quorrel::tree::Database> _database;
    quorrel::tree::Reference reference;
    std::unique_ptr<quorrel::backend::FollowedGroups> _followedGroups;
    quorrel::tree::ListenerHandle _messagesChildChangedEvent;
    std::vector<quorrel::tree::ListenerHandle> _chatListeners;
    std::unique_ptr<quorrel::backend::ActivityWatch> _activityWatch;
    std::unique_ptr<CacheMessages> _cacheMessages;
    std::unique_ptr<UnreadMarks> _unreadMarks;
    // Messages sent from here that their chats still have to list, in send order (Messages.cpp).
    std::shared_ptr<quorrel::backend::ChatListings> _chatListings;
    // Messages this device stored and is about to see listed, ready to show: taken out when the
    // chat reports them, so a message of one's own costs no read to show.
    std::map<std::string, Message> _sentHere;
    ErrorNotice _messageController;
    QString _googleWebAPI;
    quorrel::platform::google::GoogleSignInSettings _googleSignInConfiguration;
    std::unique_ptr<quorrel::platform::google::GoogleSignIn> _googleSignIn;
    // The protected store: the app's (BackendSettings::credentialStore), else _ownCredentials.
    quorrel::platform::credentials::CredentialStore* _credentials = nullptr;
    std::unique_ptr<quorrel::platform::credentials::CredentialStore> _ownCredentials;
    QString _googleToken;
};
