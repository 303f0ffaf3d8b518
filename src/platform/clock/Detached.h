#pragma once
// The one way to start a routine that nobody awaits.
//
//     quorrel::clock::startDetached(WaitLogin(type, attempt), QStringLiteral("WaitLogin"),
//                                   [this, guard = _lifetime.guard()] { if (guard.alive()) ...; });
//
// A QCoro task that is dropped keeps its exception and loses it. startDetached awaits the routine
// instead: when it throws, one error line "<what>: <exception text>" is written and `onFailure`
// runs on the main loop (at once when the routine fails on the main thread, else queued to it).
// OwnerGone (Lifetime.h), the unwinding of a routine whose owner is gone, is not a failure: no line,
// no failure action. A failure action that throws is logged the same way and goes no further.
// The failure action is required: it tells the person, puts back what the routine would have, or
// at least logs what follows from the failure.
//
// The routine runs as before: up to its first wait inside the call, the rest on its own.
// Threads: call on the thread whose event loop resumes the routine.

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorrel::clock {

void startDetached(QCoro::Task<> routine, QString what, std::function<void()> onFailure);

} // namespace quorrel::clock
