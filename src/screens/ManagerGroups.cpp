// The group lists (active and archived), the group screen with its menu, sharing a group's code,
// archiving, and the map of group states learnt during the run.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clipboard/ClipboardExtension.h"
#include "platform/clock/Detached.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "screens/GroupStateNames.h"
#include "screens/MainScreen.h"
#include "screens/items/ChatUI.h"
#include "screens/items/ContactEmailUI.h"
#include "screens/items/GroupUI.h"
#include "screens/items/PairingUI.h"
#include "screens/views/DesignIcons.h"

#include <QCollator>

#include <algorithm>

using quorrel::ui::wording;

using quorrel::ui::ItemList;
using MessageType = Controllers::MessageController::MessageType;
using GroupType = Group::GroupType;

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// Compares ids row by row and gives null when no row matches. Callers rely on that null both to
// avoid listing a group twice and to skip groups that are in neither list. A row whose item is not
// a GroupUI is passed over.
GroupUI* findGroupItem(const ItemList& list, const std::string& idGroup)
{
    for (int row = 0; row < list.count(); ++row)
        if (auto* item = list.itemAt<GroupUI>(row); item && item->GetIdGroup() == idGroup)
            return item;
    return nullptr;
}

} // namespace

// Registers, per list, the factory that `instantiate` later picks by the same key. It has to run
// before ShowGroups or ClickGroup fills a list. The looks are captured by value, so the factories
// do not depend on this function's locals.
void Manager::SetItemTemplates()
{
    using quorrel::screens::ItemLook;
    const auto icons = quorrel::screens::groupStateIcons();
    const ItemLook groupLook{_screen.groupList->ImageGroupCard, _screen.groupList->TextGroupCard};
    // One factory serves both group lists, so a group that is archived and remade in the other
    // list keeps the same look.
    const auto makeGroup = [icons, groupLook] { return new GroupUI(icons, groupLook); };
    _screen.groupList->GridGroups->setTemplate(kGroupTemplate, makeGroup);
    _screen.groupList->GridStoredGroups->setTemplate(kGroupTemplate, makeGroup);
    const ItemLook pairLook{_screen.raffleResult->ImagePairCard, _screen.raffleResult->TextPairCard};
    _screen.raffleResult->_gridPairings->setTemplate(kPairingTemplate, [pairLook] { return new PairingUI(pairLook); });
    // The signed-in user is read when an item is made: the lists are filled after sign-in.
    const ItemLook playerLook{_screen.players->ImagePlayerCard, _screen.players->TextPlayerCard};
    // One guard is copied into the factory, from there into `leave`, and from there into the
    // confirmation's action. Each stage tests it before it uses `this`, since a tap or an answer
    // can come long after the stage before it has returned.
    _screen.players->GridPlayers->setTemplate(kParticipantTemplate, [this, playerLook, guard = _lifetime.guard()] {
        // The removal asks first; a declined one ends as not done, so the item's button works again.
        auto leave = [this, guard](User user, Group group, std::function<void(bool)> done) {
            if (!guard.alive())
                return;
            _confirmationController.ShowConfirmation(wording("Manager", "Quitar a %1 del grupo «%2»")
                                                         .arg(QString::fromStdString(user.DisplayName))
                                                         .arg(QString::fromStdString(group.GroupName)),
                                                     true);
            // The answer comes after this lambda has returned, so `user`, `group` and `done` move
            // into the action instead of being referred to. ConfirmAction holds one action: the
            // next question asked replaces it.
            _confirmationController.ConfirmAction = [this, guard, user = std::move(user), group = std::move(group),
                                                     done = std::move(done)](bool confirmed) {
                if (!guard.alive())
                    return;
                // Each answer takes one route to `done`: a confirmed removal hands it to the
                // backend together with the request, a declined one calls it here with false.
                if (confirmed)
                    _backend.LeaveGroup(user, group, done);
                else
                    done(false);
            };
        };
        return new ContactEmailUI(_backend.userApp.Id, std::move(leave), playerLook);
    });
    const ItemLook chatLook{_screen.groupScreen->ImageChatCard, _screen.groupScreen->TextChatCard};
    const auto makeChat = [this, chatLook, guard = _lifetime.guard()] {
        // This lambda holds no co_await or co_return, so it is a plain function that passes on the
        // backend's task. Its captures are needed only during the call. Written as a coroutine, it
        // would have to outlive the task, because a coroutine's frame does not keep its lambda's
        // captures.
        auto lookup = [this, guard](Chat chat) -> QCoro::Task<std::string> {
            quorrel::clock::checkAlive(guard);
            return _backend.GetDisplayNameVisiblePlayer(std::move(chat));
        };
        return new ChatUI(quorrel::screens::chatIcons(), _backend.userApp.Id, std::move(lookup), chatLook);
    };
    // The three slots make their items alike. Which slot a chat lands in is decided later by
    // InstantiateChat, from the chat's type and the user's side in it.
    for (auto* slot :
         {_screen.groupScreen->GlobalSlot, _screen.groupScreen->VisibleSlot, _screen.groupScreen->InvisibleSlot})
        slot->setTemplate(kChatTemplate, makeChat);
}

// Makes the bindings that stay the same whichever group is open, so it is meant to run once. A
// second run would add second listeners, and the menu button's toggle would then open and close
// the menu in one tap. Buttons that ClickGroup rebinds do not belong here, because it removes all
// their listeners.
void Manager::WireGroupButtons()
{
    auto& lists = *_screen.groupList;
    auto& group = *_screen.groupScreen;
    lists.BtStoredGroups->addListener(_lifetime, [this] { ShowStoredGroups(); });
    lists.BtBackStoredGroups->addListener(_lifetime,
                                          [this] { _screen.groupList->PanelStoredGroups->setVisible(false); });
    group.BtMenuGroup->addListener(_lifetime, [this] {
        // The toggle asks the panel itself instead of keeping a flag, since many other actions
        // here also hide the menu.
        auto* menu = _screen.menuGroup->PanelMenuGroup;
        menu->setVisible(!menu->visible());
    });
    group.BtBackGroup->addListener(_lifetime, [this] { ActiveUI(); });
    // The draw button is bound once: it always draws the group open at the time.
    _screen.menuGroup->BtRaffle->addListener(_lifetime, [this] { Raffle(); });
    _screen.menuGroup->BtRepeatExchange->addListener(_lifetime, [this] {
        _screen.menuGroup->PanelMenuGroup->setVisible(false);
        if (_currentGroup && RepeatRequested)
            RepeatRequested(*_currentGroup);
    });
    _screen.raffleResult->_btBackRaffleResult->addListener(
        _lifetime, [this] { _screen.raffleResult->_panelRaffleResult->setVisible(false); });
    for (auto* join : {lists.BtJoinGroup, _screen.home->BtEmptyJoinGroup})
        join->addListener(_lifetime, [this] { ShowPanelJoinGroup(); });
    _screen.joinGroup->BtRealJoinGroup->addListener(_lifetime, [this] { JoinGroup(); });
    _screen.joinGroup->BtBackJoinGroup->addListener(_lifetime, [this] { ActiveUI(); });
    _screen.players->BtBackPlayers->addListener(_lifetime,
                                                [this] { _screen.players->PanelPlayers->setVisible(false); });
}

// Fills both lists from nothing: clear first, then subscribe. The order matters twice over. A
// report that came before the clearing would be wiped out, and InstantiateGroup ignores an id that
// is already listed, so items left from an earlier call would keep their old data.
void Manager::ShowGroups()
{
    quorrel::log::debug("ShowGroups");
    _screen.groupList->GridGroups->clear();
    _screen.groupList->GridStoredGroups->clear();
    // The backend ends the subscription of the previous call, so the lists are filled once.
    const auto guard = _lifetime.guard();
    // Turns a member function into a callback that tests the guard before it touches `this`, as
    // the backend may report after this object has gone. `onId` does the same for reports that
    // carry only an id.
    const auto onGroup = [this, guard](void (Manager::*handler)(const Group&)) {
        return [this, guard, handler](const Group& group) {
            if (guard.alive())
                (this->*handler)(group);
        };
    };
    const auto onId = [this, guard](void (Manager::*handler)(const std::string&)) {
        return [this, guard, handler](const std::string& idGroup) {
            if (guard.alive())
                (this->*handler)(idGroup);
        };
    };
    // Of these reports only `changed` and `removed` raise the count in _followedChanges.
    // RefreshOpenGroup and ShowCurrentRaffleResult compare that count to tell whether their own
    // read has been overtaken.
    _backend.ListenForGroups({.listed = onGroup(&Manager::InstantiateGroup),
                              .changed = onGroup(&Manager::GroupChanged),
                              .removed = onId(&Manager::GroupRemoved),
                              .unreadable = onId(&Manager::InstantiateUnreadableGroup),
                              .chatsChanged = onId(&Manager::ShowUnreadMark),
                              .failed = [this, guard](const FirebaseController::BackendError& error) {
                                  if (guard.alive())
                                      ListeningError(error);
                              }});
    ActiveUI();
    if (GroupsShown)
        GroupsShown();
}

// Takes the first report of a group and drops a repeated one whole: no state is recorded, no item
// made and GroupArrived is not called. Later changes to a listed group come through GroupChanged
// instead.
void Manager::InstantiateGroup(const Group& group)
{
    if (findGroupItem(*_screen.groupList->GridGroups, group.IdGroup)
        || findGroupItem(*_screen.groupList->GridStoredGroups, group.IdGroup))
        return;
    quorrel::log::debug("InstantiateGroup");
    // The state recorded here is the one ApplyFreshGroup later measures a stored state against
    // while the group is not on the screen.
    ChangeGroupState(group, group.State);
    ItemList& list =
        group.State == GroupType::archivado ? *_screen.groupList->GridStoredGroups : *_screen.groupList->GridGroups;
    quorrel::log::debug("GroupID:" + group.IdGroup);
    AddGroupItem(list, group);
    if (GroupArrived)
        GroupArrived(group);
    // Has to follow AddGroupItem directly, because OrderGroups takes the last row as the one item
    // not yet in its place.
    OrderGroups(list);
}

// The change is counted before the leave is tested, so even a report that is otherwise ignored
// marks a read still under way as overtaken. Passing the present `_opening` to Showing makes it
// ask simply whether this group is the one open now.
void Manager::GroupChanged(const Group& group)
{
    ++_followedChanges[group.IdGroup];
    // The user's own leave is on its way: its outcome speaks for the group.
    if (_leavingGroups.contains(group.IdGroup))
        return;
    ApplyFreshGroup(group, Showing(group.IdGroup, _opening));
}

// Follows GroupChanged's order: count first, then stand back while the user's own leave is
// running. Without that pause the user would be told of the removal here and by the leave's own
// outcome as well.
void Manager::GroupRemoved(const std::string& idGroup)
{
    ++_followedChanges[idGroup];
    if (_leavingGroups.contains(idGroup))
        return;
    LeaveRemovedGroup(idGroup, Showing(idGroup, _opening));
}

// The report names only the group, so the mark is asked of the backend afresh. Both lists are
// searched, as an archived group can hold unread messages too; an id in neither list changes
// nothing.
void Manager::ShowUnreadMark(const std::string& idGroup)
{
    for (ItemList* list : {_screen.groupList->GridGroups, _screen.groupList->GridStoredGroups})
        if (GroupUI* item = findGroupItem(*list, idGroup))
            item->SetUnread(_backend.GroupHoldsUnread(idGroup));
}

void Manager::ShowUnreadMarks()
{
    for (ItemList* list : {_screen.groupList->GridGroups, _screen.groupList->GridStoredGroups})
        for (int row = 0; row < list->count(); ++row)
            if (auto* item = list->itemAt<GroupUI>(row))
                item->SetUnread(_backend.GroupHoldsUnread(item->GetIdGroup()));
}

// Stands in for a group whose record could not be read. With no state to go by, it is put in the
// active list, gets no click action here, and has no state recorded, which is why
// ApplyKnownGroupStates can meet an item without one.
void Manager::InstantiateUnreadableGroup(const std::string& idGroup)
{
    ItemList& active = *_screen.groupList->GridGroups;
    if (findGroupItem(active, idGroup) || findGroupItem(*_screen.groupList->GridStoredGroups, idGroup))
        return;
    auto* item = qobject_cast<GroupUI*>(active.instantiate(kGroupTemplate));
    Q_ASSERT(item);
    item->SetUnreadable(idGroup);
    // `insert` reports true only for an id not yet in the set. ShowGroups clears the lists and so
    // brings the same damaged group here again, but its notice is shown once.
    if (_unreadableGroupsNoticed.insert(idGroup).second)
        _messageController.PublishMessage(
            wording("Manager", "Uno de tus grupos tiene datos dañados y no se puede abrir"), MessageType::Error);
}

// Builds a complete item at the end of the list, both for a group newly listed and for one remade
// in the archived list. The unread mark and the click actions are therefore set here, or a remade
// item would lose them. The caller orders the list afterwards.
void Manager::AddGroupItem(ItemList& list, const Group& group)
{
    auto* item = qobject_cast<GroupUI*>(list.instantiate(kGroupTemplate));
    Q_ASSERT(item);
    item->SetGroupUI(group);
    item->SetUnread(_backend.GroupHoldsUnread(group.IdGroup));
    item->ClickGroupAction = [this, guard = _lifetime.guard()](const Group& clicked) {
        if (guard.alive())
            ClickGroup(clicked);
    };
    item->ClickStoredGroupAction = [this, guard = _lifetime.guard()](const Group& clicked) {
        if (guard.alive())
            ClickStoredGroup(clicked);
    };
}

// One step of an insertion sort: every row but the last must already be in order, and the last is
// moved to its place. With Ana, Eva, Luis and a new Carla in row 3, Luis and Eva sort after Carla
// and are passed, Ana does not, so the loop stops at i = 1 and move(3, 1) gives Ana, Carla, Eva,
// Luis.
void Manager::OrderGroups(ItemList& gridGroups)
{
    // With one item or none there is nothing to order, and the loop below would ask for row -1.
    const int count = gridGroups.count();
    if (count < 2)
        return;
    // Names compare as people of the current culture sort them ("Ángel" beside "Ana", "ñ" after "n").
    const QCollator collator;
    const QString name = qstr(gridGroups.itemAt<GroupUI>(count - 1)->GetGroupName());
    // The loop needs no end condition. At i = 1 it compares with row 0, and then one of the two
    // returns is taken. If the new item already stands right, the first pass ends with a move of
    // the last row onto itself.
    for (int i = count - 1;; --i) {
        const QString before = qstr(gridGroups.itemAt<GroupUI>(i - 1)->GetGroupName());
        // Equal names keep their order of arrival: the new item stops behind the last equal one.
        if (collator.compare(before, name) <= 0) {
            gridGroups.move(count - 1, i);
            return;
        }
        // Row 0 also sorts after the new name, so there is no row left to compare and the new item
        // becomes the first.
        if (i - 1 == 0) {
            gridGroups.move(count - 1, 0);
            return;
        }
    }
}

// Shared by the group and the chat subscriptions. An error is only logged, and what the lists show
// stays as it is.
void Manager::ListeningError(const FirebaseController::BackendError& obj) { quorrel::log::error(obj.message); }

void Manager::ShowStoredGroups()
{
    _screen.groupList->PanelStoredGroups->setVisible(true);
    _screen.home->PanelMenu->setVisible(false);
}

// Opens a group from the list's copy at once and lets RefreshOpenGroup correct it afterwards.
// `_currentGroup` and `_opening` must be set before the rest: ShowGroupDetails passes the ticket
// to its routines, and InstantiateChat drops chats that are not of the current group.
void Manager::ClickGroup(const Group& clicked)
{
    // `clicked` may be the open group itself (back from the chat screen), which is replaced below.
    const Group group = clicked;
    quorrel::log::debug("Manager - ClickGroup:" + group.IdGroup + "," + quorrel::screens::groupStateName(group.State));
    _currentGroup = group;
    // Taking a new ticket ends the one before, even when the same group is opened again. Routines
    // still waiting for an earlier opening then fail in Showing and leave the screen alone.
    _opening = _groupOpening.next();

    auto& view = *_screen.groupScreen;
    _screen.home->PanelGroups->setVisible(false);
    ShowGroupDetails(group);
    ConfigureGroupIcon();
    view.PanelChats->setVisible(true);
    _screen.chat->PanelMessages->setVisible(false);

    OpenChatList(group);

    // Every binding is made afresh, so one touch runs one action for the group open now.
    auto& menu = *_screen.menuGroup;
    // Removes every listener of the button, including any added elsewhere, so a button passed to
    // this helper should have all its actions bound here.
    const auto rebind = [this](quorrel::ui::Button* button, std::function<void()> action) {
        button->removeAllListeners();
        button->addListener(_lifetime, std::move(action));
    };
    // The group is read at the tap and not captured, so the code copied is that of the record held
    // then. The button in the menu and the one on the group screen share the action.
    for (auto* copyCode : {menu.BtShareLink, view.BtCopyGroupCode})
        rebind(copyCode, [this] {
            if (_currentGroup)
                ShareLink(_currentGroup->IdGroup);
        });
    rebind(view.BtShareGroupCode, [this] { ShareInvitation(); });
    rebind(menu.BtStoreGroup, [this] { StoreGroup(); });
    rebind(_screen.chat->BtBackMessages, [this] { BtBackMessagesOnclick(); });
    rebind(menu.BtRaffleResult, [this] { ShowRaffleResult(); });
    rebind(menu.BtShowPlayers, [this] {
        quorrel::clock::startDetached(
            ShowPlayersGroup(), QStringLiteral("ShowPlayersGroup"),
            NoticeOnFailure(wording("Manager", "No se han podido mostrar los participantes")));
    });
    rebind(menu.BtLeaveGroup, [this] { LeaveGroup(); });
    rebind(menu.BtPublishRaffle, [this] { PublishRaffle(); });
    rebind(menu.BtShowRaffleResult, [this] {
        if (_currentGroup)
            quorrel::clock::startDetached(
                ShowCurrentRaffleResult(), QStringLiteral("ShowCompleteRaffleResult"),
                NoticeOnFailure(quorrel::ui::Wording::known("Manager", QString::fromUtf8(kPairsNotShownText))));
    });
    // GroupOpened is called once for each opening. GroupShown, which ConfigureMenuGroupButtons
    // calls, comes again with every refresh of the menu.
    if (GroupOpened)
        GroupOpened(group);

    ConfigureMenuGroupButtons();
    quorrel::clock::startDetached(
        RefreshOpenGroup(group.IdGroup, _opening), QStringLiteral("RefreshOpenGroup"), [idGroup = group.IdGroup] {
            quorrel::log::warning("The group " + idGroup + " could not be read again: the list's copy stays");
        });
}

// Writes the record's texts and starts two routines for what needs a lookup. It runs on opening
// and again from TakeStoredGroup, both times with the present `_opening`, so that ticket must
// already belong to this group.
void Manager::ShowGroupDetails(const Group& group)
{
    auto& view = *_screen.groupScreen;
    view.TextGroupName->setText(qstr(group.GroupName));
    view.TextGroupDrawDate->setText(qstr(group.DrawDate));
    view.TextGroupGiftDate->setText(qstr(group.GiftDate));
    view.TextGroupRealDrawDate->setText(qstr(group.RealDrawDate));
    // Before the draw there is no draw time: its line leaves the details.
    view.TextGroupRealDrawDate->setVisible(!group.RealDrawDate.empty());
    view.TextLabelRealDrawDate->setVisible(!group.RealDrawDate.empty());
    view.TextGroupPresupuesto->setText(qstr(group.Presupuesto));
    // The full id goes in first, so the field never keeps the code of the group shown before while
    // ShowShortCode is still running.
    view.TextGroupCode->setText(qstr(group.IdGroup));
    quorrel::clock::startDetached(
        ShowShortCode(group, _opening), QStringLiteral("ShowShortCode"), [idGroup = group.IdGroup] {
            quorrel::log::warning("The short code of group " + idGroup + " could not be shown");
        });
    quorrel::clock::startDetached(
        ShowMyReceiver(group, _opening), QStringLiteral("ShowMyReceiver"), [idGroup = group.IdGroup] {
            quorrel::log::warning("The receiver of the signed-in user in group " + idGroup + " could not be shown");
        });
}

// Looks for the pair whose Secret is the signed-in user and shows the name of its Visible. The
// card is hidden first, so the receiver of another group is not left standing, and it stays hidden
// when there is no such pair, as before a draw. The parameters are values because the routine
// outlives the call that started it; `mine` points into that copy.
QCoro::Task<> Manager::ShowMyReceiver(Group group, quorrel::clock::SupersedeCounter::Ticket opening)
{
    // The latest details shown own the card.
    const auto run = _receiverRun.next();
    auto& card = *_screen.groupScreen->TextMyReceiver;
    card.setVisible(false);
    const std::string me = _backend.userApp.Id;
    const auto mine = std::find_if(group.Pairings.begin(), group.Pairings.end(),
                                   [&me](const Pairing& pairing) { return pairing.Secret == me; });
    if (mine == group.Pairings.end())
        co_return;
    const auto guard = _lifetime.guard();
    const std::string name = co_await _backend.GetDisplayName(mine->Visible);
    // Comes first after the wait, because the next line already reads members.
    quorrel::clock::checkAlive(guard);
    // The two tests cover different cases. `run` ends when the details of the same opening are
    // shown again, as after a refresh; Showing fails when another group has been opened or none is
    // open.
    if (!run.current() || !Showing(group.IdGroup, opening))
        co_return;
    card.setText(wording("Manager", "Te toca regalar a %1").arg(qstr(name)));
    // An empty name would leave a sentence without a person, so the card then stays hidden.
    card.setVisible(!name.empty());
}

// Gives how many changes and removals the group's listener has reported, 0 for a group with none,
// without adding an entry. Callers compare two readings around a wait: 2 before and 3 after means
// that a newer report came in and the answer is dropped.
std::uint64_t Manager::FollowedChanges(const std::string& idGroup) const
{
    const auto found = _followedChanges.find(idGroup);
    return found == _followedChanges.end() ? 0 : found->second;
}

// The id alone is not enough. If group A is opened, then B, then A again, a routine from the first
// opening finds the right id, but its ticket is no longer current. A true result also promises
// that `_currentGroup` holds a value, which ApplyFreshGroup relies on.
bool Manager::Showing(const std::string& idGroup, const quorrel::clock::SupersedeCounter::Ticket& opening) const
{
    return opening.current() && _currentGroup && _currentGroup->IdGroup == idGroup;
}

// Reads the group again and passes the answer on: a failed or overtaken read changes nothing, a
// missing group or one without the user among its Members goes to LeaveRemovedGroup, and any other
// goes to ApplyFreshGroup. Both parameters are values, so they last across the wait.
QCoro::Task<> Manager::RefreshOpenGroup(std::string idGroup, quorrel::clock::SupersedeCounter::Ticket opening)
{
    const auto guard = _lifetime.guard();
    // Read before the wait on purpose: a reading taken after it could not show that a report had
    // come in between.
    const std::uint64_t followed = FollowedChanges(idGroup);
    const auto answer = co_await _backend.LookUpGroup(idGroup);
    quorrel::clock::checkAlive(guard);
    // The user's own leave is on its way: its outcome speaks for the group.
    if (_leavingGroups.contains(idGroup))
        co_return;
    // The group's listener brought a change meanwhile: this answer may be older than what shows.
    if (FollowedChanges(idGroup) != followed) {
        quorrel::log::debug("Group " + idGroup + " read again after a newer change came in: not taken");
        co_return;
    }
    // A failed read says nothing about membership. Were it treated like an answer without a group,
    // a lost connection would remove the group from the lists.
    if (answer.failed) {
        quorrel::log::warning("The group " + idGroup + " could not be read again: the list's copy stays");
        co_return;
    }
    // A definite answer always reaches the lists; the screen takes it only while the same opening
    // still shows (no other opening, no home view, no leave in between).
    const bool showing = Showing(idGroup, opening);
    if (!showing)
        quorrel::log::debug("Group " + idGroup + " read after its opening ended: only the lists follow");
    const std::string& me = _backend.userApp.Id;
    if (!answer.group
        || std::find(answer.group->Members.begin(), answer.group->Members.end(), me) == answer.group->Members.end()) {
        LeaveRemovedGroup(idGroup, showing);
        co_return;
    }
    ApplyFreshGroup(*answer.group, showing);
}

namespace {

// The enum's values follow a group's life (abierto 0 to archivado 3); any other value is no step of it.
bool isLifeStep(GroupType state)
{
    const int step = static_cast<int>(state);
    return step >= static_cast<int>(GroupType::abierto) && step <= static_cast<int>(GroupType::archivado);
}

// A stored state behind the one known here lags a change made on this device (published or
// archived a moment ago, its write still on the way): states only move forward.
bool isBehind(GroupType stored, GroupType known)
{
    // Only a strictly lower step counts as behind: stored abierto (0) against known archivado (3)
    // is, the reverse or two equal states are not. If either value is no step of the group's life,
    // the answer is false and the stored state is not held back.
    return isLifeStep(stored) && isLifeStep(known) && static_cast<int>(stored) < static_cast<int>(known);
}

void logKept(const std::string& idGroup, GroupType stored, GroupType known)
{
    quorrel::log::debug("Group " + idGroup + ": stored state " + quorrel::screens::groupStateName(stored)
                        + " behind the known " + quorrel::screens::groupStateName(known) + ", kept");
}

} // namespace

// Replaces the open record with the stored one but decides on the state separately. A record of
// any group other than the open one is dropped.
void Manager::TakeStoredGroup(Group fresh)
{
    if (!_currentGroup || _currentGroup->IdGroup != fresh.IdGroup)
        return;
    const GroupType known = _currentGroup->State;
    const GroupType stored = fresh.State;
    // The known state is put into the new record before it becomes the current one.
    // ChangeCurrentGroupState judges a late cerrado by the state it finds in `_currentGroup`; with
    // the stored state already there, it would find cerrado itself and let the publishing or
    // archiving be lost.
    fresh.State = known;
    _currentGroup = std::move(fresh);
    ShowGroupDetails(*_currentGroup);
    // A late "cerrado" goes to ChangeCurrentGroupState, whose own rule keeps publishing and archiving.
    if (stored != GroupType::cerrado && isBehind(stored, known))
        logKept(_currentGroup->IdGroup, stored, known);
    else if (ChangeCurrentGroupState(stored))
        return; // it set the icon and the menu
    // The administrator may have changed all the same (the first member takes over when one leaves).
    ConfigureGroupIcon();
    ConfigureMenuGroupButtons();
}

// Settles the state first, then brings the list item into line. `showing` must come from Showing
// for this same group, since that branch reads `_currentGroup` without testing it.
void Manager::ApplyFreshGroup(Group fresh, bool showing)
{
    if (showing) {
        TakeStoredGroup(std::move(fresh));
        // `fresh` was moved away in the line before. Reading it back also brings the state that
        // was decided on, so the list item and the screen agree.
        fresh = *_currentGroup;
    } else {
        // Against the state last known here, as the screen would take it.
        const int known = _groupState.GetState(fresh.IdGroup);
        // GetState gives a negative number for a group with no recorded state; there is then
        // nothing to compare with, and the stored state is taken as it is.
        if (known >= 0 && isBehind(fresh.State, static_cast<GroupType>(known))) {
            logKept(fresh.IdGroup, fresh.State, static_cast<GroupType>(known));
            fresh.State = static_cast<GroupType>(known);
        }
        ChangeGroupState(fresh, fresh.State);
    }

    const Group& group = fresh;
    ItemList& active = *_screen.groupList->GridGroups;
    ItemList& stored = *_screen.groupList->GridStoredGroups;
    ItemList* list = &active;
    GroupUI* item = findGroupItem(active, group.IdGroup);
    if (!item) {
        list = &stored;
        item = findGroupItem(stored, group.IdGroup);
    }
    // A group in neither list gets no item here. Its state is recorded by now, and
    // InstantiateGroup adds the item when the group is listed.
    if (!item)
        return;
    // Has to be read before SetGroupUI, which gives the item the new name and would make the two
    // always equal.
    const bool renamed = item->GetGroupName() != group.GroupName;
    item->SetGroupUI(group);
    // The item is removed here and a new one made from `group`, so the old pointer is not used
    // after the removal. AddGroupItem puts the new item last, where OrderGroups expects it.
    if (list == &active && group.State == GroupType::archivado) {
        // As the home view does with archived groups.
        active.remove(item);
        AddGroupItem(stored, group);
        OrderGroups(stored);
    } else if (renamed) {
        // Back to its place in name order: from the end, as a new item.
        list->move(list->indexOf(item), list->count() - 1);
        OrderGroups(*list);
    }
}

// Takes the group out of whichever list holds it, and leaves the group screen only if that group
// is showing. The caller works out `showing` beforehand, while `_currentGroup` is still set.
void Manager::LeaveRemovedGroup(const std::string& idGroup, bool showing)
{
    quorrel::log::info("The signed-in user is no longer a member of group " + idGroup);
    for (ItemList* list : {_screen.groupList->GridGroups, _screen.groupList->GridStoredGroups})
        if (GroupUI* item = findGroupItem(*list, idGroup))
            list->remove(item);
    if (!showing)
        return;
    // With no current group, Showing is false for every routine still waiting, so none of them
    // writes to the screen that is being left.
    _currentGroup.reset();
    _messageController.PublishMessage(wording("Manager", "Ya no formas parte de este grupo"), MessageType::Standard);
    ActiveUI();
}

void Manager::ConfigureGroupIcon()
{
    if (!_currentGroup)
        return;
    quorrel::log::debug("ConfigureGroupIcon:" + quorrel::screens::groupStateName(_currentGroup->State));
    const QUrl icon = quorrel::screens::groupStateIcons().forState(static_cast<int>(_currentGroup->State));
    // A state without an icon leaves the picture that is already there.
    if (!icon.isEmpty())
        _screen.groupScreen->ImageGroupState->setPicture(icon);
}

// Works out the whole menu from the state, the administrator and the running draws, so it must be
// called after a change to any of them. For the administrator of a group in cerrado, `open` and
// `pairsPublic` are false and `drawn` is true: the own result and publishing are offered, while
// leaving, sharing, drawing, editing, archiving and repeating are hidden.
void Manager::ConfigureMenuGroupButtons()
{
    if (!_currentGroup)
        return;
    auto& menu = *_screen.menuGroup;
    const GroupType state = _currentGroup->State;
    // Defined by what it is not, so a state value outside the enum counts as open too.
    const bool open = state != GroupType::cerrado && state != GroupType::publicado && state != GroupType::archivado;
    const bool drawn = !open;
    const bool pairsPublic = state == GroupType::publicado || state == GroupType::archivado;

    menu.BtShowPlayers->setVisible(true);
    menu.BtLeaveGroup->setVisible(open);
    menu.BtShareLink->setVisible(open);
    ShowInvitationCodes(open);
    menu.BtRaffleResult->setVisible(drawn);
    menu.BtShowRaffleResult->setVisible(pairsPublic);

    const std::string& admin = _currentGroup->AdminUser;
    const bool isAdmin = admin == _backend.userApp.Id;
    if (isAdmin)
        quorrel::log::debug("SOY ADMIN:" + admin);
    else
        quorrel::log::debug("NO SOY ADMIN:" + admin + " != " + _backend.userApp.Id);
    menu.BtRaffle->setVisible(isAdmin && open);
    // One draw at a time: a second tap while the first runs would draw again.
    menu.BtRaffle->setInteractable(!_drawsRunning.contains(_currentGroup->IdGroup));
    menu.BtEditGroup->setVisible(isAdmin && open);
    menu.BtPublishRaffle->setVisible(isAdmin && state == GroupType::cerrado);
    menu.BtStoreGroup->setVisible(isAdmin && state == GroupType::publicado);
    menu.BtExclusions->setVisible(true);
    menu.BtRepeatExchange->setVisible(isAdmin && pairsPublic);
    if (GroupShown)
        GroupShown(*_currentGroup);
}

void Manager::ShareLink(const std::string& idGroup)
{
    quorrel::log::debug("SHARE LINK FOR GROUP: " + idGroup);
    // Only the bare code: the invited person types it into the join panel.
    Utils::ClipboardExtension::CopyToClipboard(qstr(idGroup));
    _messageController.PublishMessage(wording("Manager", "Código del grupo copiado en el portapapeles"),
                                      MessageType::Standard);
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
}

void Manager::StoreGroup()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup)
        return;
    _confirmationController.ShowConfirmation(
        wording("Manager", "Archivar el grupo: %1").arg(qstr(_currentGroup->GroupName)));
    _confirmationController.ConfirmAction = [this, guard = _lifetime.guard()](bool result) {
        if (guard.alive())
            StoreGroupConfirmed(result);
    };
}

// The write is not awaited: the record held here takes archivado at once. If an older stored
// record is read while this group is still open, TakeStoredGroup keeps archivado. ShowGroups then
// fills both lists anew and goes back to the home view.
void Manager::StoreGroupConfirmed(bool result)
{
    if (!result || !_currentGroup)
        return;
    _backend.UpdateGroupState(_currentGroup->IdGroup, GroupType::archivado);
    _currentGroup->State = GroupType::archivado;
    _messageController.PublishMessage(wording("Manager", "Grupo %1 archivado").arg(qstr(_currentGroup->GroupName)),
                                      MessageType::Successfully);
    ChangeCurrentGroupState(GroupType::archivado);
    ConfigureMenuGroupButtons();
    ConfigureGroupIcon();
    ShowGroups();
}

// Returns true when the state was taken and the icon and menu were refreshed, false when nothing
// was touched; TakeStoredGroup then refreshes them itself. The refusal matters because
// InstantiateChat reports cerrado for each personal chat, so merely opening a published group
// would otherwise set it back. Other backward steps are not refused here; TakeStoredGroup filters
// them beforehand.
bool Manager::ChangeCurrentGroupState(GroupType groupType)
{
    if (!_currentGroup)
        return false;
    if (groupType == GroupType::cerrado
        && (_currentGroup->State == GroupType::publicado || _currentGroup->State == GroupType::archivado)) {
        quorrel::log::debug("Nos llega estado cerrado pero está publicado o archivado -> No hacemos nada");
        return false;
    }
    _currentGroup->State = groupType;
    ChangeGroupState(*_currentGroup, groupType);
    ConfigureGroupIcon();
    ConfigureMenuGroupButtons();
    return true;
}

// Writes only to the map of known states. Neither `_currentGroup` nor a list item changes;
// ApplyKnownGroupStates carries the map over to the active list.
void Manager::ChangeGroupState(const Group& group, GroupType groupType)
{
    _groupState.ChangeGroupState(group.IdGroup, groupType);
}

// Brings the active list up to the recorded states and moves archived groups across. With A and B
// archived and C open, A leaves row 0, B takes its place and leaves too, then C stands in row 0
// and stays; the count, read again on each pass, is now 1 and ends the loop.
void Manager::ApplyKnownGroupStates()
{
    ItemList& active = *_screen.groupList->GridGroups;
    ItemList& stored = *_screen.groupList->GridStoredGroups;
    // Removing a moved item brings the next one to the same row, so the row advances only past
    // items that stay: neighbouring archived items all move in this one pass.
    for (int row = 0; row < active.count();) {
        auto* item = active.itemAt<GroupUI>(row);
        const int state = _groupState.GetState(item->GetIdGroup());
        // Negative means that no state is recorded for this id, so the item keeps the look it has.
        if (state < 0) {
            ++row;
            continue;
        }
        item->SetState(static_cast<GroupType>(state));
        if (state != static_cast<int>(GroupType::archivado)) {
            ++row;
            continue;
        }
        // A copy, taken before the removal, because the item is not to be used once it has left
        // the list.
        const Group group = item->group();
        active.remove(row);
        AddGroupItem(stored, group);
        OrderGroups(stored);
    }
}

// Gives a reference to the member itself, which is empty while no group is open and changes with
// the next opening, refresh or removal. A caller that needs the group for longer should copy it.
const std::optional<Group>& Manager::GetCurrentGroup() const { return _currentGroup; }
