/*
 * Runs the wizard that creates, repeats or edits a group: step 1 holds the texts and dates, step 2
 * the contacts to add. A creation passes from the checks to SendCreation and the backend; its
 * success is only noted, and the wizard closes when UpdateUI hears that a group has reached the
 * list. An edit leaves through the host and ends in CloseUI or UpdateRefused. Two kinds of ticket,
 * one for each opening and one for each contact reading, tell a current answer from a late one.
 * _busy and _contactsLoading together decide which buttons can be pressed.
 */
#include "editor/NewGroupController.h"

#include "ContactUI.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clipboard/ClipboardExtension.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"

#include <QDate>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>

using quorrel::ui::wording;

namespace quorrel::editor {

using Controllers::MessageController;
using MessageType = MessageController::MessageType;

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// An exact "dd/MM/yyyy" that names a real calendar day; otherwise the reason.
std::optional<std::string> dateProblem(const QString& text)
{
    // Anchored on the whole text: "$" alone would also match before a final line break.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2})/([0-9]{2})/([0-9]{4})")));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return "\"" + text.toStdString() + "\" is not of the form dd/MM/yyyy";
    // The captures are day, month, year, while QDate takes year, month, day, hence the reversed
    // order. "31/02/2030" passes the pattern but gives an invalid date here.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return "\"" + text.toStdString() + "\" is not a day of the calendar";
    return std::nullopt;
}

} // namespace

NewGroupController::NewGroupController(Companions companions, Host host, std::string appLink)
    : _view(companions.view), _datePickerManager(companions.datePickerManager),
      _contactManager(companions.contactManager), _backend(companions.backend),
      _messageController(companions.messageController), _clock(companions.clock), _host(std::move(host)),
      _appLink(std::move(appLink)),
      _drawDateInput(*companions.view.IFDrawDate, *companions.datePickerView.PanelDatePicker),
      _giftDateInput(*companions.view.IFGiftDate, *companions.datePickerView.PanelDatePicker)
{
    // Both InputDate members open the same panel, so these listeners are what records which of the
    // two fields the chosen date belongs to.
    _view.IFDrawDate->addSelectListener(_lifetime, [this](const QString& text) { OpenDatePickerPanel1(text); });
    _view.IFGiftDate->addSelectListener(_lifetime, [this](const QString& text) { OpenDatePickerPanel2(text); });
    _view.BtGoToStep2->addListener(_lifetime, [this] { GoToStep2(); });
    _view.BtNextStep2->addListener(_lifetime, [this] { FinishNewGroupWithContacts(); });
    _view.BtShareAppLink->addListener(_lifetime, [this] { ShareAppLink(); });
    // Rows are made while step 2 shows, after the theme applied: they take the step's text colour.
    _view.GridContacts->setTemplate(QString::fromLatin1(kContactTemplate), [this] {
        auto* row = new ContactUI();
        row->NameText->setColor(_view.TextContactsTitle->color());
        row->PhoneNumberText->setColor(_view.TextContactsTitle->color());
        return row;
    });
}

// Prepares the fields, listeners and panels for one opening. The new ticket comes first: it makes
// those of earlier openings stale, so a save or creation still under way can no longer close this
// editor or release its buttons.
void NewGroupController::ActiveUI(bool editing)
{
    _opening = _openings.next();
    StopContacts();
    _editing = editing;
    _repeating.reset();
    // This one button creates or saves depending on the mode, so the listener of the last opening
    // must go before the new one is added; otherwise a click would do both.
    _view.BtNextStep1->removeAllListeners();
    if (editing) {
        _view.HeaderLabel->setText(wording("NewGroupController", "Editar grupo"));
        // With no open group the four fields are left empty, and CheckInputData then stops a save
        // with kEmptyField.
        const std::optional<Group> group = _host.GetCurrentGroup ? _host.GetCurrentGroup() : std::nullopt;
        _view.TextNewGroupName->setText(group ? qstr(group->GroupName) : QString());
        _view.IFDrawDate->setText(group ? qstr(group->DrawDate) : QString());
        _view.IFGiftDate->setText(group ? qstr(group->GiftDate) : QString());
        _view.IFPresupuesto->setText(group ? qstr(group->Presupuesto) : QString());
        _view.BtNextStep1->addListener(_lifetime, [this] { UpdateGroup(); });
    } else {
        _view.TextNewGroupName->setText({});
        _view.IFDrawDate->setText({});
        _view.IFGiftDate->setText({});
        _view.IFPresupuesto->setText({});
        _view.HeaderLabel->setText(wording("NewGroupController", "Crear grupo"));
        _view.BtNextStep1->addListener(_lifetime, [this] { FinishNewEmptyGroup(); });
    }
    // Contacts are offered only when a group is made.
    _view.BtGoToStep2->setVisible(!editing);
    // Comes after _editing is set, because SetBusy chooses the button's text by it. It also clears
    // a busy state left by an opening that was closed while its request was running.
    SetBusy(false);
    _view.PanelNewGroup->setVisible(true);
    _view.PanelStep1->setVisible(true);
    _view.PanelStep2->setVisible(false);
    _view.BtBack->removeAllListeners();
    _view.BtBack->addListener(_lifetime, [this, editing] { BackToMainMenu(editing); });
    // A creation noted under an earlier opening is forgotten, so that its group arriving now does
    // not close this editor.
    _justCreated = false;
}

void NewGroupController::ActiveUIRepeating(const Group& previous)
{
    // ActiveUI must run first, since it resets _repeating, blanks the fields and sets its own
    // header. The dates stay blank on purpose of the flow: the user has to choose new ones before
    // the checks pass.
    ActiveUI(false);
    _repeating = previous;
    _view.HeaderLabel->setText(wording("NewGroupController", "Repetir el intercambio"));
    _view.TextNewGroupName->setText(qstr(previous.GroupName));
    _view.IFPresupuesto->setText(qstr(previous.Presupuesto));
}

// Returns the first problem found, in the order empty field, bad date, gift before draw. Equal
// dates pass: a draw on 10/12/2030 accepts gifts on 10/12/2030 but gives kGiftBeforeDraw for
// 09/12/2030. It shows no error itself, which is left to ShowInputError, but it does publish the
// notice about a past draw date.
std::int32_t NewGroupController::CheckInputData()
{
    // Blanks count as filled: only the empty text is missing.
    for (const quorrel::ui::InputField* field :
         {_view.TextNewGroupName, _view.IFDrawDate, _view.IFGiftDate, _view.IFPresupuesto})
        if (field->text().isEmpty())
            return kEmptyField;
    for (const quorrel::ui::InputField* field : {_view.IFDrawDate, _view.IFGiftDate}) {
        if (const auto problem = dateProblem(field->text())) {
            quorrel::log::error("CheckInputData:" + *problem);
            return kInvalidDate;
        }
    }
    // Both texts have passed dateProblem by now, so the parsing gives valid dates and the
    // comparisons below are meaningful.
    const auto dayOf = [](const quorrel::ui::InputField* field) {
        return QDate::fromString(field->text(), QStringLiteral("dd/MM/yyyy"));
    };
    const QDate drawDate = dayOf(_view.IFDrawDate);
    if (dayOf(_view.IFGiftDate) < drawDate)
        return kGiftBeforeDraw;
    // A past draw date may be meant (a draw held late): it is pointed out, not refused.
    if (drawDate < _clock.currentDateTime().date())
        _messageController.PublishMessage(wording("NewGroupController", "Ojo: la fecha del sorteo ya ha pasado"),
                                          MessageType::Standard);
    return kValid;
}

// Turns a result of CheckInputData into its message; kValid matches no branch and publishes
// nothing.
void NewGroupController::ShowInputError(std::int32_t result)
{
    if (result == kEmptyField)
        _messageController.PublishMessage(wording("NewGroupController", "Tienes que rellenar todos los campos"),
                                          MessageType::Error);
    else if (result == kInvalidDate)
        _messageController.PublishMessage(wording("NewGroupController", "El formato de fecha debe ser dd/mm/yyyy"),
                                          MessageType::Error);
    else if (result == kGiftBeforeDraw)
        _messageController.PublishMessage(
            wording("NewGroupController", "La entrega de regalos no puede ser antes del sorteo"), MessageType::Error);
}

void NewGroupController::OpenDatePickerPanel1(const QString&)
{
    _datePickerManager.Show();
    // The picker has a single SubmitDate, so each opening replaces the handler of the one before.
    // The handler reads _currentIFSelected only when a date is confirmed, by which time the line
    // below has set it.
    _datePickerManager.SubmitDate = [this, guard = _lifetime.guard()](const QString& date) {
        if (guard.alive())
            SetDate(date);
    };
    _currentIFSelected = 1;
}

void NewGroupController::OpenDatePickerPanel2(const QString&)
{
    _datePickerManager.Show();
    _datePickerManager.SubmitDate = [this, guard = _lifetime.guard()](const QString& date) {
        if (guard.alive())
            SetDate(date);
    };
    _currentIFSelected = 2;
}

// Writes to the field opened last: 1 is the draw date, 2 the gift date. With any other value the
// date is dropped.
void NewGroupController::SetDate(const QString& date)
{
    if (_currentIFSelected == 2)
        _view.IFGiftDate->setText(date);
    else if (_currentIFSelected == 1)
        _view.IFDrawDate->setText(date);
}

// Ending the tickets is what detaches requests still running; they are not cancelled, but their
// answers no longer change the wizard. The fields keep their texts until the next ActiveUI sets
// them.
void NewGroupController::Close()
{
    _openings.endAll();
    StopContacts();
    _view.PanelNewGroup->setVisible(false);
}

void NewGroupController::BackToMainMenu(bool editing)
{
    Close();
    if (!editing && _host.ActiveUI)
        _host.ActiveUI();
}

std::string NewGroupController::SignedInUserId() const { return _backend.userApp.Id; }

// Reads the fields as they are at the call, so the caller must have checked them and filled
// _usersSelected, creator included, beforehand.
Group NewGroupController::BuildGroup() const
{
    return Group(_view.TextNewGroupName->text().toStdString(), _usersSelected, _view.IFDrawDate->text().toStdString(),
                 _view.IFGiftDate->text().toStdString(), _view.IFPresupuesto->text().toStdString(), SignedInUserId());
}

void NewGroupController::FinishNewEmptyGroup()
{
    if (_busy)
        return; // one creation at a time
    const std::int32_t result = CheckInputData();
    if (result != kValid) {
        ShowInputError(result);
        return;
    }
    quorrel::log::debug("Creando nuevo grupo de 1 solo usuario...");
    // Replaces the whole list, so contacts ticked in step 2 before going back to step 1 are not
    // added: this path makes a group with the creator alone.
    _usersSelected = {SignedInUserId()};
    SendCreation();
}

void NewGroupController::SendCreation()
{
    // Set before the backend is called, so a second click cannot send the same creation again
    // while the first is under way.
    SetBusy(true);
    // The outcomes may come from another thread: both are taken to the main loop first.
    auto* mainLoop = _mainLoop.get();
    auto guard = _lifetime.guard();
    // Each callback captures the ticket of this opening now, not when the answer arrives. The
    // guard is tested inside the call queued on the main loop, so the test and the use of the
    // object happen on the same thread. The last argument is the id of the repeated exchange, or
    // empty for a group that repeats none.
    _backend.CreateGroup(
        BuildGroup(),
        [mainLoop, guard, this, opening = _opening](const std::string& idGroup) {
            QMetaObject::invokeMethod(mainLoop, [guard, this, idGroup, opening] {
                if (guard.alive())
                    GroupCreatedOK(idGroup, opening);
            });
        },
        [mainLoop, guard, this, opening = _opening](const FirebaseController::BackendError& error) {
            QMetaObject::invokeMethod(mainLoop, [guard, this, message = error.message, opening] {
                if (guard.alive())
                    CreationRefused(message, opening);
            });
        },
        _repeating ? _repeating->IdGroup : std::string());
}

// Only records the new id. The wizard stays open and busy until UpdateUI runs for an arriving
// group, which does nothing while _justCreated is false.
void NewGroupController::GroupCreatedOK(const std::string& idGroup, const Ticket& opening)
{
    // The group is stored and reaches the list all the same; an editor opened since keeps its texts.
    if (!opening.current()) {
        quorrel::log::debug("Group " + idGroup + " created after its editor closed");
        return;
    }
    _currentGroupCreated = idGroup;
    _justCreated = true;
    quorrel::log::debug("GROUP CREATED OK:" + idGroup);
}

// The user hears of the refusal even after leaving the editor, but the buttons are released only
// for the opening that sent the request; a later one may be busy with its own.
void NewGroupController::CreationRefused(const std::string& message, const Ticket& opening)
{
    quorrel::log::error(message);
    if (opening.current())
        SetBusy(false);
    _messageController.PublishMessage(
        wording("NewGroupController", "No se ha podido crear el grupo. Inténtalo de nuevo"), MessageType::Error);
}

// Called for every group that arrives, so the flag filters out those that do not follow a creation
// made here.
void NewGroupController::UpdateUI()
{
    if (!_justCreated)
        return;
    if (_host.ActiveUI)
        _host.ActiveUI();
    if (_host.ShareLink)
        _host.ShareLink(_currentGroupCreated);
    Close();
    // Done with this creation: a later group item (a group joined by code) must not close the
    // editor again nor share this code once more.
    _justCreated = false;
    SetBusy(false);
}

void NewGroupController::UpdateGroup()
{
    if (_busy)
        return; // one update at a time
    const std::int32_t result = CheckInputData();
    if (result != kValid) {
        ShowInputError(result);
        return;
    }
    // Stays set after this method returns; CloseUI or UpdateRefused clears it when the answer
    // comes back with a current ticket.
    SetBusy(true);
    if (_host.UpdateCurrentGroup)
        _host.UpdateCurrentGroup(_view.TextNewGroupName->text(), _view.IFDrawDate->text(), _view.IFGiftDate->text(),
                                 _view.IFPresupuesto->text());
}

void NewGroupController::CloseUI(const Ticket& opening)
{
    // A stale ticket means the user has already left or reopened the wizard, so closing now would
    // shut an editor that did not ask for it.
    if (!opening.current()) {
        quorrel::log::debug("Group saved after its editor closed");
        return;
    }
    if (_host.ActiveUI)
        _host.ActiveUI();
    Close();
    SetBusy(false);
}

// Also the way back when no group was open to save, so the buttons do not stay locked in that
// case.
void NewGroupController::UpdateRefused(const std::string& reason, const Ticket& opening)
{
    quorrel::log::error("UpdateGroup refused: " + reason);
    if (opening.current())
        SetBusy(false);
    _messageController.PublishMessage(
        wording("NewGroupController", "No se ha podido guardar el grupo. Inténtalo de nuevo"), MessageType::Error);
}

// Sets the lock, the progress mark and the labels together. During a creation from step 2, for
// example, all three buttons are locked, only BtNextStep2 shows progress because its panel is the
// visible one, and both labels read as working.
void NewGroupController::SetBusy(bool busy)
{
    _busy = busy;
    for (quorrel::ui::Button* button : {_view.BtNextStep1, _view.BtGoToStep2})
        button->setInteractable(!busy);
    // Step 2's button has a second condition: the end of a request must not enable it while
    // contacts are still being read.
    _view.BtNextStep2->setInteractable(!_busy && !_contactsLoading);
    // The button that started it shows the progress; the others only wait.
    _view.BtNextStep1->setBusy(busy && _view.PanelStep1->visible());
    _view.BtNextStep2->setBusy(busy && _view.PanelStep2->visible());
    const auto idle =
        _editing ? wording("NewGroupController", "Guardar cambios") : wording("NewGroupController", "Crear grupo");
    const auto working =
        _editing ? wording("NewGroupController", "Guardando…") : wording("NewGroupController", "Creando grupo…");
    _view.BtNextStep1->label()->setText(busy ? working : idle);
    _view.BtNextStep2->label()->setText(busy ? wording("NewGroupController", "Creando grupo…")
                                             : wording("NewGroupController", "Crear grupo"));
}

void NewGroupController::GoToStep2()
{
    // The checks run here because FinishNewGroupWithContacts does not repeat them; step 1's fields
    // are hidden from this point until the user goes back.
    const std::int32_t result = CheckInputData();
    if (result != kValid) {
        ShowInputError(result);
        return;
    }
    _view.PanelStep1->setVisible(false);
    _view.PanelStep2->setVisible(true);
    quorrel::clock::startDetached(ShowUsersList(), QStringLiteral("ShowUsersList"), [this, guard = _lifetime.guard()] {
        if (guard.alive())
            ContactsNotRead();
    });
    // In step 2 the back button returns to step 1 instead of closing the wizard, so its listener
    // is swapped, and BackToStep1 swaps it again.
    _view.BtBack->removeAllListeners();
    _view.BtBack->addListener(_lifetime, [this] { BackToStep1(); });
}

void NewGroupController::SetContactsLoading(bool loading)
{
    _contactsLoading = loading;
    // The same condition as in SetBusy, so it does not matter whether the request or the reading
    // ends first.
    _view.BtNextStep2->setInteractable(!_busy && !_contactsLoading);
}

// Makes the ticket of the running read stale, which stops both ShowUsersList and its time limit at
// their next check, and releases step 2's button. Harmless when nothing is being read.
void NewGroupController::StopContacts()
{
    _usersListRun.endAll();
    SetContactsLoading(false);
}

// Reads the contacts and fills the list, racing against GiveUpOnContacts with a shared ticket. If
// the contacts come first, ending the ticket silences the time limit; if the limit comes first,
// StopContacts ends it and this coroutine leaves without adding rows.
QCoro::Task<> NewGroupController::ShowUsersList()
{
    const auto run = _usersListRun.next();
    auto guard = _lifetime.guard();
    _view.GridContacts->clear();
    // The rows start unticked, so the picked ids start empty too: what shows is what gets added.
    _usersSelected.clear();
    SetContactsLoading(true);
    _view.TextContactsInfo->setText(wording("NewGroupController", "Buscando tus contactos…"));
    _view.TextContactsInfo->setVisible(true);
    quorrel::clock::startDetached(GiveUpOnContacts(run), QStringLiteral("GiveUpOnContacts"),
                                  [this, guard = _lifetime.guard(), run] {
                                      if (guard.alive() && run.current())
                                          ContactsNotRead();
                                  });
    const auto found = co_await _contactManager.GetContacts(run);
    // The controller may have been destroyed during the wait, so the guard is checked before any
    // member is used again.
    quorrel::clock::checkAlive(guard);
    if (!found || !run.current())
        co_return; // the step was left, read again or given up on
    const std::vector<Beans::AppContact>& contacts = *found;
    // Read: the time bound ends here.
    _usersListRun.endAll();
    SetContactsLoading(false);
    quorrel::log::debug("Número de contactos obtenidos:" + std::to_string(contacts.size()));
    for (const Beans::AppContact& contact : contacts) {
        auto* row = qobject_cast<ContactUI*>(_view.GridContacts->instantiate(QString::fromLatin1(kContactTemplate)));
        // SetData comes before ManageContact below, so the row already has its callbacks when a
        // member of the last edition is ticked and the id can reach _usersSelected.
        row->SetData(
            contact,
            [this, guard](const std::string& idUser) {
                if (guard.alive())
                    AddContactSelected(idUser);
            },
            [this, guard](const std::string& idUser) {
                if (guard.alive())
                    RemoveContactSelected(idUser);
            });
        // The next edition starts with last edition's people ticked.
        if (_repeating && std::count(_repeating->Members.begin(), _repeating->Members.end(), contact.IdUser))
            row->ManageContact();
    }
    _view.TextContactsInfo->setText(
        contacts.empty()
            ? wording("NewGroupController",
                      "Ninguno de tus contactos usa Quorrel todavía. Invítalos con el enlace de la aplicación.")
            : quorrel::ui::Wording::plain({}));
    _view.TextContactsInfo->setVisible(contacts.empty());
}

// The ticket is taken by value, so the coroutine keeps its own copy across the wait even after the
// caller's has gone.
QCoro::Task<> NewGroupController::GiveUpOnContacts(Ticket run)
{
    co_await _clock.seconds(kContactsWaitSeconds, _lifetime);
    // Stale means the contacts arrived, the step was left or a new read began; the message about
    // unread contacts would then be wrong.
    if (!run.current())
        co_return;
    quorrel::log::warning("Contacts not read within " + std::to_string(static_cast<int>(kContactsWaitSeconds))
                          + " s: lookups stopped");
    ContactsNotRead();
}

// Besides showing the message it ends the loading state, so step 2's button works again and a
// group can still be made without contacts.
void NewGroupController::ContactsNotRead()
{
    StopContacts();
    _view.TextContactsInfo->setText(
        wording("NewGroupController", "No se han podido leer tus contactos. Inténtalo más tarde."));
    _view.TextContactsInfo->setVisible(true);
}

void NewGroupController::AddContactSelected(const std::string& idUser) { _usersSelected.push_back(idUser); }

// Removes one occurrence; an id that is not in the list changes nothing.
void NewGroupController::RemoveContactSelected(const std::string& idUser)
{
    const auto found = std::find(_usersSelected.begin(), _usersSelected.end(), idUser);
    if (found != _usersSelected.end())
        _usersSelected.erase(found);
}

// The back button gets the creation behaviour, false, because step 2 is offered only when a group
// is made. The picked ids are left alone here; the next visit to step 2 clears them together with
// the rows.
void NewGroupController::BackToStep1()
{
    StopContacts();
    _view.BtBack->removeAllListeners();
    _view.BtBack->addListener(_lifetime, [this] { BackToMainMenu(false); });
    _view.PanelStep1->setVisible(true);
    _view.PanelStep2->setVisible(false);
}

void NewGroupController::FinishNewGroupWithContacts()
{
    if (_busy || _contactsLoading)
        return; // one creation at a time, and only from the rows as shown
    quorrel::log::debug("Creando nuevo grupo...");
    const std::string creator = SignedInUserId();
    // A creation tried again after a refusal must not list the creator twice.
    std::erase(_usersSelected, creator);
    quorrel::log::debug("Número de usuarios para añadir al grupo:" + std::to_string(_usersSelected.size()));
    for (const std::string& id : _usersSelected)
        quorrel::log::debug("Selected:" + id);
    // The creator goes in last, after the count and the ids were logged, so those show only the
    // contacts. On a second try {A, B, creator} becomes {A, B} by the erase above and {A, B,
    // creator} again here.
    _usersSelected.push_back(creator);
    SendCreation();
}

void NewGroupController::ShareAppLink()
{
    // Without a link the clipboard is left untouched, and the user gets an error instead of a
    // false confirmation.
    if (_appLink.empty()) {
        _messageController.PublishMessage(
            wording("NewGroupController", "El enlace de la aplicación no está disponible"), MessageType::Error);
        return;
    }
    Utils::ClipboardExtension::CopyToClipboard(qstr(_appLink));
    _messageController.PublishMessage(
        wording("NewGroupController", "Enlace de la aplicación copiado en el portapapeles"), MessageType::Standard);
}

} // namespace quorrel::editor
