/*
 * Follows the user's groups through three levels of listeners: the group list, each listed group's
 * record, and each chat found to be the user's own. GroupsListed keeps _groups in step with the
 * list, GroupChanged stores a record and starts one read per new chat id, and WatchChatIfOwn
 * attaches the chat's listener if the chat qualifies. MessagesListed then picks out new ids, and
 * Announce reads the message and hands it to _arrived. All of them share _groups, which can change
 * during any co_await, so the coroutines check their guard and look their entries up again after
 * waiting.
 */
#include "backend/ActivityWatch.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

#include <algorithm>

namespace paths = quorrel::records::paths;

namespace quorrel::backend {

namespace {

// The senderid that marks a notice; Announce compares against it before and after it has settled
// who the sender is.
const std::string kSystemSender = "SYSTEM";
const std::string kSystemName = "QUORREL BOT";

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The texts of a stored id list (an array, or an object keyed by positions); others are skipped.
std::vector<std::string> listedIds(const nlohmann::json& value)
{
    // Anything but an array or object, null included, gives an empty list. ["a", null, "b"] and
    // {"0": "a", "2": "b"} both give a, b. An object is walked in the text order of its keys, so
    // "10" comes before "2".
    std::vector<std::string> ids;
    if (!value.is_array() && !value.is_object())
        return ids;
    for (const auto& element : value)
        if (element.is_string())
            ids.push_back(element.get<std::string>());
    return ids;
}

} // namespace

ActivityWatch::ActivityWatch(FirebaseController& backend, quorrel::tree::Reference root, std::string idUser,
                             GroupAction groupSeen, IncomingAction arrived)
    : _backend(backend), _root(std::move(root)), _idUser(std::move(idUser)), _groupSeen(std::move(groupSeen)),
      _arrived(std::move(arrived))
{
    // Uses _root and _idUser because the parameters they came from have been moved from. The
    // callback holds a plain this, without a guard, since dropping the handle with the watch
    // detaches the listener.
    _groupList = std::make_unique<Attached>(_root.child(qstr(paths::userPath(_idUser) + "/Groups"))
                                                .onValue([this](const nlohmann::json& value) { GroupsListed(value); },
                                                         [](const quorrel::tree::TreeError& error) {
                                                             quorrel::log::error("Activity watch: group list: "
                                                                                 + error.text().toStdString());
                                                         }));
}

// Ends the lifetime while every member still exists, so a read that resumes later meets an ended
// guard before it reaches _groups.
ActivityWatch::~ActivityWatch() { _lifetime.end(); }

int ActivityWatch::ListenerCount() const
{
    int count = _groupList ? 1 : 0;
    for (const auto& [idGroup, watched] : _groups) {
        count += watched.record ? 1 : 0;
        for (const auto& [idChat, chat] : watched.chats)
            count += chat.messages ? 1 : 0;
    }
    return count;
}

void ActivityWatch::GroupsListed(const nlohmann::json& value)
{
    // The set drops duplicates, and ids that are not valid keys never become part of a path. A
    // null list leaves it empty, which drops every watched group below.
    std::set<std::string> listed;
    for (const std::string& idGroup : listedIds(value))
        if (paths::IsValidKey(idGroup))
            listed.insert(idGroup);
    // A group the user no longer belongs to takes its listeners with it.
    std::erase_if(_groups, [&listed](const auto& entry) { return !listed.contains(entry.first); });
    for (const std::string& idGroup : listed) {
        // A group already watched keeps its entry, with its chats and the message ids seen so far.
        // With A and B watched and B and C listed, A is erased, B is untouched and C gets a
        // listener.
        if (_groups.contains(idGroup))
            continue;
        // The entry goes in before the listener is attached, because GroupChanged ignores a report
        // for a group it cannot find here.
        WatchedGroup& watched = _groups[idGroup];
        watched.record = std::make_unique<Attached>(
            _root.child(qstr(paths::groupPath(idGroup)))
                .onValue([this, idGroup](const nlohmann::json& record) { GroupChanged(idGroup, record); },
                         [idGroup](const quorrel::tree::TreeError& error) {
                             quorrel::log::warning("Activity watch: group " + idGroup + ": "
                                                   + error.text().toStdString());
                         }));
    }
    quorrel::log::debug("Activity watch: " + std::to_string(_groups.size()) + " groups, "
                        + std::to_string(ListenerCount()) + " listeners");
}

void ActivityWatch::GroupChanged(const std::string& idGroup, const nlohmann::json& value)
{
    const auto found = _groups.find(idGroup);
    if (found == _groups.end() || value.is_null())
        return; // gone: the user's list drops it
    WatchedGroup& watched = found->second;
    // Parsed into a local first, so a record that cannot be read leaves the last good one in
    // place.
    try {
        Group group = quorrel::records::GroupFromJsonValue(value);
        // The id comes from the listened path, whatever the record itself says.
        group.IdGroup = idGroup;
        watched.group = std::move(group);
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::warning("Activity watch: group " + idGroup + " unreadable: " + error.what());
        return;
    }
    for (const std::string& idChat : watched.group->Chats) {
        // Marked as checked before the read starts, so further changes of the group do not read
        // the same chat again while the first read is under way.
        if (!paths::IsValidKey(idChat) || !watched.checked.insert(idChat).second)
            continue;
        // When the read fails the mark is taken back. The handler can run after the watch is gone,
        // hence the guard, and after the group has left the list, hence the new lookup.
        quorrel::clock::startDetached(WatchChatIfOwn(idGroup, idChat), QStringLiteral("ActivityWatch"),
                                      [this, guard = _lifetime.guard(), idGroup, idChat] {
                                          // Read again at the group's next change.
                                          if (guard.alive())
                                              if (auto group = _groups.find(idGroup); group != _groups.end())
                                                  group->second.checked.erase(idChat);
                                      });
    }
    // Runs for every readable report of the record, whether or not it lists new chats.
    if (_groupSeen)
        _groupSeen(*watched.group);
}

// The ids are taken by value: the caller's idChat refers into the stored group's Chats, which the
// next change replaces while this coroutine waits.
QCoro::Task<> ActivityWatch::WatchChatIfOwn(std::string idGroup, std::string idChat)
{
    const auto guard = _lifetime.guard();
    const auto chat = co_await _backend.GetChat(idChat);
    quorrel::clock::checkAlive(guard);
    const auto found = _groups.find(idGroup);
    // The group may have left during the read, or left and come back, in which case its new entry
    // may not hold a record yet.
    if (found == _groups.end() || !found->second.group)
        co_return;
    WatchedGroup& watched = found->second;
    if (!chat) {
        watched.checked.erase(idChat); // not readable now: asked again at the group's next change
        co_return;
    }
    // The group's own chat is every member's (its record lists a member who joins only after the group
    // does); a personal chat is the user's when a pair of the draw names them.
    const Group& group = *watched.group;
    // The chat must name this group itself, so listing another group's chat id here is not enough
    // to have it watched.
    const bool own = chat->IdGroup == idGroup
        && (chat->IsGroupChatOf(group)
                ? std::find(group.Members.begin(), group.Members.end(), _idUser) != group.Members.end()
                : chat->ContainsUser(_idUser) && chat->MatchesPairingOf(group.Pairings, _idUser));
    // The id stays in checked, so a chat that is not the user's is not read again while this
    // group's entry lasts.
    if (!own)
        co_return;
    // The entry is filled before its listener is attached, because MessagesListed drops reports
    // for a chat it cannot find. The chat kept here is the one read above; later reports update
    // only the listed ids.
    WatchedChat& entry = watched.chats[idChat];
    entry.chat = *chat;
    entry.messages = std::make_unique<Attached>(
        // The chat's record, where the group list's follower listens too: one listen on the wire.
        _root.child(qstr(paths::chatPath(idChat)))
            .onValue(
                [this, idGroup, idChat](const nlohmann::json& value) {
                    // A chat without Messages is passed on as null, which still counts as its
                    // first report, so the first message written to an empty chat is announced.
                    // The contains test must come first, since operator[] on a const json object
                    // requires the key to exist.
                    MessagesListed(idGroup, idChat,
                                   value.is_object() && value.contains("Messages") ? value["Messages"]
                                                                                   : nlohmann::json());
                },
                [idChat](const quorrel::tree::TreeError& error) {
                    quorrel::log::warning("Activity watch: chat " + idChat + ": " + error.text().toStdString());
                }));
}

void ActivityWatch::MessagesListed(const std::string& idGroup, const std::string& idChat, const nlohmann::json& value)
{
    const auto group = _groups.find(idGroup);
    if (group == _groups.end())
        return;
    const auto chat = group->second.chats.find(idChat);
    if (chat == group->second.chats.end())
        return;
    const std::vector<std::string> ids = listedIds(value);
    auto& listed = chat->second.listed;
    // The first report only sets the baseline. If it lists m1 and m2, and the next one m1, m2 and
    // m3, only m3 is announced.
    if (!listed) {
        listed.emplace(ids.begin(), ids.end());
        return;
    }
    for (const std::string& idMessage : ids) {
        // The id is recorded before the message is read, so a repeated report does not announce it
        // twice, and a read that fails is not started again.
        if (!paths::IsValidKey(idMessage) || !listed->insert(idMessage).second)
            continue;
        quorrel::clock::startDetached(
            Announce(idGroup, idChat, idMessage), QStringLiteral("ActivityWatch"),
            [idMessage] { quorrel::log::warning("Activity watch: message " + idMessage + " not announced"); });
    }
}

QCoro::Task<> ActivityWatch::Announce(std::string idGroup, std::string idChat, std::string idMessage)
{
    const auto guard = _lifetime.guard();
    const auto message = co_await _backend.GetMessage(idMessage);
    quorrel::clock::checkAlive(guard);
    // Gone already: every reader, this user included (on another device), has received it.
    if (!message) {
        quorrel::log::debug("Activity watch: message " + idMessage + " already read everywhere");
        co_return;
    }
    std::string sender = message->senderid;
    std::string senderName = kSystemName;
    if (sender == kSystemSender) {
        // A notice names the account that wrote it: one's own joining or leaving is no news, and a
        // notice the app would not post counts as its writer's own message, as the chat shows it.
        if (message->senderDisplayName == _idUser)
            co_return;
        // A notice that fails this check goes on under its writer's id: with senderDisplayName
        // "u7", the name shown is looked up for u7 instead of being the system's.
        const bool appNotice = co_await _backend.IsAppNotice(*message);
        quorrel::clock::checkAlive(guard);
        if (!appNotice)
            sender = message->senderDisplayName;
    }
    if (sender == _idUser)
        co_return;
    if (sender != kSystemSender) {
        senderName = co_await _backend.GetDisplayName(sender, idChat);
        quorrel::clock::checkAlive(guard);
    }
    // Looked up only now, after the last wait, so that the receiver gets the group's latest record
    // and nothing is reported for a group or chat dropped meanwhile.
    const auto group = _groups.find(idGroup);
    if (group == _groups.end() || !group->second.group)
        co_return;
    const auto chat = group->second.chats.find(idChat);
    if (chat == group->second.chats.end())
        co_return;
    if (_arrived)
        _arrived(IncomingMessage{*group->second.group, chat->second.chat, idMessage, senderName});
}

} // namespace quorrel::backend

void FirebaseController::WatchActivity(quorrel::backend::ActivityWatch::GroupAction groupSeen,
                                       quorrel::backend::ActivityWatch::IncomingAction arrived)
{
    // Dropped before the checks, so a call without a signed-in user simply stops watching, and the
    // old listeners are detached before a new watch attaches its own.
    _activityWatch.reset();
    if (!servicesReady() || !paths::IsValidKey(userApp.Id))
        return;
    _activityWatch = std::make_unique<quorrel::backend::ActivityWatch>(*this, reference, userApp.Id,
                                                                       std::move(groupSeen), std::move(arrived));
}
