// The display-name entry a new account must pass, and the profile panel.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "records/PhoneNumber.h"
#include "screens/MainScreen.h"

using quorrel::ui::wording;

// Reached from OnSignedIn when the account has no name. The back button is hidden, so the panel
// offers no way round the entry.
void Manager::ShowDisplayNameEntry()
{
    // AddDisplayName hands this flag to FinishDisplayName, which then goes on to the groups, as
    // after a complete sign-in.
    _displayNameRequired = true;
    _screen.profile->PanelDisplayName->setVisible(true);
    _screen.profile->PanelInfoDisplayName->setVisible(false);
    _screen.profile->PanelChangeDisplayName->setVisible(true);
    _screen.profile->BtBackDisplayName->setVisible(false);
}

void Manager::ShowProfile()
{
    // Clears what an earlier required entry may have left, so a name changed from the profile ends
    // in ActiveUI instead of ShowGroups.
    _displayNameRequired = false;
    _screen.home->PanelMenu->setVisible(false);
    _screen.home->PanelGroups->setVisible(false);
    _screen.profile->PanelDisplayName->setVisible(true);
    _screen.profile->PanelInfoDisplayName->setVisible(true);
    _screen.profile->PanelChangeDisplayName->setVisible(false);
    _screen.profile->TextEmail->setText(QString::fromStdString(_backend.userApp.Email));
    _screen.profile->TextDisplayName->setText(QString::fromStdString(_backend.userApp.DisplayName));
    _screen.profile->BtBackDisplayName->setVisible(true);
    _screen.profile->InputFieldPhoneNumber->setText(QString::fromStdString(_backend.userApp.PhoneNumber.value_or("")));
    // Bound afresh at each opening, so one tap saves once.
    _screen.profile->BtSavePhoneNumber->removeAllListeners();
    _screen.profile->BtSavePhoneNumber->addListener(_lifetime, [this] { SavePhoneNumber(); });
}

// Validates first, then stores, and touches the field again only once the backend has answered. A
// refused or failed save leaves the typed text in place to be corrected.
void Manager::SavePhoneNumber()
{
    using MessageType = Controllers::MessageController::MessageType;
    // Trimming makes a field of blanks count as empty, so it also removes the number.
    const QString typed = _screen.profile->InputFieldPhoneNumber->text().trimmed();
    // An empty field takes the number away: the person is no longer found by it.
    std::optional<std::string> number;
    if (!typed.isEmpty()) {
        number = quorrel::records::NormalisePhoneNumber(typed.toStdString());
        // Inside this block an empty `number` can only mean refused input. The deliberate removal
        // skips the block and reaches the backend as nullopt.
        if (!number) {
            _messageController.PublishMessage(
                wording("Manager", "El teléfono debe ir en formato internacional, por ejemplo +34 612 345 678"),
                MessageType::Error);
            return;
        }
    }
    // Disabled only after validation, since the early return above would otherwise leave the
    // button dead. Both outcomes of the callback enable it again.
    _screen.profile->BtSavePhoneNumber->setInteractable(false);
    // `number` is captured by value because this function has returned by the time a later answer
    // arrives.
    _backend.UpdatePhoneNumber(number, [this, guard = _lifetime.guard(), number](bool stored) {
        if (!guard.alive())
            return;
        _screen.profile->BtSavePhoneNumber->setInteractable(true);
        if (!stored) {
            _messageController.PublishMessage(
                wording("Manager", "No se ha podido guardar el teléfono. Inténtalo de nuevo"), MessageType::Error);
            return;
        }
        // Shows the normalised form that was stored, which may differ from what was typed.
        _screen.profile->InputFieldPhoneNumber->setText(QString::fromStdString(number.value_or("")));
        _messageController.PublishMessage(number ? wording("Manager", "Teléfono guardado")
                                                 : wording("Manager", "Teléfono borrado"),
                                          MessageType::Successfully);
    });
}

// Checks the name, sends it, and leaves the change of screen to FinishDisplayName.
void Manager::AddDisplayName()
{
    // A name of blanks would show as no name at all in the groups and chats; any other name is
    // stored as typed, blanks around it included.
    const QString name = _screen.profile->InputFieldDisplayName->text();
    if (name.trimmed().isEmpty()) {
        _messageController.PublishMessage(wording("Manager", "El NOMBRE NO PUEDE SER VACÍO"),
                                          Controllers::MessageController::MessageType::Error);
        return;
    }
    _backend.UpdateDisplayName(name.toStdString());
    // The flag is read now, so a screen opened during the wait can't alter where this attempt
    // leads. Raising the counter outdates the attempts before it.
    quorrel::clock::startDetached(FinishDisplayName(_displayNameRequired, ++_displayNameAttempt),
                                  QStringLiteral("FinishDisplayName"),
                                  NoticeOnFailure(wording("Manager", "No se ha podido guardar tu nombre")));
}

QCoro::Task<> Manager::FinishDisplayName(bool nameWasMissing, std::uint64_t attempt)
{
    // The update is not waited for; a failed one is logged by the backend.
    co_await _clock.seconds(1, _lifetime);
    // Two clicks within the second start, say, attempts 1 and 2. Attempt 1 wakes, finds the
    // counter at 2 and stops; attempt 2 changes the screen once. SignOut raises the counter too,
    // so a pending attempt can't open the groups after it.
    if (attempt != _displayNameAttempt)
        co_return; // a second click leads on by itself
    if (nameWasMissing) {
        _displayNameRequired = false;
        ShowGroups();
    } else {
        ActiveUI();
    }
}

// Nothing is deleted until ConfirmAction runs with true. The guard is checked there and again in
// each backend callback, because the manager may go away during either wait.
void Manager::DeleteAccount()
{
    _confirmationController.ShowConfirmation(
        wording("Manager",
                "¿Eliminar tu cuenta? Saldrás de todos tus grupos y se borrarán tu perfil y tu cuenta. "
                "No se puede deshacer."),
        true);
    _confirmationController.ConfirmAction = [this, guard = _lifetime.guard()](bool confirmed) {
        if (!guard.alive() || !confirmed)
            return;
        using MessageType = Controllers::MessageController::MessageType;
        auto* button = _screen.profile->BtDeleteAccount;
        button->setInteractable(false);
        _backend.DeleteAccount(
            [this, guard, button] {
                if (!guard.alive())
                    return;
                // The same button serves the next account, so it must be usable again before this
                // one is signed out.
                button->setInteractable(true);
                // SignOut resets the screens and the stored credentials first; the notice then
                // follows on the sign-in panel.
                SignOut();
                _messageController.PublishMessage(wording("Manager", "Tu cuenta se ha eliminado"),
                                                  MessageType::Successfully);
            },
            [this, guard, button](const std::string& text) {
                if (!guard.alive())
                    return;
                // A failed deletion keeps the person signed in on the profile, free to try again.
                button->setInteractable(true);
                _messageController.PublishMessage(QString::fromStdString(text), MessageType::Error);
            });
    };
}
