// The group screen's invitation: the short code beside the long one, and "Compartir".
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "platform/share/ShareText.h"
#include "presentation/MessageController.h"
#include "records/ShortCode.h"
#include "screens/InvitationText.h"
#include "screens/MainScreen.h"

using quorrel::ui::wording;

using MessageType = Controllers::MessageController::MessageType;
using quorrel::platform::share::ShareOutcome;

namespace {
// Both invitation paths depend on this test: ShowShortCode asks for no code when it is false, and
// ShareInvitationAsync narrows its request.
bool mayStillJoin(const Group& group) { return group.State == Group::GroupType::abierto; }
} // namespace

// `open` alone decides over the long code and its buttons; the short code has further conditions
// and shows only when all of them hold.
void Manager::ShowInvitationCodes(bool open)
{
    auto& view = *_screen.groupScreen;
    // The codes invite while members may still join to take part in the draw.
    for (auto* invitation : std::initializer_list<quorrel::ui::Element*>{view.TextLabelGroupCode, view.TextGroupCode,
                                                                         view.BtCopyGroupCode, view.BtShareGroupCode})
        invitation->setVisible(open);
    // `_shortCode` outlives a change of screen, so its group must match the open one. With a code
    // kept for group A while group B is open, only B's long code shows.
    const bool shortCode = open && _currentGroup && _shortCodeGroup == _currentGroup->IdGroup && !_shortCode.empty();
    view.TextGroupShortCode->setText(shortCode ? QString::fromStdString(quorrel::records::ShownShortCode(_shortCode))
                                               : QString());
    view.TextGroupShortCode->setVisible(shortCode);
    // The label tells the long code from the short one, so it appears only when both are on
    // screen.
    view.TextLabelGroupLongCode->setVisible(shortCode);
}

QCoro::Task<> Manager::ShowShortCode(Group group, quorrel::clock::SupersedeCounter::Ticket opening)
{
    // Taken before the early return, so even a call for a group no longer open to members outdates
    // an earlier request still waiting.
    const auto run = _shortCodeRun.next();
    if (_shortCodeGroup != group.IdGroup) {
        // Another group's code must go before the wait. For the same group the known code stays
        // while it is read again.
        _shortCodeGroup = group.IdGroup;
        _shortCode.clear();
    }
    if (!mayStillJoin(group))
        co_return;
    const auto guard = _lifetime.guard();
    const auto answer = co_await _backend.ShortCodeOf(group.IdGroup, group.AdminUser == _backend.userApp.Id);
    quorrel::clock::checkAlive(guard);
    // A failed answer leaves the known code as it was, while a successful but empty one replaces
    // it and so hides the short code.
    if (!run.current() || !Showing(group.IdGroup, opening) || answer.failed)
        co_return;
    _shortCode = answer.code;
    // Judged by `_currentGroup`, not the `group` copy, whose state may be out of date after the
    // wait.
    ShowInvitationCodes(_currentGroup && mayStillJoin(*_currentGroup));
}

void Manager::ShareInvitation()
{
    if (!_currentGroup)
        return;
    _screen.groupScreen->BtShareGroupCode->setInteractable(false);
    // The coroutine gets its own copy of the group, so opening another one meanwhile doesn't
    // change what is shared.
    quorrel::clock::startDetached(ShareInvitationAsync(*_currentGroup), QStringLiteral("ShareInvitation"),
                                  NoticeOnFailure(wording("Manager", "No se ha podido compartir la invitación")));
}

QCoro::Task<> Manager::ShareInvitationAsync(Group group)
{
    const auto guard = _lifetime.guard();
    const bool admin = group.AdminUser == _backend.userApp.Id;
    // There is no early return here as in ShowShortCode, so the state of the group goes into the
    // flag instead.
    const auto answer = co_await _backend.ShortCodeOf(group.IdGroup, admin && mayStillJoin(group));
    quorrel::clock::checkAlive(guard);
    _screen.groupScreen->BtShareGroupCode->setInteractable(true);
    // Without a short code the long one alone invites as well.
    if (_shortCodeGroup == group.IdGroup && !answer.code.empty()) {
        // Kept only if the short code shown is still this group's; the text shared below uses the
        // answer either way.
        _shortCode = answer.code;
        ShowInvitationCodes(_currentGroup && _currentGroup->IdGroup == group.IdGroup && mayStillJoin(*_currentGroup));
    }
    quorrel::log::debug("SHARE INVITATION FOR GROUP: " + group.IdGroup);
    switch (quorrel::platform::share::ShareText(
        quorrel::screens::InvitationText(group.GroupName, answer.code, group.IdGroup))) {
    case ShareOutcome::Shared: break;
    case ShareOutcome::CopiedToClipboard:
        _messageController.PublishMessage(
            wording("Manager", "Invitación copiada en el portapapeles: pégala donde quieras enviarla"),
            MessageType::Standard);
        break;
    case ShareOutcome::Failed:
        _messageController.PublishMessage(wording("Manager", "No se ha podido compartir la invitación"),
                                          MessageType::Error);
        break;
    }
}
