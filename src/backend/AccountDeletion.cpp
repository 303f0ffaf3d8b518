// Deleting the signed-in person's account: they leave every group the way a member leaves, then
// their user record goes, then the account at the sign-in service. Each step is checked before
// the next, so a failure leaves a state a new attempt takes up from.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/auth/AuthClient.h"
#include "platform/clock/Detached.h"
#include "platform/credentials/CredentialStore.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QCoreApplication>
#include <algorithm>

namespace paths = quorrel::records::paths;
namespace credentials = quorrel::platform::credentials;
using quorrel::backend::raise;

namespace {
const std::string kNotDeletedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido eliminar tu cuenta. Inténtalo de nuevo");
const std::string kUnfinishedText =
    "No se ha podido terminar de eliminar tu cuenta: ya has salido de algunos grupos. Vuelve a intentarlo";
const std::string kSignInFirstText =
    QT_TRANSLATE_NOOP("Notices", "Para eliminar tu cuenta, cierra sesión, vuelve a entrar e inténtalo de nuevo");

QString qstr(const std::string& text) { return QString::fromStdString(text); }

bool isMember(const Group& group, const std::string& id)
{
    return std::find(group.Members.begin(), group.Members.end(), id) != group.Members.end();
}
} // namespace

void FirebaseController::DeleteAccount(PlainAction deleted, TextAction failed)
{
    quorrel::clock::startDetached(DeleteAccountAsync(std::move(deleted), failed), QStringLiteral("DeleteAccount"),
                                  [failed] { raise(failed, kUnfinishedText); });
}

QCoro::Task<bool> FirebaseController::SignInAgain(std::string idUser)
{
    // The sign-in service deletes an account only for a recent sign-in: the saved credentials
    // give one, if they are this account's.
    const auto email = co_await Guard(_credentials->read(credentials::kUserKey));
    const auto password = co_await Guard(_credentials->read(credentials::kPasswordKey));
    const auto* savedEmail = std::get_if<std::optional<QString>>(&email);
    const auto* savedPassword = std::get_if<std::optional<QString>>(&password);
    if (!savedEmail || !*savedEmail || !savedPassword || !*savedPassword || !user
        || savedEmail->value().compare(user->email, Qt::CaseInsensitive) != 0) {
        quorrel::log::warning("DeleteAccount: no saved credentials of this account to sign in again with");
        co_return false;
    }
    const auto signedIn = co_await Guard(auth->signInWithPassword(**savedEmail, **savedPassword));
    if (!signedIn.ok() || signedIn.value().uid.toStdString() != idUser) {
        quorrel::log::warning("DeleteAccount: signing in again failed: "
                              + (signedIn.ok() ? std::string("another account") : signedIn.error().code.toStdString()));
        co_return false;
    }
    user = auth->currentUser();
    co_return true;
}

QCoro::Task<> FirebaseController::DeleteAccountAsync(PlainAction deleted, TextAction failed)
{
    const std::string me = userApp.Id;
    if (!servicesReady() || !auth || !auth->currentUser() || !paths::IsValidKey(me)) {
        raise(failed, kNotDeletedText);
        co_return;
    }
    quorrel::log::info("Deleting the account " + me);
    if (!co_await SignInAgain(me)) {
        raise(failed, kSignInFirstText);
        co_return;
    }

    // The groups as the stored record lists them (the one this session loaded may be older).
    const auto node = reference.child(qstr(paths::userPath(me)));
    const auto read = co_await Guard(node.getJson());
    if (!read.ok()) {
        raise(failed, kNotDeletedText);
        co_return;
    }
    User leaving = userApp;
    if (read.value()) {
        try {
            leaving = quorrel::records::UserFromJson(read.value()->toStdString());
        } catch (const quorrel::records::JsonFormError& error) {
            quorrel::log::warning(std::string("DeleteAccount: the user record is unreadable, it goes as it is: ")
                                  + error.what());
        }
    }

    bool changed = false;
    for (const std::string& idGroup : std::vector<std::string>(leaving.Groups)) {
        const auto answer = co_await LookUpGroup(idGroup);
        if (answer.failed && !answer.unreadable) {
            raise(failed, changed ? kUnfinishedText : kNotDeletedText);
            co_return;
        }
        if (answer.unreadable)
            quorrel::log::warning("DeleteAccount: group " + idGroup + " is unreadable: not left");
        if (answer.group && isMember(*answer.group, me)) {
            // As any member leaves: the administrator hands over, the group's data stays the others'.
            if (!co_await LeaveGroupAsync(leaving, *answer.group)) {
                quorrel::log::error("DeleteAccount: leaving group " + idGroup + " failed");
                // The leave takes the group off the user record first: put it back while the group
                // still names the person, so that the next try finds it.
                const auto after = co_await LookUpGroup(idGroup);
                if (after.group && isMember(*after.group, me))
                    co_await AddGroupToUser(me, idGroup);
                raise(failed, kUnfinishedText);
                co_return;
            }
            changed = true;
        }
        leaving.RemoveGroup(idGroup);
    }

    const auto removed = co_await Guard(node.remove());
    if (!removed.ok()) {
        quorrel::log::error("DeleteAccount: user record not removed: " + removed.error().text().toStdString());
        raise(failed, changed ? kUnfinishedText : kNotDeletedText);
        co_return;
    }
    // Last: without the account nothing of the person could be removed any more.
    const auto gone = co_await Guard(auth->deleteAccount());
    if (!gone.ok()) {
        quorrel::log::error("DeleteAccount: account not deleted: " + gone.error().code.toStdString());
        raise(failed, kUnfinishedText);
        co_return;
    }
    quorrel::log::info("Account deleted: " + me);
    raise(deleted);
}
