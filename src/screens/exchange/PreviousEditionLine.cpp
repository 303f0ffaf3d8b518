/*
 * Hangs on Manager's GroupOpened hook and, for each opened group, starts a detached coroutine that
 * reads the group's history, then the group before it, and writes that group's name on the group
 * screen. After each of the two waits it checks that this object still lives before it uses any
 * member, and that its run is still the latest.
 */
#include "screens/exchange/PreviousEditionLine.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"

using quorrel::ui::wording;

namespace quorrel::screens {

PreviousEditionLine::PreviousEditionLine(MainScreen& screen, Manager& manager, FirebaseController& backend)
    : _screen(screen), _manager(manager), _backend(backend)
{
    // Other screens may use the same hook: it is chained, not replaced.
    _manager.GroupOpened = [this, previous = std::move(_manager.GroupOpened),
                            guard = _lifetime.guard()](const Group& group) {
        if (previous)
            previous(group);
        // Only this part needs the object, so the chained hook above is called even when the guard
        // is no longer alive.
        if (guard.alive())
            quorrel::clock::startDetached(
                Show(group), QStringLiteral("PreviousEditionLine"), [idGroup = group.IdGroup] {
                    quorrel::log::warning("Group " + idGroup + ": the previous edition's line not shown");
                });
    };
}

QCoro::Task<> PreviousEditionLine::Show(Group opened)
{
    // A new run makes an earlier Show that still waits stale: opening A and then B cannot end with
    // A's line under B.
    const auto run = _run.next();
    const auto guard = _lifetime.guard();
    auto* line = _screen.groupScreen->TextPreviousEdition;
    // Hidden before the first wait, so each early return below leaves no line from the group shown
    // before.
    line->setVisible(false);
    const auto history = co_await _backend.GetPreviousEdition(opened.IdGroup);
    quorrel::clock::checkAlive(guard);
    if (history.previous.empty() || !run.current())
        co_return;
    const auto previous = co_await _backend.GetGroup(history.previous);
    quorrel::clock::checkAlive(guard);
    const auto& current = _manager.GetCurrentGroup();
    // Shown only while the group it belongs to is still the open one.
    if (!previous || !run.current() || !current || current->IdGroup != opened.IdGroup)
        co_return;
    line->setText(
        wording("PreviousEditionLine", "Edición anterior: %1").arg(QString::fromStdString(previous->GroupName)));
    line->setVisible(true);
}

} // namespace quorrel::screens
