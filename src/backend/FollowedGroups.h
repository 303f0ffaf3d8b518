#pragma once
// FollowedGroups: the listeners that keep the signed-in user's group lists current while the app
// runs, whoever changes the groups. One set per signed-in session, owned by the backend object:
//
// - one on the user's list of groups (users/{id}/Groups): a group that appears there is followed,
//   one that leaves it is reported removed and its listeners go;
// - one per listed group on its record (groups/{id}): the first value is the group's report, each
//   later one a change (state, name, dates, budget, members); a record that no longer lists the
//   user, or that is gone, is reported removed and stops being followed;
// - one per chat of a listed group that is the user's (the group's own chat, the personal chats the
//   draw made for the user) on its record (chats/{id}), for the group's unread mark; other chats are
//   read once and never followed.
//
// So the listeners number at most 1 + 4 per listed group, however often groups are opened and
// closed. Destroying the object detaches all of them at once; a chat read still on its way when it
// goes reports to nobody.
//
// Threads: create, call and destroy on the main loop; every event is raised there.

#include "backend/BackendError.h"
#include "platform/clock/Lifetime.h"
#include "platform/tree/ListenerHandle.h"
#include "platform/tree/Reference.h"
#include "records/Chat.h"
#include "records/Group.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class UnreadMarks;

namespace quorrel::backend {

// What the followed groups report. Every action may stay unset.
struct GroupEvents {
    std::function<void(const Group&)> listed;  // the first report of each group of the user's list
    std::function<void(const Group&)> changed; // a reported group was changed (by anyone)
    TextAction removed;                        // a reported group left the user's list: left, removed from it, or gone
    TextAction unreadable;                     // a listed group whose record does not have the group's form
    TextAction chatsChanged;                   // the user's chats of a reported group list other messages
    ErrorAction failed;                        // the user's list of groups cannot be followed
};

class FollowedGroups {
public:
    // Reads a chat record; none when it cannot be read.
    using ChatReader = std::function<QCoro::Task<std::optional<Chat>>(std::string idChat)>;

    // Starts following the groups of `userId` under `root`.
    FollowedGroups(tree::Reference root, std::string userId, ChatReader readChat, GroupEvents events);
    ~FollowedGroups();
    FollowedGroups(const FollowedGroups&) = delete;
    FollowedGroups& operator=(const FollowedGroups&) = delete;

    // Whether one of the user's chats of the group lists a message `marks` has not seen shown.
    [[nodiscard]] bool HoldsUnread(const std::string& idGroup, const UnreadMarks& marks) const;

private:
    struct FollowedChat {
        tree::ListenerHandle listener;
        std::vector<std::string> messages; // as the chat lists them now
    };
    struct Followed {
        tree::ListenerHandle record;
        bool reported = false;
        bool unreadableReported = false;
        bool dropped = false;            // left the user's list of groups, or its record is gone
        Group group;                     // as last reported
        std::set<std::string> chatsSeen; // chat ids read or being read, the user's or not
        std::map<std::string, FollowedChat> chats;
    };

    void ListChanged(const nlohmann::json& value);
    void Follow(const std::string& idGroup);
    void RecordChanged(const std::string& idGroup, const nlohmann::json& value);
    // Stops following a group that was reported, and says so.
    void Drop(const std::string& idGroup);
    void FollowChats(const std::string& idGroup, const Group& group);
    [[nodiscard]] QCoro::Task<> FollowChat(std::string idGroup, std::string idChat);
    void ChatChanged(const std::string& idGroup, const std::string& idChat, const nlohmann::json& value);
    static void Detach(Followed& followed);

    tree::Reference _root;
    std::string _userId;
    ChatReader _readChat;
    GroupEvents _events;
    tree::ListenerHandle _list;
    std::map<std::string, Followed> _groups;
    // Chat reads under way check it when they resume.
    clock::Lifetime _lifetime;
};

} // namespace quorrel::backend
