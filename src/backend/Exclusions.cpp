// Exchange rules kept apart from the group record: the pairs the draw must not make
// (exclusions/{groupId}) and the edition a group repeats (history/{groupId}).
#include "backend/FirebaseController.h"

#include "backend/ExchangeRules.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

#include <algorithm>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::clock::startDetached;

namespace {
// QT_TRANSLATE_NOOP only marks a text for the translation tools and yields it unchanged, so the
// refused and failed actions receive these source texts.
const std::string kClosedText =
    QT_TRANSLATE_NOOP("Notices", "Las exclusiones solo se pueden cambiar mientras el grupo está abierto");
const std::string kNotAdminText =
    QT_TRANSLATE_NOOP("Notices", "Solo el administrador del grupo puede cambiar las exclusiones");
const std::string kNotMembersText = QT_TRANSLATE_NOOP("Notices", "Elige dos participantes distintos del grupo");
const std::string kAlreadyText = QT_TRANSLATE_NOOP("Notices", "Esa exclusión ya está en la lista");
const std::string kReadFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se han podido leer las exclusiones. Inténtalo más tarde");
const std::string kWriteFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se han podido guardar las exclusiones. Inténtalo más tarde");

QString qstr(const std::string& text) { return QString::fromStdString(text); }

bool hasMember(const std::vector<std::string>& members, const std::string& id)
{
    return std::find(members.begin(), members.end(), id) != members.end();
}

// Compares the pairs and not their keys, so a pair counts as listed whichever key it is stored
// under.
bool listed(const std::vector<FirebaseController::StoredExclusion>& stored, const Exclusion& exclusion)
{
    return std::any_of(stored.begin(), stored.end(),
                       [&](const FirebaseController::StoredExclusion& each) { return each.exclusion == exclusion; });
}
} // namespace

// A failed read and an empty list are different answers: callers stop on failed, while an empty
// list means that no exclusion applies.
QCoro::Task<FirebaseController::ExclusionsAnswer> FirebaseController::GetExclusions(std::string idGroup)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup))
        co_return ExclusionsAnswer{.failed = true};
    const auto read = co_await Guard(reference.child(qstr(paths::exclusionsPath(idGroup))).getValue());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener las exclusiones de " + idGroup + ": "
                            + read.error().text().toStdString());
        co_return ExclusionsAnswer{.failed = true};
    }
    ExclusionsAnswer answer;
    // Nothing stored, or a value that is not an object, gives an empty list and not a failure.
    if (!read.value() || !read.value()->is_object())
        co_return answer;
    for (const auto& [key, value] : read.value()->items()) {
        try {
            // The key is kept beside the pair because removal works by key.
            answer.exclusions.push_back({key, quorrel::records::ExclusionFromJsonValue(value)});
        } catch (const quorrel::records::JsonFormError& error) {
            // One unreadable entry must not hide the others from the draw.
            quorrel::log::error("Exclusión " + key + " de " + idGroup + " ilegible: " + error.what());
        }
    }
    co_return answer;
}

void FirebaseController::AddExclusion(const std::string& idGroup, Exclusion exclusion, bool bothWays, PlainAction added,
                                      TextAction refused)
{
    // refused is copied into the coroutine and not moved, because the failure handler needs it
    // too.
    startDetached(AddExclusionAsync(idGroup, std::move(exclusion), bothWays, std::move(added), refused),
                  QStringLiteral("AddExclusion"), [refused] { raise(refused, kWriteFailedText); });
}

// Runs its checks from the group outwards: the group's record, its administrator, its state, its
// members, then the stored exclusions. Each refusal raises one text and returns before anything is
// written.
QCoro::Task<> FirebaseController::AddExclusionAsync(std::string idGroup, Exclusion exclusion, bool bothWays,
                                                    PlainAction added, TextAction refused)
{
    const auto group = co_await LookUpGroup(idGroup);
    if (group.failed || !group.group) {
        raise(refused, kReadFailedText);
        co_return;
    }
    if (group.group->AdminUser != userApp.Id) {
        raise(refused, kNotAdminText);
        co_return;
    }
    if (group.group->State != Group::GroupType::abierto) {
        raise(refused, kClosedText);
        co_return;
    }
    // Refers into the group held by this coroutine, so it stays valid across the waits below.
    const auto& members = group.group->Members;
    if (exclusion.Giver == exclusion.Receiver || !hasMember(members, exclusion.Giver)
        || !hasMember(members, exclusion.Receiver)) {
        raise(refused, kNotMembersText);
        co_return;
    }
    const auto stored = co_await GetExclusions(idGroup);
    if (stored.failed) {
        raise(refused, kReadFailedText);
        co_return;
    }
    // Only the missing directions are added. With A to B stored, asking for both ways adds just B
    // to A; asking for A to B alone adds nothing and is refused as already listed.
    std::vector<Exclusion> adding;
    if (!listed(stored.exclusions, exclusion))
        adding.push_back(exclusion);
    const Exclusion reverse{exclusion.Receiver, exclusion.Giver};
    if (bothWays && !listed(stored.exclusions, reverse))
        adding.push_back(reverse);
    if (adding.empty()) {
        raise(refused, kAlreadyText);
        co_return;
    }
    // The draw is tested against the new and the stored exclusions together. With members A, B, C
    // and A to B stored, adding A to C would leave A nobody to give to, so it is refused. Past
    // pairs are left out of this test, since PlanDraw can allow those again.
    std::vector<Exclusion> all = adding;
    for (const StoredExclusion& each : stored.exclusions)
        all.push_back(each.exclusion);
    // Fewer than three can draw nobody yet; a member who joins never makes a possible draw impossible.
    if (members.size() >= 3 && !quorrel::backend::DrawPossibleWith(members, all)) {
        raise(refused, std::string(quorrel::backend::kNoDrawText));
        co_return;
    }
    const auto list = reference.child(qstr(paths::exclusionsPath(idGroup)));
    std::map<QString, nlohmann::json> changes;
    // Each new pair gets a key of its own from push, and one update carries them all, so a single
    // result decides between added and refused.
    for (const Exclusion& each : adding)
        changes[list.push().key()] = nlohmann::json::parse(quorrel::records::ToJson(each));
    const auto written = co_await Guard(list.update(changes));
    if (!written.ok()) {
        quorrel::log::error("Exclusión no guardada en " + idGroup + ": " + written.error().text().toStdString());
        raise(refused, kWriteFailedText);
        co_return;
    }
    raise(added);
}

void FirebaseController::RemoveExclusions(const std::string& idGroup, std::vector<std::string> keys,
                                          PlainAction removed, TextAction failed)
{
    // The lambda captures nothing and takes everything as parameters: a coroutine's parameters are
    // copied into its frame, whereas captures would live in the lambda object, which is gone once
    // this function returns.
    auto remove = [](FirebaseController* self, std::string id, std::vector<std::string> keys, PlainAction removed,
                     TextAction failed) -> QCoro::Task<> {
        const bool done = co_await self->RemoveExclusionsAsync(std::move(id), std::move(keys));
        if (done)
            raise(removed);
        else
            raise(failed, kWriteFailedText);
    };
    // failed is copied for the coroutine because the handler raises it as well if the task itself
    // fails.
    startDetached(remove(this, idGroup, std::move(keys), std::move(removed), failed),
                  QStringLiteral("RemoveExclusions"), [failed] { raise(failed, kWriteFailedText); });
}

QCoro::Task<bool> FirebaseController::RemoveExclusionsAsync(std::string idGroup, std::vector<std::string> keys)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup))
        co_return false;
    std::map<QString, nlohmann::json> changes;
    // Every key is checked before anything is written, so one invalid key means that nothing is
    // removed.
    for (const std::string& key : keys) {
        if (!paths::IsValidKey(key))
            co_return false;
        // In the database, writing null to a child deletes it.
        changes[qstr(key)] = nullptr;
    }
    // Nothing to remove counts as success, without a write. RemoveExclusionsOf relies on this for
    // a user whom no exclusion names.
    if (changes.empty())
        co_return true;
    const auto written = co_await Guard(reference.child(qstr(paths::exclusionsPath(idGroup))).update(changes));
    if (!written.ok())
        quorrel::log::error("Exclusiones no borradas en " + idGroup + ": " + written.error().text().toStdString());
    co_return written.ok();
}

// Removes the exclusions that name the user on either side. With k1 from A to B, k2 from B to C
// and k3 from C to A, removing A deletes k1 and k3. False means that the list could not be read or
// the removal failed.
QCoro::Task<bool> FirebaseController::RemoveExclusionsOf(std::string idGroup, std::string idUser)
{
    const auto stored = co_await GetExclusions(idGroup);
    if (stored.failed)
        co_return false;
    std::vector<std::string> keys;
    for (const StoredExclusion& each : stored.exclusions)
        if (each.exclusion.Giver == idUser || each.exclusion.Receiver == idUser)
            keys.push_back(each.key);
    co_return co_await RemoveExclusionsAsync(std::move(idGroup), std::move(keys));
}

// Gives one of three answers: failed when the read did not succeed, a previous id when a valid one
// is stored, and otherwise neither.
QCoro::Task<FirebaseController::HistoryAnswer> FirebaseController::GetPreviousEdition(std::string idGroup)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup))
        co_return HistoryAnswer{.failed = true};
    const auto read = co_await Guard(reference.child(qstr(paths::historyPath(idGroup))).getValue());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener la edición anterior de " + idGroup + ": "
                            + read.error().text().toStdString());
        co_return HistoryAnswer{.failed = true};
    }
    if (!read.value() || read.value()->is_null())
        co_return HistoryAnswer{};
    try {
        const GroupHistory history = quorrel::records::GroupHistoryFromJsonValue(*read.value());
        // The stored id is returned only if it is a valid key, so that it can be used in a path.
        // An invalid one, like an unreadable record, falls through to the answer for a group
        // without a previous edition.
        if (paths::IsValidKey(history.Previous))
            co_return HistoryAnswer{.previous = history.Previous};
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Edición anterior de " + idGroup + " ilegible: " + error.what());
    }
    co_return HistoryAnswer{};
}
