// The membership screens: joining a group by its code, leaving the open group, and its
// participants list, from which the administrator may remove members.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"
#include "screens/items/ContactEmailUI.h"
#include "screens/items/GroupUI.h"

#include <QPointer>

using quorrel::ui::wording;

using MessageType = Controllers::MessageController::MessageType;
using GroupType = Group::GroupType;

// Lets a user enter a group by code, leave the open one and see who is in it. Backend answers
// arrive later, so callbacks and the coroutine check a lifetime guard before touching the Manager.
// Leaving runs from LeaveGroup through LeaveGroupConfirmed to LeaveGroupAction, with _leavingGroup
// holding the group between request and outcome. ShowPlayersGroup checks after each backend wait
// that its run and group are still current.
void Manager::ShowPanelJoinGroup()
{
    _screen.joinGroup->PanelJoinGroup->setVisible(true);
    _screen.home->PanelMenu->setVisible(false);
    _screen.joinGroup->IFCodeJoinGroup->setText(QString());
}

void Manager::JoinGroup()
{
    const QString code = _screen.joinGroup->IFCodeJoinGroup->text();
    quorrel::log::debug("Nos intentamos unir al grupo:" + code.toStdString());
    // The code goes as typed; the backend forgives blanks and a missing dash.
    _screen.joinGroup->BtRealJoinGroup->setBusy(true);
    _backend.JoinToGroup(
        code.toStdString(),
        [this, guard = _lifetime.guard()](const std::string& message) {
            if (guard.alive())
                JoinSuccessfully(QString::fromStdString(message));
        },
        [this, guard = _lifetime.guard()](const std::string& message) {
            if (guard.alive())
                JoinError(QString::fromStdString(message));
        });
}

void Manager::JoinSuccessfully(const QString& message)
{
    quorrel::log::debug("JOIN SUCCESSFULLY:" + message.toStdString());
    _screen.joinGroup->BtRealJoinGroup->setBusy(false);
    _screen.joinGroup->IFCodeJoinGroup->setText(QString());
    _screen.joinGroup->PanelJoinGroup->setVisible(false);
    _messageController.PublishMessage(message, MessageType::Successfully);
}

void Manager::JoinError(const QString& message)
{
    quorrel::log::debug("JOIN ERROR:" + message.toStdString());
    _screen.joinGroup->BtRealJoinGroup->setBusy(false);
    _messageController.PublishMessage(message, MessageType::Error);
    // A mistyped code stays in the open dialog, to be mended.
    if (message == QString::fromUtf8(FirebaseController::kNoSuchGroupText))
        return;
    _screen.joinGroup->IFCodeJoinGroup->setText(QString());
    _screen.joinGroup->PanelJoinGroup->setVisible(false);
}

void Manager::LeaveGroup()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup)
        return;
    _confirmationController.ShowConfirmation(
        wording("Manager", "Abandonando grupo:%1").arg(QString::fromStdString(_currentGroup->GroupName)));
    _confirmationController.ConfirmAction = [this, guard = _lifetime.guard()](bool result) {
        if (guard.alive())
            LeaveGroupConfirmed(result);
    };
}

void Manager::LeaveGroupConfirmed(bool result)
{
    if (!result || !_currentGroup)
        return;
    // The outcome speaks of the group left, even if another one is open by the time it arrives.
    const Group leaving = *_currentGroup;
    if (!_leavingGroups.insert(leaving.IdGroup).second)
        return;
    _backend.LeaveGroup(_backend.userApp, leaving, [this, guard = _lifetime.guard(), leaving](bool left) {
        if (guard.alive())
            LeaveGroupAction(left, leaving);
    });
}

void Manager::LeaveGroupAction(bool result, const Group& left)
{
    _leavingGroups.erase(left.IdGroup);
    if (!result) {
        _messageController.PublishMessage(
            wording("Manager", "Ha habido un problema al abandonar el grupo. Inténtalo más tarde"), MessageType::Error);
        return;
    }
    _messageController.PublishMessage(
        wording("Manager", "Has abandonado el grupo: %1").arg(QString::fromStdString(left.GroupName)),
        MessageType::Successfully);
    auto& active = *_screen.groupList->GridGroups;
    for (int row = 0; row < active.count(); ++row) {
        if (active.itemAt<GroupUI>(row)->GetIdGroup() == left.IdGroup) {
            active.remove(row);
            break;
        }
    }
    // Only the screen of the group left goes home (whichever opening of it shows); another stays.
    if (!Showing(left.IdGroup, _opening))
        return;
    _currentGroup.reset();
    ActiveUI();
}

QCoro::Task<> Manager::ShowPlayersGroup()
{
    if (!_currentGroup)
        co_return;
    // A later opening of the list or of any group screen, or the home view, takes the list over:
    // this one stops at its next step.
    const auto run = _playersRun.next();
    const auto opening = _opening;
    const auto guard = _lifetime.guard();
    const std::string idGroup = _currentGroup->IdGroup;
    const auto isStill = [&] {
        if (run.current() && Showing(idGroup, opening))
            return true;
        quorrel::log::debug("Participants of group " + idGroup + " read after their list was left: not shown");
        return false;
    };

    const std::uint64_t followed = FollowedChanges(idGroup);
    const auto fresh = co_await _backend.GetGroup(idGroup);
    quorrel::clock::checkAlive(guard);
    if (!isStill())
        co_return;
    // The draw screens use the pairs of the record read here; a state published a moment ago stays,
    // and so does a newer record the group's listener brought meanwhile.
    if (fresh && FollowedChanges(idGroup) == followed)
        TakeStoredGroup(*fresh);
    const Group group = *_currentGroup;

    auto& view = *_screen.players;
    view.PlayerTitle->setText(wording("Manager", "%1 - Participantes").arg(QString::fromStdString(group.GroupName)));
    view.GridPlayers->clear();
    const bool isAdmin = group.AdminUser == _backend.userApp.Id;
    const bool isClosed = group.State == GroupType::cerrado;
    for (const std::string& id : group.Members) {
        const auto user = co_await _backend.GetUser(id);
        quorrel::clock::checkAlive(guard);
        if (!isStill())
            co_return;
        if (!user) {
            quorrel::log::error("ShowPlayersGroup: no user record for a member of group " + idGroup);
            continue;
        }
        auto* item = qobject_cast<ContactEmailUI*>(view.GridPlayers->instantiate(kParticipantTemplate));
        item->SetContact(*user, group, isAdmin, isClosed);
    }
    view.PanelPlayers->setVisible(true);
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
}
