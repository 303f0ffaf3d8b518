#pragma once
// The group editor put together on the main screen: the date picker, the contact source and the
// wizard, joined to the main screen controller. Manager's side of the editor lives here: opening
// it (`CreateGroup(editing)`, from the main menu's new-group entry and the group menu's edit entry),
// saving the open group (`UpdateCurrentGroup`, then `UpdateGroupOK` re-setting its list item in
// place) and telling the editor when the group list adds an item.
//
// Use on the main thread only; it must be destroyed before Manager and the screen.

#include "editor/ContactManager.h"
#include "editor/DatePickerManager.h"
#include "editor/NewGroupController.h"

#include "platform/clock/Lifetime.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class FirebaseController;
class MainScreen;
class Manager;
namespace Controllers {
class MessageController;
}
namespace quorrel::clock {
class Clock;
}

namespace quorrel::editor {

class GroupEditor {
public:
    struct Companions {
        MainScreen& screen;
        Manager& manager;
        FirebaseController& backend;
        quorrel::clock::Clock& clock;
        Controllers::MessageController& messageController;
    };
    GroupEditor(Companions companions, std::vector<Beans::PhoneContact> contacts, std::string appLink);
    GroupEditor(const GroupEditor&) = delete;
    GroupEditor& operator=(const GroupEditor&) = delete;

    void CreateGroup(bool editing);
    // Opens the editor for the next edition of `previous` (a published or archived exchange).
    void RepeatExchange(const Group& previous);
    void UpdateCurrentGroup(const QString& groupName, const QString& drawDate, const QString& giftDate,
                            const QString& presupuesto);
    void UpdateGroupOK(const Group& stored, const NewGroupController::Ticket& opening);

    [[nodiscard]] NewGroupController& controller() { return _newGroupController; }
    [[nodiscard]] DatePickerManager& datePicker() { return _datePickerManager; }

private:
    MainScreen& _screen;
    Manager& _manager;
    FirebaseController& _backend;
    Controllers::MessageController& _messageController;
    DatePickerManager _datePickerManager;
    ContactManager _contactManager;
    NewGroupController _newGroupController;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::editor
