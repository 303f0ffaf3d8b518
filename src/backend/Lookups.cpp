// Lookups the screens need: a user's display name by id, the visible member's name of a personal
// chat, and a user id by phone number.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "records/TreePaths.h"

#include <QString>

namespace paths = quorrel::records::paths;

namespace {
const QString kPhoneNumberChild = QString::fromUtf8(paths::child::PhoneNumber.data(), paths::child::PhoneNumber.size());
const QString kUsers = QString::fromUtf8(paths::Users.data(), paths::Users.size());

// Renders a query result for the debug log. Starting from an explicit object makes an empty result
// print as {} rather than null.
std::string dumpResult(const quorrel::tree::ChildMap& result)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : result)
        object[key.toStdString()] = value;
    return object.dump();
}
} // namespace

QCoro::Task<std::string> FirebaseController::GetDisplayName(std::string idUser)
{
    std::string name;
    if (!servicesReady()) {
        quorrel::log::error("Error al obtener el displayname con idUser= " + idUser);
        co_return name;
    }
    // An id that cannot be a key names nobody (the visible member of a chat may be missing).
    if (paths::IsValidKey(idUser)) {
        // Read by its path: the access rules let nobody list or query the users by id.
        const auto found =
            co_await Guard(reference.child(QString::fromStdString(paths::userDisplayNamePath(idUser))).getValue());
        if (!found.ok())
            quorrel::log::error("Error al obtener el displayname con idUser= " + idUser);
        else if (found.value() && found.value()->is_string())
            name = found.value()->get<std::string>();
    }
    quorrel::log::debug("Returning displayname:" + name);
    co_return name;
}

QCoro::Task<std::string> FirebaseController::GetDisplayNameVisiblePlayer(Chat chat)
{
    // Two members at most make a personal chat here: a chat with three ends with an empty name and
    // no query.
    if (chat.Members.size() > 2) {
        quorrel::log::error("Chat con más de 2 personas");
        co_return std::string();
    }
    const std::optional<std::string> visible = chat.GetVisibleMember();
    co_return co_await GetDisplayName(visible.value_or(std::string()));
}

// Drops the `failed` flag, so a failed query and an unknown number both come back as an empty id.
// Callers that must tell them apart use LookUpIdUser.
QCoro::Task<std::string> FirebaseController::GetIdUser(std::string phoneNumber)
{
    co_return (co_await LookUpIdUser(std::move(phoneNumber))).idUser;
}

QCoro::Task<FirebaseController::IdUserAnswer> FirebaseController::LookUpIdUser(std::string phoneNumber)
{
    quorrel::log::debug("GETIDUSER - PhoneNumber=" + phoneNumber);
    IdUserAnswer answer;
    if (!servicesReady()) {
        quorrel::log::error("Error al obtener IdUser con PhoneNumber= " + phoneNumber);
        answer.failed = true;
        co_return answer;
    }
    const auto found = co_await Guard(
        reference.child(kUsers).orderByChild(kPhoneNumberChild).equalTo(nlohmann::json(phoneNumber)).get());
    if (!found.ok()) {
        quorrel::log::error("Error al obtener IdUser con PhoneNumber= " + phoneNumber);
        answer.failed = true;
    } else {
        quorrel::log::debug("USERJSON OBTENIDO");
        quorrel::log::debug(dumpResult(found.value()));
        // Each match overwrites the one before: if two users share the number, the id visited last
        // is returned. With no match the loop does not run, leaving `idUser` empty and `failed`
        // false, which is the definite answer "nobody".
        for (const auto& [key, value] : found.value()) {
            answer.idUser = key.toStdString();
            quorrel::log::debug("Entry en dictionary de users:" + answer.idUser);
        }
    }
    quorrel::log::debug("Returning idUser:" + answer.idUser);
    co_return answer;
}
