// The draw: pairs every member with a giver, opens one personal chat per pair and closes the group.
#include "backend/FirebaseController.h"

#include "backend/ExchangeRules.h"
#include "backend/draw/ConstrainedRaffle.h"
#include "backend/draw/DrawDate.h"
#include "backend/draw/RealRaffle.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::backend::RecordChange;

namespace {
const std::string kTooFewText = QT_TRANSLATE_NOOP("Notices", "El grupo debe tener más de 2 personas");
const std::string kReadFailedText = QT_TRANSLATE_NOOP("Notices", "No se ha podido leer el grupo. Inténtalo más tarde");
const std::string kWriteFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido guardar el sorteo. Inténtalo más tarde");
const std::string kGoneText = QT_TRANSLATE_NOOP("Notices", "El grupo ya no existe");
const std::string kAlreadyDrawnText = QT_TRANSLATE_NOOP("Notices", "El sorteo de este grupo ya está hecho");
const std::string kKeepsChangingText =
    QT_TRANSLATE_NOOP("Notices", "El grupo ha cambiado durante el sorteo. Inténtalo de nuevo");
const std::string kFailedText =
    QT_TRANSLATE_NOOP("Notices", "No se ha podido completar el sorteo. Inténtalo más tarde");
// Each round redraws on the members as stored; a group that changes this often is left alone.
constexpr int kMaxDrawRounds = 5;

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// Turns a plan into pairs, one per member and in member order. A kind other than Plain goes to
// ConstrainedRaffle, so the caller has to turn away an Impossible plan first, as RaffleAsync does.
std::vector<Pairing> drawPairings(const std::vector<std::string>& members, const quorrel::backend::DrawPlan& plan)
{
    std::vector<std::int32_t> indexList;
    // The draw is repeated for as long as CheckExceptions() returns false; the pairs are built
    // only from the last indexList.
    do {
        if (plan.kind == quorrel::backend::DrawPlan::Kind::Plain)
            RealRaffle(static_cast<std::int32_t>(members.size()), indexList);
        else
            quorrel::draw::ConstrainedRaffle(plan.rules, indexList);
    } while (!CheckExceptions());
    std::vector<Pairing> pairings;
    for (std::size_t i = 0; i < members.size(); ++i) {
        Pairing pairing;
        pairing.Visible = members[i];
        // indexList[i] is the position in members of the one paired with member i. With members
        // {A, B, C} and indexList {1, 2, 0}, the pairs (Visible, Secret) are (A, B), (B, C) and
        // (C, A). The index is not range-checked, so the list needs an entry below members.size()
        // for each member.
        pairing.Secret = members[static_cast<std::size_t>(indexList[i])];
        quorrel::log::debug("PAIRING: " + pairing.Secret + " -> " + pairing.Visible);
        pairings.push_back(std::move(pairing));
    }
    return pairings;
}
} // namespace

// Returns without waiting for the draw; the outcome arrives through the callbacks.
void FirebaseController::Raffle(const std::string& idGroup, PlainAction RaffleOK, TextAction RaffleKO,
                                TextAction RaffleRepeats)
{
    // RaffleKO is copied while the other two are moved, because the lambda captures it too and the
    // evaluation order of the arguments is unspecified: a move could leave the lambda with an
    // empty callback.
    quorrel::clock::startDetached(RaffleAsync(idGroup, std::move(RaffleOK), RaffleKO, std::move(RaffleRepeats)),
                                  QStringLiteral("Raffle"), [RaffleKO] { raise(RaffleKO, kFailedText); });
}

// Keeps two cases apart for RaffleAsync: nullopt means a read failed and the draw must stop, while
// an empty vector means there are no earlier pairs to avoid.
QCoro::Task<std::optional<std::vector<Pairing>>> FirebaseController::PreviousPairings(std::string idGroup)
{
    const auto history = co_await GetPreviousEdition(idGroup);
    if (history.failed)
        co_return std::nullopt;
    if (history.previous.empty())
        co_return std::vector<Pairing>{};
    const auto previous = co_await LookUpGroup(history.previous);
    if (previous.failed)
        co_return std::nullopt;
    // A last edition that is gone leaves nothing to avoid.
    co_return previous.group ? previous.group->Pairings : std::vector<Pairing>{};
}

// Each round reads the group, draws, stores the chats and then commits the result in a
// transaction. Only a changed member list leads to another round; the other exits raise RaffleOK
// or RaffleKO and end the task. The parameters are taken by value because they must outlive the
// suspensions.
QCoro::Task<> FirebaseController::RaffleAsync(std::string idGroup, PlainAction RaffleOK, TextAction RaffleKO,
                                              TextAction RaffleRepeats)
{
    for (int round = 1; round <= kMaxDrawRounds; ++round) {
        const auto group = co_await GetGroup(idGroup);
        if (!group) {
            quorrel::log::error("Raffle: group " + idGroup + " not read");
            raise(RaffleKO, kReadFailedText);
            co_return;
        }
        // A device whose list predates the draw still offers it: the stored state decides.
        if (group->State != Group::GroupType::abierto) {
            raise(RaffleKO, kAlreadyDrawnText);
            co_return;
        }
        if (group->Members.size() < 3) {
            raise(RaffleKO, kTooFewText);
            co_return;
        }
        for (const std::string& member : group->Members)
            quorrel::log::debug("RAFFLE MEMBER: " + member);
        const auto exclusions = co_await GetExclusions(idGroup);
        const auto previousPairings = co_await PreviousPairings(idGroup);
        // A failed read ends the draw rather than counting as an empty list, which would let
        // through pairs that the exclusions or the last edition rule out.
        if (exclusions.failed || !previousPairings) {
            raise(RaffleKO, kReadFailedText);
            co_return;
        }
        std::vector<Exclusion> excluded;
        for (const StoredExclusion& each : exclusions.exclusions)
            excluded.push_back(each.exclusion);
        // This is the member list the pairs are made for; the transaction below compares the
        // stored list with it.
        const std::vector<std::string> drawn = group->Members;
        const auto plan = quorrel::backend::PlanDraw(drawn, excluded, *previousPairings);
        if (plan.kind == quorrel::backend::DrawPlan::Kind::Impossible) {
            raise(RaffleKO, std::string(quorrel::backend::kNoDrawText));
            co_return;
        }
        const std::vector<Pairing> pairings = drawPairings(drawn, plan);
        // The device's culture (the process default, which follows the system unless set).
        const std::string drawDate = quorrel::draw::GeneralDateTime(QDateTime::currentDateTime(), QLocale());
        std::vector<std::string> personalChats;
        // The writes are gathered here and awaited in a second loop, so that starting one chat
        // does not wait for the one before it to be stored.
        std::vector<QCoro::Task<quorrel::tree::TreeResult<void>>> chatWrites;
        for (const Pairing& pairing : pairings) {
            StartedChat chat = CreatePersonalChat(
                {Beans::MemberChat(pairing.Secret, false), Beans::MemberChat(pairing.Visible, true)}, idGroup);
            personalChats.push_back(chat.id);
            chatWrites.push_back(std::move(chat.write));
        }
        // The group names its chats only once every one is stored.
        bool chatsStored = true;
        // Goes on after a failure so that every write has finished before RemoveUnusedChats runs;
        // a write still under way could otherwise store its chat after the removal.
        for (auto& write : chatWrites) {
            const auto written = co_await Guard(std::move(write));
            if (!written.ok()) {
                quorrel::log::error("Raffle: a personal chat of " + idGroup
                                    + " not written: " + written.error().text().toStdString());
                chatsStored = false;
            }
        }
        // Some chats may have been stored although another failed, so all the ids are removed, not
        // just those known to be written.
        if (!chatsStored) {
            co_await RemoveUnusedChats(personalChats);
            raise(RaffleKO, kWriteFailedText);
            co_return;
        }

        // The result is stored only on the members it was drawn for; the group as stored keeps
        // every other change made meanwhile.
        auto storedUpdate = quorrel::backend::updateRecord<Group>(
            reference.child(qstr(paths::groupPath(idGroup))),
            [drawn, pairings, personalChats, drawDate](std::optional<Group>& current) {
                // Runs on the record as stored at that moment, possibly several times. The lists
                // are compared in order too: {B, A, C} stored against {A, B, C} drawn aborts.
                if (!current || current->State != Group::GroupType::abierto || current->Members != drawn)
                    return RecordChange::Abort;
                // Pairs, chats, state and date go into one write, so a closed group never lacks
                // its pairs. The pairs are replaced, while the chat ids are appended to those the
                // group already has.
                current->Pairings = pairings;
                current->Chats.insert(current->Chats.end(), personalChats.begin(), personalChats.end());
                current->State = Group::GroupType::cerrado;
                current->RealDrawDate = drawDate;
                return RecordChange::Write;
            });
        const auto stored = co_await Guard(std::move(storedUpdate));
        if (!stored.ok) {
            quorrel::log::error("Raffle: group " + idGroup + " not written: " + stored.error);
            raise(RaffleKO, kWriteFailedText);
            co_return;
        }
        if (stored.committed) {
            // A repeated pairing is reported only once the draw is stored, and in addition to
            // RaffleOK, which follows it.
            if (plan.kind == quorrel::backend::DrawPlan::Kind::RepeatsHistory)
                raise(RaffleRepeats, std::string(quorrel::backend::kRepeatsText));
            raise(RaffleOK);
            co_return;
        }
        // No group names these chats: take them away before going on.
        co_await RemoveUnusedChats(personalChats);
        // The transaction worked but the change aborted, for one of the three reasons tested in
        // the lambda. The stored record tells which: none (an unreadable one counts as none), no
        // longer open, or else a different member list, which leads to the next round.
        if (!stored.record) {
            raise(RaffleKO, kGoneText);
            co_return;
        }
        // Another draw was stored first (a second tap, another device): its pairs stay.
        if (stored.record->State != Group::GroupType::abierto) {
            raise(RaffleKO, kAlreadyDrawnText);
            co_return;
        }
        quorrel::log::debug("Raffle: members of " + idGroup + " changed during the draw, drawing again");
    }
    // Reached only when the member list changed in all five rounds; the chats of each round have
    // been removed by then.
    raise(RaffleKO, kKeepsChangingText);
}

// Removes the chats one after another. A failure is logged and the rest are still tried, and the
// caller is not told, so a chat may stay behind.
QCoro::Task<> FirebaseController::RemoveUnusedChats(std::vector<std::string> chatIds)
{
    for (const std::string& chatId : chatIds) {
        auto removal = reference.child(qstr(paths::chatPath(chatId))).remove();
        const auto removed = co_await Guard(std::move(removal));
        if (!removed.ok())
            quorrel::log::error("Raffle: chat " + chatId
                                + " of an unstored draw not removed: " + removed.error().text().toStdString());
    }
}

FirebaseController::StartedChat FirebaseController::CreatePersonalChat(const std::vector<Beans::MemberChat>& members,
                                                                       const std::string& idGroup)
{
    // push() gives the node its key before anything is written, so the chat can hold its own id
    // and the caller can note that id while the write is still pending. The caller has to await
    // the returned write to learn whether it worked.
    const auto node = reference.child(qstr(std::string(paths::Chats))).push();
    const Chat chat(node.key().toStdString(), idGroup, members, std::string(ChatTypeName(ChatType::Personal)));
    return {chat.IdChat, node.setJson(qstr(quorrel::records::ToJson(chat)))};
}
