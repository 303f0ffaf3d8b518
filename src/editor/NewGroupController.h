#pragma once
// NewGroupController: the group editor. It creates a new group (step 1's Next: the creator alone;
// step 2: with the contacts the creator ticked) or saves the name, dates and budget of the group
// open on the group screen. The dates are picked on the date picker or typed.
//
// In create mode the editor stays open until the new group reaches the group list (UpdateUI), then
// the home view shows and the group's code is copied for sharing. In edit mode it closes when the
// main screen controller reports the group stored (CloseUI). While a creation or an update is on
// its way, Next is disabled and says so; a refusal enables it again with an Error notice.
//
// Each opening of the editor takes a ticket: an outcome that arrives after the editor was closed or
// opened again (a save, a creation) changes what is stored and listed, never the editor open now.
// Step 2's contacts are read anew on each entry; while they load the finish button waits, and after
// kContactsWaitSeconds the step says they could not be read. Leaving the step stops the lookups.
//
// The main screen controller's side comes in as a Host (the home view, sharing a code, the open
// group and saving it). Use on the main thread only; backend outcomes are taken back to it.

#include "editor/ContactManager.h"
#include "editor/DatePickerManager.h"
#include "editor/NewGroupView.h"

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "records/Group.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FirebaseController;
namespace Controllers {
class MessageController;
}
namespace quorrel::clock {
class Clock;
}

namespace quorrel::editor {

class NewGroupController {
public:
    struct Host {
        std::function<void()> ActiveUI;
        std::function<void(const std::string& idGroup)> ShareLink;
        std::function<std::optional<Group>()> GetCurrentGroup;
        std::function<void(const QString& groupName, const QString& drawDate, const QString& giftDate,
                           const QString& presupuesto)>
            UpdateCurrentGroup;
    };
    struct Companions {
        NewGroupView& view;
        DatePickerManager& datePickerManager;
        DatePickerView& datePickerView;
        ContactManager& contactManager;
        FirebaseController& backend;
        Controllers::MessageController& messageController;
        quorrel::clock::Clock& clock;
    };
    using Ticket = quorrel::clock::SupersedeCounter::Ticket;
    // CheckInputData's results.
    static constexpr std::int32_t kValid = 0;
    static constexpr std::int32_t kEmptyField = 1;
    static constexpr std::int32_t kInvalidDate = 2;
    static constexpr std::int32_t kGiftBeforeDraw = 3;
    static constexpr const char* kContactTemplate = "contact";
    // How long step 2 waits for its contacts before it says they could not be read.
    static constexpr double kContactsWaitSeconds = 15.0;

    // `appLink`: the app's download address that BtShareAppLink copies (may be empty).
    NewGroupController(Companions companions, Host host, std::string appLink);
    NewGroupController(const NewGroupController&) = delete;
    NewGroupController& operator=(const NewGroupController&) = delete;

    void ActiveUI(bool editing);
    // Create mode for the next edition of `previous`: its name and budget filled in, new dates to
    // pick, its members ticked among the contacts, and the new group records what it repeats.
    void ActiveUIRepeating(const Group& previous);
    void UpdateGroup();
    void FinishNewEmptyGroup();
    [[nodiscard]] std::int32_t CheckInputData();
    void ShowInputError(std::int32_t result);
    void OpenDatePickerPanel1(const QString& ignored);
    void OpenDatePickerPanel2(const QString& ignored);
    void SetDate(const QString& date);
    void BackToMainMenu(bool editing);
    // The backend confirmed the creation sent from `opening`: while that opening shows, the id
    // and the flag are kept here.
    void GroupCreatedOK(const std::string& idGroup, const Ticket& opening);
    // The group list added an item: closes the editor after a creation and shares the code.
    void UpdateUI();
    // The group edited in `opening` was stored: that opening closes.
    void CloseUI(const Ticket& opening);
    // The group edited in `opening` could not be stored.
    void UpdateRefused(const std::string& reason, const Ticket& opening);
    // The opening of the editor that shows now (stale once it closed).
    [[nodiscard]] const Ticket& opening() const { return _opening; }

    // Step 2.
    void GoToStep2();
    [[nodiscard]] QCoro::Task<> ShowUsersList();
    void AddContactSelected(const std::string& idUser);
    void RemoveContactSelected(const std::string& idUser);
    void BackToStep1();
    void FinishNewGroupWithContacts();
    void ShareAppLink();

    [[nodiscard]] const std::vector<std::string>& usersSelected() const { return _usersSelected; }
    [[nodiscard]] bool justCreated() const { return _justCreated; }
    [[nodiscard]] bool busy() const { return _busy; }

private:
    void SendCreation();
    void CreationRefused(const std::string& message, const Ticket& opening);
    void SetBusy(bool busy);
    void SetContactsLoading(bool loading);
    // Ends step 2's lookups: they stop at their next step.
    void StopContacts();
    // Step 2 says its contacts could not be read; the group can be made without them.
    void ContactsNotRead();
    [[nodiscard]] QCoro::Task<> GiveUpOnContacts(Ticket run);
    // The editor closes: the outcomes still on their way belong to no opening.
    void Close();
    [[nodiscard]] Group BuildGroup() const;
    [[nodiscard]] std::string SignedInUserId() const;

    NewGroupView& _view;
    DatePickerManager& _datePickerManager;
    ContactManager& _contactManager;
    FirebaseController& _backend;
    Controllers::MessageController& _messageController;
    quorrel::clock::Clock& _clock;
    Host _host;
    std::string _appLink;
    InputDate _drawDateInput;
    InputDate _giftDateInput;

    std::vector<std::string> _usersSelected;
    bool _justCreated = false;
    std::string _currentGroupCreated;
    std::int32_t _currentIFSelected = 0;
    bool _editing = false;
    std::optional<Group> _repeating; // the edition a group being created repeats
    bool _busy = false;
    bool _contactsLoading = false;
    quorrel::clock::SupersedeCounter _openings;
    Ticket _opening;
    quorrel::clock::SupersedeCounter _usersListRun; // the contact rows belong to the latest ShowUsersList
    // Backend outcomes come back through this object's thread (the main loop).
    std::unique_ptr<QObject> _mainLoop = std::make_unique<QObject>();
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::editor
