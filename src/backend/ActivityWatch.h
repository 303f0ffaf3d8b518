#pragma once
// What happens in the signed-in user's groups while the app runs, for reminders and desktop
// notifications: each group's record as it is and after every change, and each message that
// arrives in one of the user's chats (the group chat, and the personal chats of the draw that name
// the user).
//
// One listener per location and no more: the user's group list, each listed group's record and
// each own chat's record, the locations the group lists' follower (FollowedGroups) listens to, so
// the server holds one listen for both. A group that leaves the user's list takes its listeners with it,
// so opening and closing groups never adds any. A message counts as arriving when its chat lists
// it after the chat's first report (what a chat held when the watch started is not news), and it
// is reported only when another account (or the system) sent it. Made by FirebaseController;
// destroying it detaches every listener and ends its reads. Main loop only.

#include "platform/clock/Lifetime.h"
#include "platform/tree/ListenerHandle.h"
#include "platform/tree/Reference.h"
#include "records/Chat.h"
#include "records/Group.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

class FirebaseController;

namespace quorrel::backend {

struct IncomingMessage {
    Group group;
    Chat chat;
    std::string idMessage;
    std::string senderName; // as this user sees the sender: "QUORREL" when hidden, "QUORREL BOT" for the system
};

class ActivityWatch {
public:
    using GroupAction = std::function<void(const Group& group)>;
    using IncomingAction = std::function<void(const IncomingMessage& message)>;

    ActivityWatch(FirebaseController& backend, quorrel::tree::Reference root, std::string idUser, GroupAction groupSeen,
                  IncomingAction arrived);
    ~ActivityWatch();
    ActivityWatch(const ActivityWatch&) = delete;
    ActivityWatch& operator=(const ActivityWatch&) = delete;

    // How many listeners the watch holds (for the logs and the tests of its bound).
    [[nodiscard]] int ListenerCount() const;

private:
    // Detaches its listener when dropped.
    class Attached {
    public:
        Attached() = default;
        explicit Attached(quorrel::tree::ListenerHandle handle) : _handle(std::move(handle)) {}
        ~Attached() { _handle.detach(); }
        Attached(const Attached&) = delete;
        Attached& operator=(const Attached&) = delete;

    private:
        quorrel::tree::ListenerHandle _handle;
    };
    struct WatchedChat {
        Chat chat;
        std::optional<std::set<std::string>> listed; // none until the first report
        std::unique_ptr<Attached> messages;
    };
    struct WatchedGroup {
        std::optional<Group> group;
        std::unique_ptr<Attached> record;
        std::map<std::string, WatchedChat> chats;
        std::set<std::string> checked; // chat ids read already (own ones are in `chats`)
    };

    void GroupsListed(const nlohmann::json& value);
    void GroupChanged(const std::string& idGroup, const nlohmann::json& value);
    void MessagesListed(const std::string& idGroup, const std::string& idChat, const nlohmann::json& value);
    [[nodiscard]] QCoro::Task<> WatchChatIfOwn(std::string idGroup, std::string idChat);
    [[nodiscard]] QCoro::Task<> Announce(std::string idGroup, std::string idChat, std::string idMessage);

    FirebaseController& _backend;
    quorrel::tree::Reference _root;
    std::string _idUser;
    GroupAction _groupSeen;
    IncomingAction _arrived;
    std::map<std::string, WatchedGroup> _groups;
    std::unique_ptr<Attached> _groupList;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::backend
