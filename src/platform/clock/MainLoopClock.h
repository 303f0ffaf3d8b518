#pragma once
// The app's clock: waits are Qt timers on the main loop.
//
// The end of a frame is the next turn of the event loop (a zero-time timer), which runs after the
// events already queued. Not thread-safe: create and use it on the main thread.

#include "platform/clock/Clock.h"

#include <QElapsedTimer>
#include <QObject>

namespace quorrel::clock {

class MainLoopClock final : public Clock {
public:
    MainLoopClock();

    void schedule(double delaySeconds, Action action) override;
    void scheduleEndOfFrame(Action action) override;
    [[nodiscard]] double elapsed() const override;
    [[nodiscard]] QDateTime currentDateTime() const override;

private:
    QObject _context; // owns the pending timers; they die with the clock
    QElapsedTimer _started;
};

} // namespace quorrel::clock
