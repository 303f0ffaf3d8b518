// Sign-in, registration, display-name changes and the signed-in user's record.
#include "backend/FirebaseController.h"

#include "backend/RandomPassword.h"
#include "common/Log.h"
#include "platform/auth/AuthClient.h"
#include "platform/clock/Detached.h"
#include "platform/credentials/CredentialStore.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QMetaObject>
#include <QString>

#include <variant>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::clock::startDetached;
using quorrel::platform::auth::AuthUser;

namespace {
const std::string kVerifyEmailText =
    QT_TRANSLATE_NOOP("Notices", "Por favor, revisa tu bandeja de entrada y verifica tu email");
const std::string kRegisteredText = QT_TRANSLATE_NOOP(
    "Notices", "Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email");
const std::string kNotReadyText =
    QT_TRANSLATE_NOOP("Notices", "El servicio no está disponible todavía. Inténtalo más tarde");
const std::string kUserNotReadText =
    QT_TRANSLATE_NOOP("Notices", "No se han podido leer los datos de tu usuario. Inténtalo más tarde");
const std::string kReplacedText =
    QT_TRANSLATE_NOOP("Notices", "Se ha empezado otro inicio de sesión. Inténtalo de nuevo");
const std::string kSignInFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido iniciar sesión. Inténtalo más tarde");
const std::string kRegisterFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido crear el usuario. Inténtalo más tarde");

std::string str(const QString& text) { return text.toStdString(); }
QString qstr(const std::string& text) { return QString::fromStdString(text); }

// A failed Google account sign-in on the debug element: the message, then where it failed (we
// have no stack trace; the failing step stands in for it), then each underlying error.
QString googleFailureText(const quorrel::platform::google::GoogleSignInResult& result)
{
    QString text = result.message + QStringLiteral(" -STACKTRACE:") + result.step;
    for (const QString& inner : result.innerErrors)
        text += QStringLiteral(" -IE:") + inner;
    return text;
}
void logReplaced(FirebaseController::Attempt attempt)
{
    quorrel::log::debug("Sign-in attempt " + std::to_string(attempt) + " replaced by a newer one");
}
} // namespace

FirebaseController::Attempt FirebaseController::LoginFirebase(const std::string& username, const std::string& password)
{
    const Attempt attempt = ++_signInAttempt;
    startDetached(LoginFirebaseAsync(attempt, username, password), QStringLiteral("LoginFirebase"),
                  [this, attempt] { raise(FirebaseLoginKO, attempt, kSignInFailedText); });
    return attempt;
}

void FirebaseController::RaiseLater(std::function<void()> report)
{
    // An outcome is never raised inside the call that starts its attempt: the caller learns the
    // attempt's number first.
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

QCoro::Task<> FirebaseController::LoginFirebaseAsync(Attempt attempt, std::string username, std::string password)
{
    quorrel::log::debug("LoginFirebase:" + username);
    if (!servicesReady()) {
        RaiseLater([this, attempt] { raise(FirebaseLoginKO, attempt, kNotReadyText); });
        co_return;
    }
    const auto result = co_await Guard(auth->signInWithPassword(qstr(username), qstr(password)));
    if (Replaced(attempt)) {
        ReportReplaced(attempt, FirebaseLoginKO);
        co_return;
    }
    if (!result.ok()) {
        const auto& error = result.error();
        quorrel::log::debug("SignInWithEmailAndPasswordAsync encountered an error: " + str(error.code) + ": "
                            + str(error.message));
        raise(FirebaseLoginKO, attempt, str(error.message));
        co_return;
    }
    if (!result.value().emailVerified) {
        user = result.value();
        _unverifiedAttempt = attempt;
        raise(FirebaseLoginKO, attempt, kVerifyEmailText);
        co_await SendEmailVerification(attempt);
        co_return;
    }
    const AuthUser account = result.value();
    // The caller learns of the sign-in once the user record is there, so no operation can run on
    // the previous user's record; without it the sign-in has failed and the next one tries again.
    const auto record = co_await InitializeUserApp(str(account.uid), str(account.displayName), str(account.email));
    if (Replaced(attempt)) {
        ReportReplaced(attempt, FirebaseLoginKO);
        co_return;
    }
    if (!record) {
        raise(FirebaseLoginKO, attempt, kUserNotReadText);
        co_return;
    }
    user = account;
    userApp = *record;
    quorrel::log::debug("User signed in successfully: " + str(user->displayName) + " (" + str(user->uid) + ")");
    raise(FirebaseLoginOK, attempt);
}

QCoro::Task<> FirebaseController::SendEmailVerification(Attempt attempt)
{
    const auto sent = co_await Guard(auth->sendEmailVerification());
    // A mail went out recently: the refusal is no failure of this sign-in.
    if (!sent.ok() && sent.error().code == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER")) {
        quorrel::log::debug("Verification mail not sent again: one went out recently");
        co_return;
    }
    if (!sent.ok()) {
        raise(FirebaseLoginKO, attempt, str(sent.error().message));
        co_return;
    }
    quorrel::log::debug("Email sent successfully.");
}

FirebaseController::Attempt FirebaseController::RegisterNewUser(const std::string& email, const std::string& password)
{
    const Attempt attempt = ++_signInAttempt;
    startDetached(RegisterNewUserAsync(attempt, email, password), QStringLiteral("RegisterNewUser"),
                  [this, attempt] { raise(FirebaseRegisterKO, attempt, kRegisterFailedText); });
    return attempt;
}

QCoro::Task<> FirebaseController::RegisterNewUserAsync(Attempt attempt, std::string email, std::string password)
{
    if (!servicesReady()) {
        RaiseLater([this, attempt] { raise(FirebaseRegisterKO, attempt, kNotReadyText); });
        co_return;
    }
    const auto result = co_await Guard(auth->signUp(qstr(email), qstr(password)));
    if (Replaced(attempt)) {
        // The account may exist now; its next sign-in sends the verification mail.
        ReportReplaced(attempt, FirebaseRegisterKO);
        co_return;
    }
    if (!result.ok()) {
        const auto& error = result.error();
        quorrel::log::debug("CreateUserWithEmailAndPasswordAsync encountered an error: " + str(error.code) + ": "
                            + str(error.message));
        raise(FirebaseRegisterKO, attempt, str(error.message));
        co_return;
    }
    const AuthUser account = result.value();
    user = account;
    userApp = User(str(account.uid), str(account.displayName));
    quorrel::log::debug("User created successfully: " + str(account.displayName) + " (" + str(account.uid) + ")");
    // The mail is asked for, not waited for: a slow relay never holds the screen, and a failure
    // arrives later through FirebaseLoginKO.
    startDetached(SendEmailVerification(attempt), QStringLiteral("SendEmailVerification"),
                  NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido enviar el correo de verificación")));
    raise(FirebaseRegisterOK, attempt, kRegisteredText);
}

FirebaseController::Attempt FirebaseController::LoginWithGoogle()
{
    const Attempt attempt = ++_signInAttempt;
    startDetached(GoogleSignInResponse(attempt), QStringLiteral("LoginWithGoogle"), [this, attempt] {
        raise(_messageController, std::string("FIREBASE LOGIN FAULT"));
        raise(FirebaseLoginEnded, attempt);
    });
    return attempt;
}

QCoro::Task<> FirebaseController::GoogleSignInResponse(Attempt attempt)
{
    if (!servicesReady()) {
        RaiseLater([this, attempt] {
            ReportDebugError(qstr(kNotReadyText));
            raise(FirebaseLoginEnded, attempt);
        });
        co_return;
    }
    const auto google = co_await Guard(_googleSignIn->signIn());
    quorrel::log::debug("GOOGLE CONTINUATION ACTION INIT");
    // Every later step acts on the service's current account: a replaced attempt stops at once,
    // so it never signs in over the newer one nor changes that account's password.
    const auto replaced = [this, attempt] {
        if (!Replaced(attempt))
            return false;
        logReplaced(attempt);
        raise(FirebaseLoginEnded, attempt);
        return true;
    };
    if (replaced())
        co_return;
    using Status = quorrel::platform::google::GoogleSignInResult::Status;
    // An account sign-in that fails at once (none configured) answers inside LoginWithGoogle:
    // its end comes later, once the caller knows the attempt's number.
    if (google.status == Status::Failed) {
        ReportDebugError(googleFailureText(google));
        RaiseLater([this, attempt] { raise(FirebaseLoginEnded, attempt); });
        co_return;
    }
    if (google.status == Status::Cancelled) {
        if (!google.message.isEmpty())
            ReportDebugError(google.message, true);
        RaiseLater([this, attempt] { raise(FirebaseLoginEnded, attempt); });
        co_return;
    }
    _googleToken = google.idToken;
    // Every step from here is waited for and checked: a failure ends the attempt with the fault
    // notice, so the screen stops waiting and no half-made sign-in is kept.
    const auto fault = [this, attempt](const QString& why) {
        ReportDebugError(QStringLiteral(" - ") + why);
        raise(_messageController, std::string("FIREBASE LOGIN FAULT"));
        raise(FirebaseLoginEnded, attempt);
    };
    const auto signedIn = co_await Guard(auth->signInWithGoogleIdToken(_googleToken));
    if (replaced())
        co_return;
    if (!signedIn.ok()) {
        // The client reports no cancellation of its own: every refusal is a fault.
        fault(signedIn.error().message);
        co_return;
    }
    const AuthUser account = auth->currentUser().value_or(signedIn.value());
    const auto record = co_await InitializeUserApp(str(account.uid), str(account.displayName), str(account.email));
    if (replaced())
        co_return;
    if (!record) {
        fault(qstr(kUserNotReadText));
        co_return;
    }
    // A password of its own lets the next start sign in by email like any other account; it is
    // stored only once the service has taken it.
    const QString password = quorrel::backend::RandomPassword(10);
    const auto changed = co_await Guard(auth->updatePassword(password));
    if (replaced())
        co_return;
    if (!changed.ok()) {
        fault(changed.error().message);
        co_return;
    }
    for (const auto& [key, value] : {std::pair{quorrel::platform::credentials::kUserKey, account.email},
                                     std::pair{quorrel::platform::credentials::kPasswordKey, password}}) {
        const auto stored = co_await Guard(_credentials->write(key, value));
        if (const auto* error = std::get_if<quorrel::platform::credentials::CredentialError>(&stored)) {
            quorrel::log::error("Credential store not writable (" + key.toStdString()
                                + "): " + error->message.toStdString());
            fault(error->message);
            co_return;
        }
    }
    if (replaced())
        co_return;
    user = auth->currentUser().value_or(account);
    userApp = *record;
    raise(FirebaseLoginOK, attempt);
}

void FirebaseController::ReportReplaced(Attempt attempt, const AttemptTextAction& outcome)
{
    logReplaced(attempt);
    raise(outcome, attempt, kReplacedText);
}

void FirebaseController::ReportDebugError(const QString& text, bool replace)
{
    raise(DebugErrorText, str(text), replace);
}

void FirebaseController::UpdateDisplayName(const std::string& displayName)
{
    startDetached(UpdateDisplayNameAsync(displayName), QStringLiteral("UpdateDisplayName"),
                  NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar tu nombre")));
}

QCoro::Task<> FirebaseController::UpdateDisplayNameAsync(std::string displayName)
{
    if (!auth || !auth->currentUser())
        co_return;
    const auto result = co_await Guard(auth->updateDisplayName(qstr(displayName)));
    if (!result.ok()) {
        quorrel::log::error("UpdateUserProfileAsync encountered an error: " + str(result.error().code) + ": "
                            + str(result.error().message));
        co_return;
    }
    user = result.value();
    quorrel::log::debug("User profile updated successfully in Firebase User");
    startDetached(UpdateDisplayNameInDatabase(displayName), QStringLiteral("UpdateDisplayNameInDatabase"),
                  NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar tu nombre")));
    raise(UpdateDisplayNameOK);
}

QCoro::Task<> FirebaseController::UpdateDisplayNameInDatabase(std::string displayName)
{
    userApp.DisplayName = displayName;
    // Only into the record this sign-in loaded: a single value written under a user with no record
    // would leave a partial record behind, read back later as a user without an id.
    const std::string userId = userApp.Id;
    if (!user || str(user->uid) != userId || !paths::IsValidKey(userId)) {
        quorrel::log::debug("DisplayName not updated in RealTime Database");
        co_return;
    }
    const auto written =
        co_await Guard(reference.child(qstr(paths::userDisplayNamePath(userId))).setValue(displayName));
    quorrel::log::debug(written.ok() ? "DisplayName updated!" : "DisplayName not updated in RealTime Database");
}

QCoro::Task<std::optional<User>> FirebaseController::InitializeUserApp(std::string userId, std::string displayName,
                                                                       std::string email)
{
    quorrel::log::debug("INITIALIZEUSERAPP:" + userId);
    if (!paths::IsValidKey(userId)) {
        quorrel::log::error("InitializeUserApp - User not found");
        co_return std::nullopt;
    }
    const auto node = reference.child(qstr(paths::userPath(userId)));
    const auto read = co_await Guard(node.getJson());
    if (!read.ok()) {
        quorrel::log::error("InitializeUserApp - User not found");
        co_return std::nullopt;
    }
    if (read.value()) {
        try {
            co_return quorrel::records::UserFromJson(str(*read.value()));
        } catch (const quorrel::records::JsonFormError& error) {
            // Never overwrite a stored record we cannot read.
            quorrel::log::error(std::string("InitializeUserApp - User not readable: ") + error.what());
            co_return std::nullopt;
        }
    }
    quorrel::log::debug("No existe el usuario: lo añadimos");
    // Created only where there is still none: a record another device made meanwhile is taken.
    const User created(userId, displayName, email);
    auto createdUpdate = quorrel::backend::updateRecord<User>(node, [created](std::optional<User>& stored) {
        if (stored)
            return quorrel::backend::RecordChange::Abort;
        stored = created;
        return quorrel::backend::RecordChange::Write;
    });
    const auto outcome = co_await Guard(std::move(createdUpdate));
    if (!outcome.ok || !outcome.record) {
        quorrel::log::error("InitializeUserApp - User not written: "
                            + (outcome.ok ? std::string("unreadable") : outcome.error));
        co_return std::nullopt;
    }
    co_return *outcome.record;
}

void FirebaseController::SignOut()
{
    quorrel::log::debug("Signing out " + userApp.Id);
    ++_signInAttempt; // a sign-in under way is replaced and signs nobody in
    _followedGroups.reset();
    _messagesChildChangedEvent.detach();
    for (auto& listener : _chatListeners)
        listener.detach();
    _chatListeners.clear();
    _activityWatch.reset();
    // What this device sent is shown only to the one who sent it.
    _sentHere.clear();
    // The database connection drops its token with the sign-in client's.
    if (auth)
        auth->signOut();
    _googleToken.clear();
    user.reset();
    userApp = User();
}
