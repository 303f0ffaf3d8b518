// The draw screens: running the draw, the list of all pairs, publishing the result.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/ConfirmationController.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"
#include "screens/items/PairingUI.h"

#include <QDate>
#include <QPointer>

#include <memory>

using quorrel::ui::wording;

using MessageType = Controllers::MessageController::MessageType;

namespace {
QString qstr(const std::string& text) { return QString::fromStdString(text); }
} // namespace
using GroupType = Group::GroupType;

void Manager::Raffle()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup || _drawsRunning.contains(_currentGroup->IdGroup))
        return;
    const QDate drawDate = QDate::fromString(qstr(_currentGroup->DrawDate), QStringLiteral("dd/MM/yyyy"));
    const auto question = drawDate.isValid() && drawDate > _clock.currentDateTime().date()
        ? wording("Manager",
                  "Hacer el sorteo de «%1». No se puede deshacer: cada persona sabrá a quién regala. "
                  "La fecha del sorteo (%2) aún no ha llegado.")
              .arg(qstr(_currentGroup->GroupName))
              .arg(qstr(_currentGroup->DrawDate))
        : wording("Manager", "Hacer el sorteo de «%1». No se puede deshacer: cada persona sabrá a quién regala.")
              .arg(qstr(_currentGroup->GroupName));
    const auto opening = _opening;
    _confirmationController.ShowConfirmation(question, true);
    _confirmationController.ConfirmAction = [this, guard = _lifetime.guard(), opening](bool confirmed) {
        if (guard.alive() && confirmed && _currentGroup && Showing(_currentGroup->IdGroup, opening))
            RaffleConfirmed();
    };
}

void Manager::RaffleConfirmed()
{
    if (!_currentGroup || _drawsRunning.contains(_currentGroup->IdGroup))
        return;
    const std::string idGroup = _currentGroup->IdGroup;
    const auto opening = _opening;
    _drawsRunning.insert(idGroup);
    ConfigureMenuGroupButtons();
    // Said before RaffleOK when the draw had to repeat pairs of the previous edition.
    auto repeats = std::make_shared<QString>();
    _backend.Raffle(
        idGroup,
        [this, guard = _lifetime.guard(), idGroup, opening, repeats] {
            if (guard.alive())
                RaffleOK(idGroup, opening, *repeats);
        },
        [this, guard = _lifetime.guard(), idGroup, opening](const std::string& message) {
            if (guard.alive())
                RaffleKO(idGroup, opening, QString::fromStdString(message));
        },
        [repeats](const std::string& text) { *repeats = QString::fromStdString(text); });
}

void Manager::RaffleKO(const std::string& idGroup, const quorrel::clock::SupersedeCounter::Ticket& opening,
                       const QString& message)
{
    _drawsRunning.erase(idGroup);
    if (!Showing(idGroup, opening)) {
        quorrel::log::info("The draw of group " + idGroup
                           + " failed after its screen closed: " + message.toStdString());
        return;
    }
    ConfigureMenuGroupButtons();
    _screen.groupScreen->_raffleResultText->setText(message);
    StartCleaningRaffleResult();
}

void Manager::RaffleOK(const std::string& idGroup, const quorrel::clock::SupersedeCounter::Ticket& opening,
                       const QString& repeats)
{
    _drawsRunning.erase(idGroup);
    if (!Showing(idGroup, opening)) {
        quorrel::log::info("The draw of group " + idGroup + " was stored after its screen closed");
        _groupState.ChangeGroupState(idGroup, GroupType::cerrado);
        return;
    }
    const auto done = wording("Manager", "¡Sorteo completado!");
    _messageController.PublishMessage(
        repeats.isEmpty() ? done
                          : wording("Manager", "%1 %2").arg(done).arg(quorrel::ui::Wording::known("Notices", repeats)),
        MessageType::Successfully);
    // The draw is stored: the group is closed now, before its personal chats arrive.
    ChangeCurrentGroupState(GroupType::cerrado);
    // Its pairs, for the card of whom the administrator gives to.
    quorrel::clock::startDetached(RefreshOpenGroup(idGroup, opening), QStringLiteral("RefreshOpenGroup"), [idGroup] {
        quorrel::log::warning("The group " + idGroup + " could not be read again: the list's copy stays");
    });
    StartCleaningRaffleResult();
}

void Manager::StartCleaningRaffleResult()
{
    // Whatever stops the routine, the text does not stay on the screen.
    quorrel::clock::startDetached(CleanRaffleResultMessage(), QStringLiteral("CleanRaffleResultMessage"),
                                  [this, guard = _lifetime.guard()] {
                                      if (guard.alive())
                                          _screen.groupScreen->_raffleResultText->setText(QString());
                                  });
}

QCoro::Task<> Manager::CleanRaffleResultMessage()
{
    // Each outcome's text stays its full time: only the routine of the latest outcome clears it.
    const auto outcome = _raffleOutcome.next();
    co_await _clock.seconds(1.5, _lifetime);
    if (outcome.current())
        _screen.groupScreen->_raffleResultText->setText(QString());
}

void Manager::ClickStoredGroup(const Group& group)
{
    quorrel::clock::startDetached(
        ShowCompleteRaffleResult(group), QStringLiteral("ShowCompleteRaffleResult"),
        NoticeOnFailure(quorrel::ui::Wording::known("Manager", QString::fromUtf8(kPairsNotShownText))));
}

QCoro::Task<> Manager::ShowCompleteRaffleResult(Group group)
{
    // A later call takes the list over: this one stops at its next step.
    const auto run = _raffleResultRun.next();
    const auto guard = _lifetime.guard();
    auto& view = *_screen.raffleResult;
    view._panelRaffleResult->setVisible(true);
    view._gridPairings->clear();
    // A finished exchange's administrator may start its next edition from here.
    const bool finished = group.State == GroupType::publicado || group.State == GroupType::archivado;
    view.BtRepeatFromResult->removeAllListeners();
    view.BtRepeatFromResult->setVisible(finished && group.AdminUser == _backend.userApp.Id);
    view.BtRepeatFromResult->addListener(_lifetime, [this, group] {
        _screen.raffleResult->_panelRaffleResult->setVisible(false);
        if (RepeatRequested)
            RepeatRequested(group);
    });
    for (const Pairing& pairing : group.Pairings) {
        QPointer<PairingUI> item = qobject_cast<PairingUI*>(view._gridPairings->instantiate(kPairingTemplate));
        const std::string giver = co_await _backend.GetDisplayName(pairing.Secret);
        quorrel::clock::checkAlive(guard);
        if (!run.current())
            co_return;
        const std::string receiver = co_await _backend.GetDisplayName(pairing.Visible);
        quorrel::clock::checkAlive(guard);
        if (!run.current())
            co_return;
        if (item)
            item->SetPairing(QString::fromStdString(giver), QString::fromStdString(receiver));
    }
}

QCoro::Task<> Manager::ShowCurrentRaffleResult()
{
    // The open group's record may predate its draw (the list reported it before): without pairs
    // the panel would show none, so a record without them is read again first.
    const auto guard = _lifetime.guard();
    const auto opening = _opening;
    if (!_currentGroup)
        co_return;
    Group group = *_currentGroup;
    if (group.Pairings.empty()) {
        const std::uint64_t followed = FollowedChanges(group.IdGroup);
        const auto fresh = co_await _backend.GetGroup(group.IdGroup);
        quorrel::clock::checkAlive(guard);
        // Another group opened meanwhile: these pairs are not for its screen.
        if (!Showing(group.IdGroup, opening)) {
            quorrel::log::debug("Pairs of group " + group.IdGroup + " read after its screen closed: not shown");
            co_return;
        }
        // The state known here (published a moment ago) stays: the stored one may lag behind; so
        // does a newer record the group's listener brought meanwhile.
        if (fresh && FollowedChanges(group.IdGroup) == followed)
            TakeStoredGroup(*fresh);
        group = *_currentGroup;
    }
    co_await ShowCompleteRaffleResult(std::move(group));
}

void Manager::PublishRaffle()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup)
        return;
    _confirmationController.ShowConfirmation(
        wording("Manager", "Publicar resultado del sorteo: %1").arg(QString::fromStdString(_currentGroup->GroupName)));
    _confirmationController.ConfirmAction = [this, guard = _lifetime.guard()](bool result) {
        if (guard.alive())
            PublishRaffleConfirmed(result);
    };
}

void Manager::PublishRaffleConfirmed(bool result)
{
    if (!result || !_currentGroup)
        return;
    _backend.UpdateGroupState(_currentGroup->IdGroup, GroupType::publicado);
    _currentGroup->State = GroupType::publicado;
    _messageController.PublishMessage(wording("Manager", "Sorteo publicado"), MessageType::Successfully);
    ChangeCurrentGroupState(GroupType::publicado);
    ConfigureMenuGroupButtons();
    ConfigureGroupIcon();
}
