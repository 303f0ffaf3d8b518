// The forgotten-password panel and the unverified-address note of the sign-in panel.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

using MessageType = Controllers::MessageController::MessageType;
using quorrel::ui::wording;

void Manager::ShowPasswordReset()
{
    // Makes the ticket of a request from an earlier opening stale, so its late answer cannot close
    // this panel or show a notice over it.
    _passwordResetRun.endAll();
    auto& panel = *_screen.passwordReset;
    panel.IFEmailPasswordReset->setText(_screen.login->EmailText->text().trimmed());
    // A stale answer returns before it enables the button again, so each opening has to do it;
    // otherwise a panel closed in mid-request would reopen with a dead button.
    panel.BtSendPasswordReset->setInteractable(true);
    panel.PanelPasswordReset->setVisible(true);
}

void Manager::HidePasswordReset()
{
    _passwordResetRun.endAll();
    _screen.passwordReset->PanelPasswordReset->setVisible(false);
}

void Manager::SendPasswordReset()
{
    auto& panel = *_screen.passwordReset;
    const QString email = panel.IFEmailPasswordReset->text().trimmed();
    // One request at a time: a second tap would only send a second mail.
    panel.BtSendPasswordReset->setInteractable(false);
    // The ticket is taken before the call, so the callback can tell whether the panel was closed
    // or reopened since this tap.
    const auto run = _passwordResetRun.next();
    _backend.SendPasswordResetEmail(email.toStdString(), [this, run, email](std::optional<std::string> error) {
        if (!run.current())
            return; // the panel was closed meanwhile
        _screen.passwordReset->BtSendPasswordReset->setInteractable(true);
        if (error) {
            // The panel stays open with the address, to mend it and send again.
            _messageController.PublishMessage(QString::fromStdString(*error), MessageType::Error);
            return;
        }
        // This also ends the run behind this very callback, which is harmless here because the
        // ticket was checked above.
        HidePasswordReset();
        // Uses the address captured at the tap, so text edited in the field while the request ran
        // does not reach the sign-in panel or the notice.
        _screen.login->EmailText->setText(email);
        _messageController.PublishMessage(wording("Manager",
                                                  "Si %1 tiene una cuenta, te hemos enviado un correo con "
                                                  "un enlace para elegir una contraseña nueva")
                                              .arg(email),
                                          MessageType::Successfully);
    });
}

void Manager::ResendVerification()
{
    _screen.login->BtResendVerification->setInteractable(false);
    const auto run = _resendRun.next();
    // Read before the request starts, so the success notice names the user of this tap; without a
    // user the address is empty.
    const QString email = _backend.user ? _backend.user->email : QString();
    _backend.ResendEmailVerification(_backendLoginAttempt, [this, run, email](std::optional<std::string> error) {
        if (!run.current())
            return; // another sign-in replaced the note
        _screen.login->BtResendVerification->setInteractable(true);
        if (error) {
            _messageController.PublishMessage(QString::fromStdString(*error), MessageType::Error);
            return;
        }
        _messageController.PublishMessage(
            wording("Manager", "Te hemos enviado otro correo de verificación a %1").arg(email),
            MessageType::Successfully);
    });
}

void Manager::ShowUnverifiedNotice(bool shown)
{
    // Only hiding ends the run: showing the note again leaves a pending answer current.
    if (!shown)
        _resendRun.endAll();
    _screen.login->TextUnverified->setVisible(shown);
    _screen.login->BtResendVerification->setVisible(shown);
    // Enabled on hiding too, since an answer dropped as stale never does it.
    _screen.login->BtResendVerification->setInteractable(true);
}
