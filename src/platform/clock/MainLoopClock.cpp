/*
 * Implements the clock with single-shot Qt timers bound to a context object, so pending actions
 * are dropped when the clock is destroyed.
 */
#include "platform/clock/MainLoopClock.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorrel::clock {

// elapsed() counts from here.
MainLoopClock::MainLoopClock() { _started.start(); }

void MainLoopClock::schedule(double delaySeconds, Action action)
{
    Q_ASSERT_X(QThread::currentThread() == _context.thread(), "MainLoopClock", "used on its own thread only");
    // Negative delays are clamped before rounding to whole milliseconds: 1.5 gives 1500, -2 gives
    // 0, and 0.0004 also gives 0.
    const auto milliseconds = static_cast<int>(std::lround(std::max(0.0, delaySeconds) * 1000.0));
    // Precise timers: the coarse default may fire 5% early, and the banner's 1.5 s is visible.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &_context, std::move(action));
}

void MainLoopClock::scheduleEndOfFrame(Action action)
{
    Q_ASSERT_X(QThread::currentThread() == _context.thread(), "MainLoopClock", "used on its own thread only");
    QTimer::singleShot(0, &_context, std::move(action));
}

double MainLoopClock::elapsed() const { return static_cast<double>(_started.nsecsElapsed()) / 1e9; }

QDateTime MainLoopClock::currentDateTime() const { return QDateTime::currentDateTime(); }

} // namespace quorrel::clock
