/*
 * Connects the wizard, the date picker and the contact source to the main screen controller,
 * mostly through callbacks. Opening runs from a button or a hook of Manager into the wizard, which
 * is filled before the panels behind it are hidden. Saving runs the other way: the wizard calls
 * UpdateCurrentGroup through its host, the backend answers, and the result goes back to the wizard
 * with the ticket of the opening that asked. Callbacks kept outside this object check a lifetime
 * guard before they touch it.
 */
#include "editor/GroupEditor.h"

#include "backend/FirebaseController.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"
#include "screens/items/GroupUI.h"

#include <QMetaObject>

using quorrel::ui::wording;

namespace quorrel::editor {

using MessageType = Controllers::MessageController::MessageType;

// The date picker and the contact source are declared before the wizard, which is given references
// to both, so they exist first and outlive it. _lifetime is declared last and is therefore
// destroyed first, ending the guards while the controllers they protect still stand.
GroupEditor::GroupEditor(Companions companions, std::vector<Beans::PhoneContact> contacts, std::string appLink)
    : _screen(companions.screen), _manager(companions.manager), _backend(companions.backend),
      _messageController(companions.messageController),
      _datePickerManager(*companions.screen.datePicker, companions.messageController),
      _contactManager(companions.backend, companions.clock, std::move(contacts)),
      _newGroupController(
          NewGroupController::Companions{*companions.screen.newGroup, _datePickerManager, *companions.screen.datePicker,
                                         _contactManager, companions.backend, companions.messageController,
                                         companions.clock},
          NewGroupController::Host{[this] { _manager.ActiveUI(); },
                                   [this](const std::string& idGroup) { _manager.ShareLink(idGroup); },
                                   [this] { return _manager.GetCurrentGroup(); },
                                   [this](const QString& name, const QString& draw, const QString& gift,
                                          const QString& budget) { UpdateCurrentGroup(name, draw, gift, budget); }},
          std::move(appLink))
{
    for (auto* create : {_screen.newGroup->BtNewGroup, _screen.home->BtEmptyNewGroup})
        create->addListener(_lifetime, [this] { CreateGroup(false); });
    // Other screens may use the same hooks: they are chained, not replaced.
    _manager.GroupArrived = [this, previous = std::move(_manager.GroupArrived),
                             guard = _lifetime.guard()](const Group& group) {
        // The earlier handler runs before the guard is tested, so it keeps working even once this
        // editor is gone.
        if (previous)
            previous(group);
        if (guard.alive())
            _newGroupController.UpdateUI();
    };
    _manager.RepeatRequested = [this, guard = _lifetime.guard()](const Group& previous) {
        if (guard.alive())
            RepeatExchange(previous);
    };
    _manager.GroupOpened = [this, previous = std::move(_manager.GroupOpened),
                            guard = _lifetime.guard()](const Group& group) {
        if (previous)
            previous(group);
        if (!guard.alive())
            return;
        auto* edit = _screen.menuGroup->BtEditGroup;
        // The button is set up again each time a group opens. Without the clearing, opening three
        // groups would leave three listeners, and one click would start the editor three times.
        edit->removeAllListeners();
        edit->addListener(_lifetime, [this] { CreateGroup(true); });
    };
}

void GroupEditor::RepeatExchange(const Group& previous)
{
    // The stored-groups panel is hidden here as well as the three that CreateGroup hides, since a
    // repeated exchange may be an archived one.
    _newGroupController.ActiveUIRepeating(previous);
    for (auto* panel : {_screen.home->PanelGroups, _screen.home->PanelMenu, _screen.menuGroup->PanelMenuGroup,
                        _screen.groupList->PanelStoredGroups})
        panel->setVisible(false);
}

void GroupEditor::CreateGroup(bool editing)
{
    _newGroupController.ActiveUI(editing);
    _screen.home->PanelGroups->setVisible(false);
    _screen.home->PanelMenu->setVisible(false);
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
}

void GroupEditor::UpdateCurrentGroup(const QString& groupName, const QString& drawDate, const QString& giftDate,
                                     const QString& presupuesto)
{
    std::optional<Group> group = _manager.GetCurrentGroup();
    // The ticket is taken before the request leaves, so that the answer can be matched to the
    // opening that sent it, even if the user has closed or reopened the editor meanwhile.
    const auto opening = _newGroupController.opening();
    if (!group) {
        _newGroupController.UpdateRefused("no group is open", opening);
        return;
    }
    // The group is a copy of the open one: only these four texts change, and its id, members and
    // other fields go back to the backend as they were.
    group->GroupName = groupName.toStdString();
    group->DrawDate = drawDate.toStdString();
    group->GiftDate = giftDate.toStdString();
    group->Presupuesto = presupuesto.toStdString();
    auto guard = _lifetime.guard();
    // The success callback keeps its own copy of what was sent, so the list and the open group
    // later show exactly the saved texts, not whatever the fields hold by then.
    _backend.UpdateGroup(
        *group,
        [this, guard, stored = *group, opening] {
            if (guard.alive())
                UpdateGroupOK(stored, opening);
        },
        [this, guard, opening](const std::string& reason) {
            if (guard.alive())
                _newGroupController.UpdateRefused(reason, opening);
        });
}

// The ticket decides only whether the editor closes. The open group, the message and the list item
// are updated in either case, because the save itself has succeeded.
void GroupEditor::UpdateGroupOK(const Group& stored, const NewGroupController::Ticket& opening)
{
    // Only the editor that saved closes; one opened since keeps its typed texts.
    _newGroupController.CloseUI(opening);
    // The open group in hand takes the saved texts too (a chat's title, the next confirmation).
    _manager.CurrentGroupEdited(stored);
    _messageController.PublishMessage(wording("GroupEditor", "Grupo actualizado correctamente"),
                                      MessageType::Successfully);
    // The item keeps its place in the list and shows the new name and draw date.
    auto& list = *_screen.groupList->GridGroups;
    for (int row = 0; row < list.count(); ++row) {
        auto* item = list.itemAt<GroupUI>(row);
        if (item && item->GetIdGroup() == stored.IdGroup) {
            // Starts from the row's own group and replaces only the edited texts, so the rest of
            // what the list holds for it is kept.
            Group shown = item->group();
            shown.GroupName = stored.GroupName;
            shown.DrawDate = stored.DrawDate;
            shown.GiftDate = stored.GiftDate;
            shown.Presupuesto = stored.Presupuesto;
            item->SetGroupUI(shown);
        }
    }
}

} // namespace quorrel::editor
