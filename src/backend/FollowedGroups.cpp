/*
 * Turns live database values into group events for one user. A new value of the user's list goes
 * through ListChanged, which compares it with _groups, erases entries that left and starts a
 * record listener for new ones. Each record value then passes through RecordChanged, which reports
 * the group and lets FollowChats start one read per new chat id; FollowChat attaches a listener if
 * the chat is the user's. ChatChanged stores the message ids that HoldsUnread later counts. The
 * state shared by these steps is the Followed entry, whose flags decide which event is raised.
 */
#include "backend/FollowedGroups.h"

#include "common/Log.h"
#include "messaging/cache/UnreadMarks.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

#include <algorithm>

namespace paths = quorrel::records::paths;

namespace quorrel::backend {

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The text entries of a stored list (positional children read back as an array, or keyed ones).
std::vector<std::string> textEntries(const nlohmann::json& value, const std::string& where)
{
    std::vector<std::string> entries;
    // A null value, as an empty list reads, gives no entries, so ListChanged then lets go of all
    // the groups it holds.
    if (!value.is_array() && !value.is_object())
        return entries;
    for (const auto& entry : value) {
        if (entry.is_string())
            entries.push_back(entry.get<std::string>());
        else
            quorrel::log::warning("An entry of " + where + " is not a text: left out");
    }
    return entries;
}

} // namespace

FollowedGroups::FollowedGroups(tree::Reference root, std::string userId, ChatReader readChat, GroupEvents events)
    : _root(std::move(root)), _userId(std::move(userId)), _readChat(std::move(readChat)), _events(std::move(events))
{
    // Attached in the constructor body, when all members exist: _groups and _lifetime are declared
    // after _list, and the callback reaches them through this.
    _list = _root.child(qstr(paths::userGroupsPath(_userId)))
                .onValue([this](const nlohmann::json& value) { ListChanged(value); },
                         [this](const tree::TreeError& error) {
                             raise(_events.failed, BackendError{error.text().toStdString()});
                         });
}

FollowedGroups::~FollowedGroups()
{
    // Ended before anything is detached, so a FollowChat that resumes later stops at checkAlive
    // instead of reaching _groups.
    _lifetime.end();
    _list.detach();
    for (auto& [idGroup, followed] : _groups)
        Detach(followed);
}

// Clears the chats but leaves the flags, the group and chatsSeen, because Drop keeps the entry
// afterwards. With no chats left, HoldsUnread answers false for it.
void FollowedGroups::Detach(Followed& followed)
{
    followed.record.detach();
    for (auto& [idChat, chat] : followed.chats)
        chat.listener.detach();
    followed.chats.clear();
}

bool FollowedGroups::HoldsUnread(const std::string& idGroup, const UnreadMarks& marks) const
{
    const auto found = _groups.find(idGroup);
    if (found == _groups.end())
        return false;
    const auto& chats = found->second.chats;
    return std::any_of(chats.begin(), chats.end(),
                       [&marks](const auto& chat) { return marks.Unread(chat.first, chat.second.messages) > 0; });
}

void FollowedGroups::ListChanged(const nlohmann::json& value)
{
    const std::vector<std::string> listed = textEntries(value, paths::userGroupsPath(_userId));
    // Gone from the list first: a group listed again later (joined anew) is followed afresh.
    for (auto it = _groups.begin(); it != _groups.end();) {
        // An entry marked dropped also stays while its id is listed, which keeps the loop below
        // from following it again. With A and B held and B and C listed, A is erased, B is left
        // alone and C is followed.
        if (std::find(listed.begin(), listed.end(), it->first) != listed.end()) {
            ++it;
            continue;
        }
        // Copied because erase destroys the key, and the log and the event still need it.
        const std::string idGroup = it->first;
        // A dropped group was already reported removed by Drop, and one never reported has nothing
        // to take back, so neither raises the event here.
        const bool shown = it->second.reported && !it->second.dropped;
        Detach(it->second);
        it = _groups.erase(it);
        if (shown) {
            quorrel::log::info("Group " + idGroup + " left the signed-in user's list");
            raise(_events.removed, idGroup);
        }
    }
    // Follow creates the entry at once, so an id listed twice is followed a single time.
    for (const std::string& idGroup : listed)
        if (!_groups.contains(idGroup))
            Follow(idGroup);
}

void FollowedGroups::Follow(const std::string& idGroup)
{
    quorrel::log::debug("LISTENFORGROUPS - NEW GROUP:" + idGroup);
    // The entry is made before the key check, so an invalid id stays as a dropped one and isn't
    // tried and logged again at each change of the list.
    Followed& followed = _groups[idGroup];
    if (!paths::IsValidKey(idGroup)) {
        quorrel::log::error("Error al obtener el grupo " + idGroup);
        followed.dropped = true;
        return;
    }
    followed.record = _root.child(qstr(paths::groupPath(idGroup)))
                          .onValue([this, idGroup](const nlohmann::json& value) { RecordChanged(idGroup, value); },
                                   [idGroup](const tree::TreeError& error) {
                                       quorrel::log::error("Error al obtener el grupo " + idGroup + ": "
                                                           + error.text().toStdString());
                                   });
}

void FollowedGroups::RecordChanged(const std::string& idGroup, const nlohmann::json& value)
{
    // at() needs the entry to exist while its listener is attached, which is why ListChanged
    // detaches before it erases.
    Followed& followed = _groups.at(idGroup);
    if (value.is_null()) {
        quorrel::log::info("Group " + idGroup + " is gone");
        Drop(idGroup);
        return;
    }
    Group group;
    try {
        // Parsed into a local, so a record that fails to parse leaves the stored group and its
        // chat listeners as they were.
        group = quorrel::records::GroupFromJsonValue(value);
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el grupo " + idGroup + ": " + error.what());
        // For a group not yet reported, the exchange raises unreadable once per entry, however
        // many bad values follow. reported stays false, so a later readable value still arrives as
        // listed.
        if (followed.reported)
            quorrel::log::warning("Group " + idGroup + " no longer reads as a group: the lists keep their copy");
        else if (!std::exchange(followed.unreadableReported, true))
            raise(_events.unreadable, idGroup);
        return;
    }
    quorrel::log::debug("GetGroup:" + value.dump());
    // A group names its members; the user's own record is taken off first, so this is a removal
    // whose other half did not land, or a record rewritten without the user.
    if (std::find(group.Members.begin(), group.Members.end(), _userId) == group.Members.end()) {
        quorrel::log::info("The signed-in user is no longer among the members of group " + idGroup);
        Drop(idGroup);
        return;
    }
    FollowChats(idGroup, group);
    // exchange returns the old flag: false on the first good value, which raises listed, and true
    // from then on, which raises changed.
    if (std::exchange(followed.reported, true))
        raise(_events.changed, group);
    else
        raise(_events.listed, group);
}

// Keeps the entry instead of erasing it: the id may still be in the user's list, and ListChanged
// would otherwise follow it anew.
void FollowedGroups::Drop(const std::string& idGroup)
{
    Followed& followed = _groups.at(idGroup);
    Detach(followed);
    // Worked out before dropped is set, so a second call for the same group raises nothing.
    const bool shown = followed.reported && !followed.dropped;
    followed.dropped = true;
    if (shown)
        raise(_events.removed, idGroup);
}

void FollowedGroups::FollowChats(const std::string& idGroup, const Group& group)
{
    Followed& followed = _groups.at(idGroup);
    // Stored before the reads start, and replaced at each change, so a FollowChat that resumes
    // judges its chat by the latest members.
    followed.group = group;
    // insert().second is true just for an id not seen before. Chats c1 and c2 start two reads; a
    // later record with c1, c2 and c3 starts one, for c3.
    for (const std::string& idChat : group.Chats)
        if (paths::IsValidKey(idChat) && followed.chatsSeen.insert(idChat).second)
            clock::startDetached(FollowChat(idGroup, idChat), QStringLiteral("FollowChat"), [idGroup, idChat] {
                quorrel::log::warning("Chat " + idChat + " of group " + idGroup
                                      + " not followed: the group's mark leaves it out");
            });
}

// The ids are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> FollowedGroups::FollowChat(std::string idGroup, std::string idChat)
{
    const auto guard = _lifetime.guard();
    const auto chat = co_await _readChat(idChat);
    clock::checkAlive(guard);
    // Looked up after the await, since the list or the record may have changed meanwhile and the
    // entry may be dropped or erased.
    const auto followed = _groups.find(idGroup);
    if (followed == _groups.end() || followed->second.dropped || !chat)
        co_return;
    // A group that left the list and came back while this read ran has its own reads: a second
    // listener here would outlive its entry.
    if (followed->second.chats.contains(idChat))
        co_return;
    // The group's own chat is every member's (a member who joins is added to it last); a personal
    // chat's two members are written before the group names it, so another pair's never becomes
    // the user's.
    const Group& group = followed->second.group;
    if (!chat->IsGroupChatOf(group) && !chat->IsChatOf(_userId, group))
        co_return;
    // The chat's record, where the activity watch listens too: the server holds one listen for both.
    followed->second.chats[idChat].listener =
        _root.child(qstr(paths::chatPath(idChat)))
            .onValue([this, idGroup, idChat](const nlohmann::json& value) { ChatChanged(idGroup, idChat, value); },
                     [idChat](const tree::TreeError& error) {
                         quorrel::log::error("Error al obtener el chat " + idChat + ": " + error.text().toStdString());
                     });
}

void FollowedGroups::ChatChanged(const std::string& idGroup, const std::string& idChat, const nlohmann::json& value)
{
    const auto group = _groups.find(idGroup);
    if (group == _groups.end())
        return;
    const auto chat = group->second.chats.find(idChat);
    if (chat == group->second.chats.end())
        return;
    std::vector<std::string>& messages = chat->second.messages;
    // Cleared first, so a chat that is gone or doesn't parse counts as having no messages, and so
    // nothing unread.
    messages.clear();
    if (!value.is_null()) {
        try {
            messages = quorrel::records::ChatFromJsonValue(value).Messages;
        } catch (const quorrel::records::JsonFormError& error) {
            quorrel::log::error("Error al obtener el chat " + idChat + ": " + error.what());
        }
    }
    // Raised once the new ids are stored, so a handler that calls HoldsUnread gets the current
    // answer.
    raise(_events.chatsChanged, idGroup);
}

} // namespace quorrel::backend
