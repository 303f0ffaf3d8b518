// Sign-in, registration, display-name changes and the signed-in user's record.
#include "backend/FirebaseController.h"

#include "backend/RandomPassword.h"
#include "common/Log.h"
#include "platform/auth/AuthClient.h"
#include "platform/credentials/CredentialStore.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;

namespace {
const std::string kVerifyEmailText = "Por favor, revisa tu bandeja de entrada y verifica tu email";
const std::string kRegisteredText =
    "Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email";
const std::string kNotReadyText = "El servicio no está disponible todavía. Inténtalo más tarde";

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
} // namespace

void FirebaseController::LoginFirebase(const std::string& username, const std::string& password)
{
    LoginFirebaseAsync(username, password);
}

QCoro::Task<> FirebaseController::LoginFirebaseAsync(std::string username, std::string password)
{
    quorrel::log::debug("LoginFirebase:" + username);
    if (!servicesReady()) {
        raise(FirebaseLoginKO, kNotReadyText);
        co_return;
    }
    const auto result = co_await Guard(auth->signInWithPassword(qstr(username), qstr(password)));
    if (!result.ok()) {
        const auto& error = result.error();
        quorrel::log::debug("SignInWithEmailAndPasswordAsync encountered an error: " + str(error.code) + ": " +
                            str(error.message));
        raise(FirebaseLoginKO, str(error.message));
        co_return;
    }
    user = result.value();
    if (!user->emailVerified) {
        raise(FirebaseLoginKO, kVerifyEmailText);
        co_await SendEmailVerification();
        co_return;
    }
    // Unlike a bare start of the read, the caller learns of the sign-in once `userApp` is loaded,
    // so no operation can run on the previous user's record.
    co_await InitializeUserApp(str(user->uid), str(user->displayName), str(user->email));
    quorrel::log::debug("User signed in successfully: " + str(user->displayName) + " (" + str(user->uid) + ")");
    raise(FirebaseLoginOK);
}

QCoro::Task<> FirebaseController::SendEmailVerification()
{
    const auto sent = co_await Guard(auth->sendEmailVerification());
    if (!sent.ok()) {
        raise(FirebaseLoginKO, str(sent.error().message));
        co_return;
    }
    quorrel::log::debug("Email sent successfully.");
}

void FirebaseController::RegisterNewUser(const std::string& email, const std::string& password)
{
    RegisterNewUserAsync(email, password);
}

QCoro::Task<> FirebaseController::RegisterNewUserAsync(std::string email, std::string password)
{
    if (!servicesReady()) {
        raise(FirebaseRegisterKO, kNotReadyText);
        co_return;
    }
    const auto result = co_await Guard(auth->signUp(qstr(email), qstr(password)));
    if (!result.ok()) {
        const auto& error = result.error();
        quorrel::log::debug("CreateUserWithEmailAndPasswordAsync encountered an error: " + str(error.code) + ": " +
                            str(error.message));
        raise(FirebaseRegisterKO, str(error.message));
        co_return;
    }
    user = result.value();
    userApp = User(str(user->uid), str(user->displayName));
    quorrel::log::debug("User created successfully: " + str(user->displayName) + " (" + str(user->uid) + ")");
    co_await SendEmailVerification();
    raise(FirebaseRegisterOK, kRegisteredText);
}

void FirebaseController::LoginWithGoogle()
{
    GoogleSignInResponse();
}

QCoro::Task<> FirebaseController::GoogleSignInResponse()
{
    if (!servicesReady()) {
        ReportDebugError(qstr(kNotReadyText));
        co_return;
    }
    const auto google = co_await Guard(_googleSignIn->signIn());
    quorrel::log::debug("GOOGLE CONTINUATION ACTION INIT");
    using Status = quorrel::platform::google::GoogleSignInResult::Status;
    if (google.status == Status::Failed) {
        ReportDebugError(googleFailureText(google));
        co_return;
    }
    if (google.status == Status::Cancelled) {
        if (!google.message.isEmpty())
            ReportDebugError(google.message, true);
        co_return;
    }
    _googleToken = google.idToken;
    const auto signedIn = co_await Guard(auth->signInWithGoogleIdToken(_googleToken));
    if (!signedIn.ok()) {
        // The client reports no cancellation of its own: every refusal is a fault.
        ReportDebugError(QStringLiteral(" - ") + signedIn.error().message);
        raise(_messageController, std::string("FIREBASE LOGIN FAULT"));
        co_return;
    }
    user = auth->currentUser();
    co_await InitializeUserApp(str(user->uid), str(user->displayName), str(user->email));
    // A password of its own lets the next start sign in by email like any other account.
    const QString password = quorrel::backend::RandomPassword(10);
    auth->updatePassword(password);
    co_await Guard(_credentials->write(quorrel::platform::credentials::kUserKey, user->email));
    co_await Guard(_credentials->write(quorrel::platform::credentials::kPasswordKey, password));
    raise(FirebaseLoginOK);
}

void FirebaseController::ReportDebugError(const QString& text, bool replace)
{
    raise(DebugErrorText, str(text), replace);
}

void FirebaseController::UpdateDisplayName(const std::string& displayName)
{
    UpdateDisplayNameAsync(displayName);
}

QCoro::Task<> FirebaseController::UpdateDisplayNameAsync(std::string displayName)
{
    if (!auth || !auth->currentUser())
        co_return;
    const auto result = co_await Guard(auth->updateDisplayName(qstr(displayName)));
    if (!result.ok()) {
        quorrel::log::error("UpdateUserProfileAsync encountered an error: " + str(result.error().code) + ": " +
                            str(result.error().message));
        co_return;
    }
    user = result.value();
    quorrel::log::debug("User profile updated successfully in Firebase User");
    UpdateDisplayNameInDatabase(displayName);
    raise(UpdateDisplayNameOK);
}

QCoro::Task<> FirebaseController::UpdateDisplayNameInDatabase(std::string displayName)
{
    userApp.DisplayName = displayName;
    // A new account changes its name before its record is loaded: its id is the account's.
    const std::string userId = userApp.Id.empty() && user ? str(user->uid) : userApp.Id;
    if (!paths::IsValidKey(userId)) {
        quorrel::log::debug("DisplayName not updated in RealTime Database");
        co_return;
    }
    const auto written = co_await Guard(reference.child(qstr(paths::userDisplayNamePath(userId))).setValue(displayName));
    quorrel::log::debug(written.ok() ? "DisplayName updated!" : "DisplayName not updated in RealTime Database");
}

QCoro::Task<> FirebaseController::InitializeUserApp(std::string userId, std::string displayName, std::string email)
{
    quorrel::log::debug("INITIALIZEUSERAPP:" + userId);
    const auto node = reference.child(qstr(paths::userPath(userId)));
    const auto read = co_await Guard(node.getJson());
    if (!read.ok()) {
        quorrel::log::error("InitializeUserApp - User not found");
        co_return;
    }
    if (read.value()) {
        try {
            userApp = quorrel::records::UserFromJson(str(*read.value()));
        } catch (const quorrel::records::JsonFormError& error) {
            // Never overwrite a stored record we cannot read.
            quorrel::log::error(std::string("InitializeUserApp - User not readable: ") + error.what());
        }
        co_return;
    }
    quorrel::log::debug("No existe el usuario: lo añadimos");
    userApp = User(userId, displayName, email);
    co_await Guard(node.setJson(qstr(quorrel::records::ToJson(userApp))));
}
