// The mails a person asks for from the sign-in panel: a password reset link, and the verification
// link again.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/auth/AuthClient.h"
#include "platform/clock/Detached.h"

using quorrel::backend::raise;
using quorrel::clock::startDetached;

namespace {
// QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for extraction under "Notices",
// so these constants hold the source text and a changed wording needs its translation entry
// changed too.
const std::string kNotReadyText =
    QT_TRANSLATE_NOOP("Notices", "El servicio no está disponible todavía. Inténtalo más tarde");
const std::string kSignInAgainText =
    QT_TRANSLATE_NOOP("Notices", "Vuelve a iniciar sesión para pedir otro correo de verificación");
const std::string kMailFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido enviar el correo. Inténtalo más tarde");
const std::string kTooManyMailsText =
    QT_TRANSLATE_NOOP("Notices", "Ya te hemos enviado varios correos hace poco. Espera un rato antes de pedir otro");

// The reason a mail was not sent, as the panel says it.
std::string mailRefusalText(const quorrel::platform::auth::AuthError& error)
{
    // Codes are matched exactly, case included. Only these two get a text of their own.
    if (error.code == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return kTooManyMailsText;
    if (error.code == QLatin1String("EMAIL_SEND_FAILED"))
        return kMailFailedText;
    // Any other code falls through to the message the error itself carries, so EMAIL_SEND_FAILED
    // gives kMailFailedText while an unlisted code shows that message unchanged.
    return error.message.toStdString();
}
} // namespace

void FirebaseController::SendPasswordResetEmail(const std::string& email, MailDone done)
{
    // `done` is copied into both the coroutine and the fallback lambda, so each can answer without
    // the other.
    startDetached(SendPasswordResetEmailAsync(email, done), QStringLiteral("SendPasswordResetEmail"),
                  [done] { raise(done, std::optional(kMailFailedText)); });
}

// `email` is taken by value: the coroutine's frame must own it, since the caller's string may be
// gone once the coroutine suspends.
QCoro::Task<> FirebaseController::SendPasswordResetEmailAsync(std::string email, MailDone done)
{
    if (!servicesReady()) {
        RaiseLater([done] { raise(done, std::optional(kNotReadyText)); });
        co_return;
    }
    const auto sent = co_await Guard(auth->sendPasswordResetEmail(QString::fromStdString(email)));
    if (!sent.ok()) {
        quorrel::log::debug("Password reset mail not sent: " + sent.error().code.toStdString());
        raise(done, std::optional(mailRefusalText(sent.error())));
        co_return;
    }
    quorrel::log::debug("Password reset mail asked for");
    // An empty optional tells the caller the request went through; a text is the reason it did
    // not.
    raise(done, std::optional<std::string>());
}

void FirebaseController::ResendEmailVerification(Attempt attempt, MailDone done)
{
    startDetached(ResendEmailVerificationAsync(attempt, done), QStringLiteral("ResendEmailVerification"),
                  [done] { raise(done, std::optional(kMailFailedText)); });
}

QCoro::Task<> FirebaseController::ResendEmailVerificationAsync(Attempt attempt, MailDone done)
{
    // The sign-in client still holds the refused account only while no other attempt came since.
    if (!servicesReady() || Replaced(attempt) || !RefusedAsUnverified(attempt)) {
        // All three conditions share this answer, so services that are not ready also lead to the
        // sign-in text here, unlike in the password reset.
        RaiseLater([done] { raise(done, std::optional(kSignInAgainText)); });
        co_return;
    }
    // The call names no account, so it relies on the check above to tie the client's current one
    // to `attempt`.
    const auto sent = co_await Guard(auth->sendEmailVerification());
    if (!sent.ok()) {
        quorrel::log::debug("Verification mail not sent again: " + sent.error().code.toStdString());
        raise(done, std::optional(mailRefusalText(sent.error())));
        co_return;
    }
    quorrel::log::debug("Email sent successfully.");
    raise(done, std::optional<std::string>());
}
