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

#include <QPointer>

using MessageType = Controllers::MessageController::MessageType;
using GroupType = Group::GroupType;

void Manager::Raffle()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup)
        return;
    _backend.Raffle(
        _currentGroup->IdGroup,
        [this, guard = _lifetime.guard()] {
            if (guard.alive())
                RaffleOK();
        },
        [this, guard = _lifetime.guard()](const std::string& message) {
            if (guard.alive())
                RaffleKO(QString::fromStdString(message));
        });
}

void Manager::RaffleKO(const QString& message)
{
    _screen.groupScreen->_raffleResultText->setText(message);
    quorrel::clock::startDetached(CleanRaffleResultMessage(), QStringLiteral("CleanRaffleResultMessage"));
}

void Manager::RaffleOK()
{
    _messageController.PublishMessage(QStringLiteral("¡Sorteo completado!"), MessageType::Successfully);
    quorrel::clock::startDetached(CleanRaffleResultMessage(), QStringLiteral("CleanRaffleResultMessage"));
}

QCoro::Task<> Manager::CleanRaffleResultMessage()
{
    // Each outcome's text stays its full time: only the routine of the latest outcome clears it.
    const std::uint64_t outcome = ++_raffleOutcome;
    co_await _clock.seconds(1.5, _lifetime);
    if (outcome == _raffleOutcome)
        _screen.groupScreen->_raffleResultText->setText(QString());
}

void Manager::ClickStoredGroup(const Group& group)
{
    quorrel::clock::startDetached(ShowCompleteRaffleResult(group), QStringLiteral("ShowCompleteRaffleResult"));
}

QCoro::Task<> Manager::ShowCompleteRaffleResult(Group group)
{
    // A later call takes the list over: this one stops at its next step.
    const std::uint64_t run = ++_raffleResultRun;
    const auto guard = _lifetime.guard();
    auto& view = *_screen.raffleResult;
    view._panelRaffleResult->setVisible(true);
    view._gridPairings->clear();
    for (const Pairing& pairing : group.Pairings) {
        QPointer<PairingUI> item = qobject_cast<PairingUI*>(view._gridPairings->instantiate(kPairingTemplate));
        const std::string giver = co_await _backend.GetDisplayName(pairing.Secret);
        quorrel::clock::checkAlive(guard);
        if (run != _raffleResultRun)
            co_return;
        const std::string receiver = co_await _backend.GetDisplayName(pairing.Visible);
        quorrel::clock::checkAlive(guard);
        if (run != _raffleResultRun)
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
    if (_currentGroup && _currentGroup->Pairings.empty()) {
        const std::string idGroup = _currentGroup->IdGroup;
        const auto fresh = co_await _backend.GetGroup(idGroup);
        quorrel::clock::checkAlive(guard);
        // The state known here (published a moment ago) stays: the stored one may lag behind.
        if (fresh)
            TakeStoredGroup(*fresh);
    }
    if (_currentGroup)
        co_await ShowCompleteRaffleResult(*_currentGroup);
}

void Manager::PublishRaffle()
{
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    if (!_currentGroup)
        return;
    _confirmationController.ShowConfirmation(QStringLiteral("Publicar resultado del sorteo: ")
                                             + QString::fromStdString(_currentGroup->GroupName));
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
    _messageController.PublishMessage(QStringLiteral("Sorteo publicado"), MessageType::Successfully);
    ChangeCurrentGroupState(GroupType::publicado);
    ConfigureMenuGroupButtons();
    ConfigureGroupIcon();
}
