// Joining and leaving groups: the group, the member's user record and the group chat change
// together, and the group chat gets a notice from the system sender.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/ShortCode.h"
#include "records/TreePaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cctype>
#include <exception>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::backend::RecordChange;
using quorrel::clock::startDetached;

namespace {
const std::string kNotAddedText = QT_TRANSLATE_NOOP("Notices", "No añadido. Usuario ya estaba en el grupo");
const std::string kNoGlobalChatText = QT_TRANSLATE_NOOP("Notices", "ERROR: No se ha podido encontrar el chat global");
const std::string kJoinFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido completar la unión al grupo. Inténtalo más tarde");

// A code as people pass it on: read aloud, typed with spaces, or copied without its leading dash.
std::string groupIdFromCode(const std::string& code)
{
    std::string id;
    for (const char c : code)
        if (!std::isspace(static_cast<unsigned char>(c)))
            id.push_back(c);
    if (!id.empty() && id.front() != '-')
        id.insert(id.begin(), '-');
    return id;
}

QString qstr(const std::string& text) { return QString::fromStdString(text); }

bool hasMember(const std::vector<std::string>& members, const std::string& id)
{
    return std::find(members.begin(), members.end(), id) != members.end();
}
} // namespace

void FirebaseController::JoinToGroup(const std::string& idGroup, TextAction JoinOK, TextAction JoinKO)
{
    // `JoinKO` is copied, not moved, into the coroutine because the failure handler captures it as
    // well; the order in which the arguments are evaluated is not fixed, so a move could leave the
    // handler with an empty action.
    startDetached(JoinToGroupAsync(idGroup, std::move(JoinOK), JoinKO), QStringLiteral("JoinToGroup"),
                  [JoinKO] { raise(JoinKO, kJoinFailedText); });
}

QCoro::Task<> FirebaseController::JoinToGroupAsync(std::string code, TextAction JoinOK, TextAction JoinKO)
{
    const std::string me = userApp.Id;
    if (!servicesReady() || !paths::IsValidKey(me)) {
        raise(JoinKO, kJoinFailedText);
        co_return;
    }
    std::string idGroup = groupIdFromCode(code);
    if (const auto shortCode = quorrel::records::ShortCodeFromTyped(code)) {
        const auto named = co_await GroupOfShortCode(*shortCode);
        if (named.failed) {
            raise(JoinKO, kJoinFailedText);
            co_return;
        }
        idGroup = named.idGroup;
    }
    // A typed code that cannot be a key names no group.
    if (!paths::IsValidKey(idGroup)) {
        raise(JoinKO, std::string(kNoSuchGroupText));
        co_return;
    }
    const auto answer = co_await LookUpGroup(idGroup);
    if (answer.failed) {
        raise(JoinKO, kJoinFailedText);
        co_return;
    }
    const auto& group = answer.group;
    if (!group) {
        raise(JoinKO, std::string(kNoSuchGroupText));
        co_return;
    }
    if (hasMember(group->Members, me)) {
        raise(JoinKO, kNotAddedText);
        co_return;
    }
    // The chat the group lists first is its own; another chat of type "All" may be a member's.
    std::optional<Chat> groupChat;
    if (!group->Chats.empty())
        groupChat = co_await GetChat(group->Chats.front());
    if (!groupChat || !groupChat->IsGroupChatOf(*group)) {
        raise(JoinKO, kNoGlobalChatText);
        co_return;
    }

    // Each record gets the new member as it is stored at that moment, so two joins, or a join
    // and a leave, at the same time keep every member.
    auto joinedGroupUpdate = quorrel::backend::updateRecord<Group>(reference.child(qstr(paths::groupPath(idGroup))),
                                                                   [me](std::optional<Group>& stored) {
                                                                       if (!stored || hasMember(stored->Members, me))
                                                                           return RecordChange::Abort;
                                                                       stored->Members.push_back(me);
                                                                       return RecordChange::Write;
                                                                   });
    const auto joinedGroup = co_await Guard(std::move(joinedGroupUpdate));
    if (!joinedGroup.ok) {
        quorrel::log::error("JoinToGroup: group not written: " + joinedGroup.error);
        raise(JoinKO, kJoinFailedText);
        co_return;
    }
    if (!joinedGroup.committed) {
        raise(JoinKO, kNotAddedText);
        co_return;
    }

    const User current = userApp;
    auto joinedUserUpdate = quorrel::backend::updateRecord<User>(reference.child(qstr(paths::userPath(me))),
                                                                 [idGroup, current](std::optional<User>& stored) {
                                                                     if (!stored)
                                                                         stored = current;
                                                                     if (!hasMember(stored->Groups, idGroup))
                                                                         stored->Groups.push_back(idGroup);
                                                                     return RecordChange::Write;
                                                                 });
    const auto joinedUser = co_await Guard(std::move(joinedUserUpdate));
    if (!joinedUser.ok || !joinedUser.record) {
        quorrel::log::error("JoinToGroup: user not written: " + joinedUser.error);
        raise(JoinKO, kJoinFailedText);
        co_return;
    }
    userApp = *joinedUser.record;

    auto joinedChatUpdate = quorrel::backend::updateRecord<Chat>(
        reference.child(qstr(paths::chatPath(groupChat->IdChat))), [me](std::optional<Chat>& stored) {
            if (!stored)
                return RecordChange::Abort;
            if (!stored->ContainsUser(me))
                stored->Members.emplace_back(me, true);
            return RecordChange::Write;
        });
    const auto joinedChat = co_await Guard(std::move(joinedChatUpdate));
    if (!joinedChat.ok || !joinedChat.committed) {
        quorrel::log::error("JoinToGroup: group chat not written: " + joinedChat.error);
        raise(JoinKO, kJoinFailedText);
        co_return;
    }

    raise(JoinOK,
          QCoreApplication::translate("Notices", "Bienvenido al grupo '%1'")
              .arg(QString::fromStdString(joinedGroup.record->GroupName))
              .toStdString());
    const std::string name = user ? user->displayName.toStdString() : userApp.DisplayName;
    startDetached(SendSystemMessageAsync(name + std::string(kJoinedNoticeEnding), groupChat->IdChat),
                  QStringLiteral("SendSystemMessage"), [] { quorrel::log::debug("SYSTEM MESSAGE SEND KO"); });
}

// Runs LeaveGroupAsync detached and passes its result to the action. The parameter `user` hides
// the member of the same name, so the person leaving need not be the one signed in.
void FirebaseController::LeaveGroup(User user, Group group, std::function<void(bool)> LeaveGroupAction)
{
    // The leave's steps report a failure as `false`, and so does a step that throws; the action
    // hears exactly one outcome.
    auto reported = std::make_shared<bool>(false);
    // Captures nothing and takes all it needs as parameters, because a coroutine keeps its
    // parameters in its own frame but not a lambda's captures. The local lambda is gone once
    // LeaveGroup returns, while the coroutine may still be suspended.
    auto leave = [](FirebaseController* self, User leaving, Group from, std::function<void(bool)> action,
                    std::shared_ptr<bool> done) -> QCoro::Task<> {
        const bool left = co_await self->LeaveGroupAsync(std::move(leaving), std::move(from));
        *done = true;
        // The flag is already set at this point, so if the action itself throws, the failure
        // handler sees it and does not report a second outcome.
        raise(action, left);
    };
    startDetached(leave(this, std::move(user), std::move(group), LeaveGroupAction, reported),
                  QStringLiteral("LeaveGroup"), [LeaveGroupAction, reported] {
                      if (!*reported)
                          raise(LeaveGroupAction, false);
                  });
}

QCoro::Task<bool> FirebaseController::LeaveGroupAsync(User leaving, Group group)
{
    if (!servicesReady() || !paths::IsValidKey(leaving.Id) || !paths::IsValidKey(group.IdGroup) || group.Chats.empty()
        || !paths::IsValidKey(group.Chats.front()))
        co_return false;
    const std::string idGroup = group.IdGroup;
    const std::string leaver = leaving.Id;

    // Nothing changes for a group that cannot be read now: its members and chat could not be
    // kept consistent with the user record. A group that is gone is only taken off the user.
    const auto current = co_await Guard(reference.child(qstr(paths::groupPath(idGroup))).getValue());
    if (!current.ok()) {
        quorrel::log::error("Error al obtener el grupo " + idGroup);
        co_return false;
    }
    bool stillOpen = false; // exclusions change only while the group is open
    if (current.value() && !current.value()->is_null()) {
        try {
            stillOpen = quorrel::records::GroupFromJsonValue(*current.value()).State == Group::GroupType::abierto;
        } catch (const quorrel::records::JsonFormError& error) {
            quorrel::log::error("Error al obtener el grupo " + idGroup + ": " + error.what());
            co_return false;
        }
    }

    leaving.RemoveGroup(idGroup);
    const User copy = leaving;
    auto userWrittenUpdate = quorrel::backend::updateRecord<User>(reference.child(qstr(paths::userPath(leaver))),
                                                                  [idGroup, copy](std::optional<User>& stored) {
                                                                      if (!stored)
                                                                          stored = copy;
                                                                      stored->RemoveGroup(idGroup);
                                                                      return RecordChange::Write;
                                                                  });
    const auto userWritten = co_await Guard(std::move(userWrittenUpdate));
    if (!userWritten.ok)
        co_return false;
    if (leaver == userApp.Id && userWritten.record)
        userApp = *userWritten.record;

    // The leaver takes their exclusions along, while they may still read the group's list. The
    // draw ignores pairs of people who are not members, so one left behind changes no draw.
    if (stillOpen && !co_await RemoveExclusionsOf(idGroup, leaver))
        quorrel::log::warning("Exclusiones de " + leaver + " en " + idGroup + " no borradas");
    // ... and their wish list, so nobody reads it once they are gone.
    if (!co_await RemoveWishListOf(idGroup, leaver))
        quorrel::log::warning("Lista de deseos de " + leaver + " en " + idGroup + " no borrada");

    group.RemoveMember(leaver);
    const std::string chatId = group.Chats.front();
    const auto groupChat = co_await GetChat(chatId);
    if (!groupChat)
        co_return false;

    // Decided on the group as stored: the last member removes it, otherwise the administrator
    // hands over to the first remaining member.
    auto groupWrittenUpdate = quorrel::backend::updateRecord<Group>(reference.child(qstr(paths::groupPath(idGroup))),
                                                                    [leaver](std::optional<Group>& stored) {
                                                                        if (!stored)
                                                                            return RecordChange::Abort;
                                                                        stored->RemoveMember(leaver);
                                                                        if (stored->Members.empty())
                                                                            return RecordChange::Remove;
                                                                        if (stored->AdminUser == leaver)
                                                                            stored->AdminUser = stored->Members.front();
                                                                        return RecordChange::Write;
                                                                    });
    const auto groupWritten = co_await Guard(std::move(groupWrittenUpdate));
    if (!groupWritten.ok)
        co_return false;

    if (groupWritten.record) {
        // Posted while the leaver is still in the chat (only its members may post), without them
        // among its readers.
        co_await SendSystemMessageAsync(leaving.DisplayName + std::string(kLeftNoticeEnding), chatId, leaver);
        auto chatWrittenUpdate = quorrel::backend::updateRecord<Chat>(reference.child(qstr(paths::chatPath(chatId))),
                                                                      [leaver](std::optional<Chat>& stored) {
                                                                          if (!stored)
                                                                              return RecordChange::Abort;
                                                                          stored->RemoveMember(leaver);
                                                                          return RecordChange::Write;
                                                                      });
        const auto chatWritten = co_await Guard(std::move(chatWrittenUpdate));
        co_return chatWritten.ok;
    }
    if (!groupWritten.committed)
        co_return true; // the group was already gone: whoever removed it removed its chat too

    const auto chatRemoved = co_await Guard(reference.child(qstr(paths::chatPath(chatId))).remove());
    if (!chatRemoved.ok())
        co_return false;
    co_await RemoveShortCodeOf(idGroup);
    quorrel::log::debug("VAMOS A BORRAR LOS MENSAJES DEL CHAT. HAY:" + std::to_string(groupChat->Messages.size()));
    for (const std::string& messageId : groupChat->Messages) {
        quorrel::log::debug("Borrando Mensaje:" + messageId);
        if (!paths::IsValidKey(messageId))
            continue;
        const auto removed = co_await Guard(reference.child(qstr(paths::messagePath(messageId))).remove());
        if (!removed.ok())
            co_return false;
    }
    co_return true;
}

QCoro::Task<> FirebaseController::SendSystemMessageAsync(std::string text, std::string idChat, std::string notReader)
{
    const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
    std::optional<Message> notice;
    try {
        notice.emplace(text, "SYSTEM", userApp.Id, now, idChat, "text");
    } catch (const std::exception& error) {
        quorrel::log::debug(std::string("SYSTEM MESSAGE SEND KO:") + error.what());
        co_return;
    }
    co_await SendMessageAsync(
        std::move(*notice), [] { quorrel::log::debug("SYSTEM MESSAGE SEND OK"); },
        [](const BackendError& error) { quorrel::log::debug("SYSTEM MESSAGE SEND KO:" + error.message); },
        std::move(notReader));
}
