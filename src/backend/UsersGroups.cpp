// Users and groups: reading and changing user and group records, the group listener and the
// name and phone-number lookups.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

#include <algorithm>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::backend::RecordChange;
using quorrel::clock::startDetached;

namespace {
QString qstr(const std::string& text) { return QString::fromStdString(text); }
} // namespace

// Answers nullopt alike for an id that is no valid key, a failed read, a missing record and a
// record that does not parse, so a caller cannot tell these apart. The missing record is the one
// case that leaves no error line in the log.
QCoro::Task<std::optional<User>> FirebaseController::GetUser(std::string idUser)
{
    if (!servicesReady() || !paths::IsValidKey(idUser)) {
        quorrel::log::error("Error al obtener el user " + idUser);
        co_return std::nullopt;
    }
    const auto read = co_await Guard(reference.child(qstr(paths::userPath(idUser))).getJson());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener el user " + idUser);
        co_return std::nullopt;
    }
    if (!read.value())
        co_return std::nullopt;
    const std::string json = read.value()->toStdString();
    quorrel::log::debug("GetUser:" + json);
    try {
        // UserFromJson throws on a record of the wrong form; the catch turns that into nullopt, so
        // a damaged record does not reach the awaiting coroutine as an exception.
        co_return quorrel::records::UserFromJson(json);
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el user " + idUser + ": " + error.what());
        co_return std::nullopt;
    }
}

// Works in two steps: GetUser first turns away an unusable id or a user without a readable record,
// then updateRecord changes the record as it is stored at that moment. The user fetched in the
// first step is only a check; its contents are not written back.
QCoro::Task<> FirebaseController::AddGroupToUser(std::string idUser, std::string idGroup)
{
    if (!(co_await GetUser(idUser)))
        co_return;
    // Applied to the record as stored, so a group added by another device meanwhile stays.
    auto outcomeUpdate = quorrel::backend::updateRecord<User>(reference.child(qstr(paths::userPath(idUser))),
                                                              [idGroup](std::optional<User>& stored) {
                                                                  // The record may have gone since the check above.
                                                                  // Aborting keeps this update from creating a user
                                                                  // that consists of nothing but one group.
                                                                  if (!stored)
                                                                      return RecordChange::Abort;
                                                                  stored->AddGroup(idGroup);
                                                                  return RecordChange::Write;
                                                              });
    const auto outcome = co_await Guard(std::move(outcomeUpdate));
    // An update can end without an error and still write nothing, which is what the abort above
    // leads to. Both flags must hold before outcome.record is dereferenced below.
    if (!outcome.ok || !outcome.committed) {
        quorrel::log::error("Group " + idGroup + " not added to user " + idUser + ": " + outcome.error);
        co_return;
    }
    quorrel::log::debug("UserJson:" + quorrel::records::ToJson(*outcome.record));
    quorrel::log::debug("Added group " + idGroup + " to user " + idUser);
}

// Replaces whatever group listening was running. The old listeners are dropped before the checks,
// so a call that is refused leaves nothing followed, and GroupHoldsUnread then answers false until
// a later call succeeds.
void FirebaseController::ListenForGroups(quorrel::backend::GroupEvents events)
{
    // The group list rebuilds itself on every call: the earlier listeners would report into it again.
    _followedGroups.reset();
    if (!servicesReady() || !paths::IsValidKey(userApp.Id)) {
        raise(events.failed, BackendError{"LISTENFORGROUPS: no signed-in user"});
        return;
    }
    quorrel::log::debug("LISTENFORGROUPS:<users>.<" + userApp.Id + ">.<groups>");
    // The chat lookup handed over captures this controller, which also owns the FollowedGroups
    // object through the unique pointer. Moving that object out of the controller would break the
    // tie between their lifetimes.
    _followedGroups = std::make_unique<quorrel::backend::FollowedGroups>(
        reference, userApp.Id, [this](std::string idChat) { return GetChat(std::move(idChat)); }, std::move(events));
}

bool FirebaseController::GroupHoldsUnread(const std::string& idGroup) const
{
    // The pointer is tested first because it is null before the first successful ListenForGroups
    // and after a refused one.
    return _followedGroups && _followedGroups->HoldsUnread(idGroup, *_unreadMarks);
}

void FirebaseController::CreateGroup(Group group, TextAction callback, ErrorAction fallback,
                                     std::string previousEdition)
{
    // The fallback is copied into the coroutine and into the failure handler, not moved. C++
    // leaves the order in which arguments are evaluated open, so a move into the first could leave
    // the handler with an empty function.
    startDetached(CreateGroupAsync(std::move(group), callback, fallback, std::move(previousEdition)),
                  QStringLiteral("CreateGroup"), [fallback] { raise(fallback, BackendError{"CreateGroup failed"}); });
}

// The order of writes matters: chat, group record, short code, history, then the member records. A
// failure of the chat or the group record ends in the fallback with no member naming the group.
// From the short code on, a failure is only reported and the group counts as made, so the callback
// still gets its key.
QCoro::Task<> FirebaseController::CreateGroupAsync(Group group, TextAction callback, ErrorAction fallback,
                                                   std::string previousEdition)
{
    if (!servicesReady()) {
        raise(fallback, BackendError{"CreateGroup: services not ready"});
        co_return;
    }
    // The key is needed before anything is stored at this node, because the chat record written
    // first has to carry the group's id. The group itself arrives here with the setJson call
    // further down.
    const auto node = reference.child(qstr(std::string(paths::Groups))).push();
    const std::string key = node.key().toStdString();
    group.IdGroup = key;
    quorrel::log::debug("CREATING GROUP:" + key);
    // The chat's id is known at once, while its write is still to be awaited. The id goes into the
    // group record only after that write has succeeded, so a stored group does not point to a chat
    // that was refused.
    StartedChat groupChat = CreateGlobalChat(group.Members, key);
    const auto chatWritten = co_await Guard(std::move(groupChat.write));
    if (!chatWritten.ok()) {
        raise(fallback, BackendError{"group chat not written: " + chatWritten.error().text().toStdString()});
        co_return;
    }
    group.Chats = {groupChat.id};
    const auto written = co_await Guard(node.setJson(qstr(quorrel::records::ToJson(group))));
    if (!written.ok()) {
        raise(fallback, BackendError{written.error().text().toStdString()});
        co_return;
    }
    // A short code to pass on comes with the group; one that fails is made at the first share.
    if ((co_await ShortCodeOf(key, true)).failed)
        quorrel::log::warning("Group " + key + " made without a short code");
    // Written before the member records name the group, so every device that lists it can read it.
    if (paths::IsValidKey(previousEdition)) {
        // Made apart from the await: GCC 12 destroys temporaries of a co_await operand twice.
        auto historyWrite = reference.child(qstr(paths::historyPath(key)))
                                .setJson(qstr(quorrel::records::ToJson(GroupHistory{previousEdition})));
        const auto history = co_await Guard(std::move(historyWrite));
        if (!history.ok())
            quorrel::log::error("Group " + key
                                + ": the previous edition not recorded: " + history.error().text().toStdString());
    }
    // Updates the signed-in user's copy in memory right away. The stored user records are changed
    // separately, in the loop below.
    userApp.AddGroup(key);
    quorrel::log::debug("GROUP MEMBERS COUNT:" + std::to_string(group.Members.size()));
    for (const std::string& member : group.Members) {
        quorrel::log::debug("Adding group to user:" + member);
        // One detached update per member: the callback below does not wait for them, and a member
        // whose update fails does not hold up the others. A listener may therefore see the group
        // appear for some members before others.
        startDetached(AddGroupToUser(member, key), QStringLiteral("AddGroupToUser"),
                      NoticeOnFailure(
                          QT_TRANSLATE_NOOP("Notices", "No se ha podido añadir el grupo a uno de sus participantes")));
    }
    raise(callback, key);
}

// Builds the chat record for all the given members and returns its new id together with the write,
// not yet awaited. The caller has to await that write to learn whether the chat was stored.
FirebaseController::StartedChat FirebaseController::CreateGlobalChat(const std::vector<std::string>& members,
                                                                     const std::string& idGroup)
{
    const auto node = reference.child(qstr(std::string(paths::Chats))).push();
    std::vector<Beans::MemberChat> chatMembers;
    for (const std::string& member : members)
        chatMembers.emplace_back(member, true);
    const Chat chat(node.key().toStdString(), idGroup, std::move(chatMembers));
    return {chat.IdChat, node.setJson(qstr(quorrel::records::ToJson(chat)))};
}

// Reduces the answer to the group alone, so a group that is gone and one that could not be read
// both give nullopt. Code that acts on a group being gone needs LookUpGroup instead.
QCoro::Task<std::optional<Group>> FirebaseController::GetGroup(std::string groupId)
{
    co_return (co_await LookUpGroup(std::move(groupId))).group;
}

// Keeps three cases apart: a group was read, the group is gone (no group, failed not set), or
// nothing can be said (failed set). For a refused read the user's own record decides: if it still
// lists the group the answer is failed, if it no longer does the group counts as gone.
QCoro::Task<FirebaseController::GroupAnswer> FirebaseController::LookUpGroup(std::string groupId)
{
    if (!servicesReady() || !paths::IsValidKey(groupId)) {
        quorrel::log::error("Error al obtener el grupo " + groupId);
        // With the services ready, only the invalid id can have led here, and failed is false:
        // such an id names no group. With the services not ready, failed is true whatever the id.
        co_return GroupAnswer{.failed = !servicesReady()};
    }
    const auto read = co_await Guard(reference.child(qstr(paths::groupPath(groupId))).getJson());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener el grupo " + groupId);
        // Only a refusal may mean the group is gone for this user; anything else says nothing of it.
        if (read.error().code != QStringLiteral("permission_denied"))
            co_return GroupAnswer{.failed = true};
        co_return GroupAnswer{.failed = co_await MayStillHoldGroup(groupId)};
    }
    // A read that worked and found nothing is a definite answer, unlike a failed one.
    if (!read.value())
        co_return GroupAnswer{};
    const std::string json = read.value()->toStdString();
    quorrel::log::debug("GetGroup:" + json);
    try {
        co_return GroupAnswer{.group = quorrel::records::GroupFromJson(json)};
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el grupo " + groupId + ": " + error.what());
        // A record this app cannot read is still there: nobody may take it for a group that is gone.
        co_return GroupAnswer{.failed = true, .unreadable = true};
    }
}

// Answers true whenever there is doubt. False needs a successful read of the user's node that
// either finds no record or finds one without this group.
QCoro::Task<bool> FirebaseController::MayStillHoldGroup(std::string groupId)
{
    // A refused group read also comes from an ID token that expired or was revoked, until the
    // client signs in again. The user's own record tells: a leave or a removal takes the group
    // off it first.
    const std::string userId = userApp.Id;
    if (!paths::IsValidKey(userId))
        co_return true;
    const auto read = co_await Guard(reference.child(qstr(paths::userPath(userId))).getJson());
    // Starts as true so that a failed read, or a record that throws while being parsed before the
    // assignment below, leaves the group counted as still held.
    bool listed = true;
    if (read.ok()) {
        try {
            const auto user = read.value() ? std::optional(quorrel::records::UserFromJson(read.value()->toStdString()))
                                           : std::nullopt;
            listed = user && std::find(user->Groups.begin(), user->Groups.end(), groupId) != user->Groups.end();
        } catch (const quorrel::records::JsonFormError& error) {
            quorrel::log::error("Error al obtener el user " + userId + ": " + error.what());
        }
    }
    if (listed)
        quorrel::log::warning("Group " + groupId + " refused to user " + userId
                              + ", whose record may still list it: the read counts as failed");
    co_return listed;
}

void FirebaseController::UpdateGroup(Group group, PlainAction UpdateOK)
{
    startDetached(
        UpdateGroupAsync(std::move(group), std::move(UpdateOK)), QStringLiteral("UpdateGroup"),
        NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar el grupo. Inténtalo de nuevo")));
}

void FirebaseController::UpdateGroup(Group group, PlainAction UpdateOK, TextAction UpdateKO)
{
    // UpdateKO is copied for both uses, for the same reason as the fallback in CreateGroup.
    // UpdateOK has one user and can be moved.
    startDetached(UpdateGroupAsync(std::move(group), std::move(UpdateOK), UpdateKO), QStringLiteral("UpdateGroup"),
                  [UpdateKO] { raise(UpdateKO, std::string("UpdateGroup failed")); });
}

// Saves the edited fields through an update of the stored record and then raises one of the two
// actions: UpdateOK after a committed write, UpdateKO with a reason otherwise.
QCoro::Task<> FirebaseController::UpdateGroupAsync(Group group, PlainAction UpdateOK, TextAction UpdateKO)
{
    if (!servicesReady() || !paths::IsValidKey(group.IdGroup)) {
        quorrel::log::error("UpdateGroup failed: no group " + group.IdGroup);
        raise(UpdateKO, "UpdateGroup failed: no group " + group.IdGroup);
        co_return;
    }
    // Only what the group editor edits is taken from the caller's copy, onto the group as stored:
    // a join, a leave or the draw made since the copy was read stays.
    auto storedUpdate = quorrel::backend::updateRecord<Group>(reference.child(qstr(paths::groupPath(group.IdGroup))),
                                                              [edited = group](std::optional<Group>& stored) {
                                                                  // A group deleted or unreadable by now is not
                                                                  // written back from the caller's copy.
                                                                  if (!stored)
                                                                      return RecordChange::Abort;
                                                                  // Members and Chats keep their stored values. If the
                                                                  // copy was read with three members and a fourth has
                                                                  // joined since, saving a new name leaves all four in
                                                                  // place. A new editable field has to be added here,
                                                                  // or its edits are lost.
                                                                  stored->GroupName = edited.GroupName;
                                                                  stored->DrawDate = edited.DrawDate;
                                                                  stored->GiftDate = edited.GiftDate;
                                                                  stored->Presupuesto = edited.Presupuesto;
                                                                  return RecordChange::Write;
                                                              });
    const auto stored = co_await Guard(std::move(storedUpdate));
    if (!stored.ok || !stored.committed) {
        // No error but no commit means the change function aborted, so there is no error text to
        // pass on and the reason is worded here.
        const std::string reason = stored.ok ? std::string("the group is gone or unreadable") : stored.error;
        quorrel::log::error("UpdateGroup failed: " + reason);
        raise(UpdateKO, reason);
        co_return;
    }
    quorrel::log::debug("GroupJson:" + quorrel::records::ToJson(*stored.record));
    raise(UpdateOK);
}

void FirebaseController::UpdatePhoneNumber(std::optional<std::string> phoneNumber, std::function<void(bool)> done)
{
    startDetached(UpdatePhoneNumberAsync(std::move(phoneNumber), done), QStringLiteral("UpdatePhoneNumber"),
                  [done] { raise(done, false); });
}

QCoro::Task<> FirebaseController::UpdatePhoneNumberAsync(std::optional<std::string> phoneNumber,
                                                         std::function<void(bool)> done)
{
    // Copied because userApp can change while the write is awaited; the path and the later
    // comparison must mean the same user.
    const std::string userId = userApp.Id;
    // Only under a stored record: a lone child would read back later as a user without an id.
    if (!servicesReady() || !paths::IsValidKey(userId)) {
        quorrel::log::error("UpdatePhoneNumber failed: nobody is signed in");
        raise(done, false);
        co_return;
    }
    // Writes the one child and leaves the rest of the user record untouched, so no read of the
    // record is needed first.
    const auto node = reference.child(qstr(paths::userPath(userId) + "/" + std::string(paths::child::PhoneNumber)));
    // Null removes the child.
    const nlohmann::json value = phoneNumber ? nlohmann::json(*phoneNumber) : nlohmann::json(nullptr);
    const auto written = co_await Guard(node.setValue(value));
    if (!written.ok()) {
        quorrel::log::error("UpdatePhoneNumber failed: " + written.error().text().toStdString());
        raise(done, false);
        co_return;
    }
    // If someone else signed in during the write, the number belongs to the earlier user and must
    // not land in the new one's copy. The result is still true, since the write itself succeeded.
    if (userApp.Id == userId)
        userApp.PhoneNumber = phoneNumber;
    quorrel::log::debug("PhoneNumber updated");
    raise(done, true);
}

void FirebaseController::UpdateGroupState(const std::string& idGroup, Group::GroupType groupType)
{
    // The coroutine takes the id by value, so the caller's string need not outlive this call.
    startDetached(UpdateGroupStateAsync(idGroup, groupType), QStringLiteral("UpdateGroupState"),
                  NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar el estado del grupo")));
}

QCoro::Task<> FirebaseController::UpdateGroupStateAsync(std::string idGroup, Group::GroupType groupType)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup))
        co_return;
    // The state is stored as the enum's integer, which makes the numeric values of GroupType part
    // of the stored format: renumbering them would change what existing groups mean.
    const auto written =
        co_await Guard(reference.child(qstr(paths::groupStatePath(idGroup))).setValue(static_cast<int>(groupType)));
    // Published or archived here and not stored: the person is told, the stored state stays.
    if (!written.ok()) {
        quorrel::log::error("UpdateGroupState failed: " + written.error().text().toStdString());
        raise(_messageController,
              std::string(QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar el estado del grupo")));
    }
}
