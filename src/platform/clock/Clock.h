#pragma once
// The clock that timed routines wait on.
//
// A timed routine is a QCoro coroutine on the Qt main loop that waits between its steps:
//
//     QCoro::Task<> Manager::WaitLogin(LOGIN_TYPE type) {
//         co_await _clock.seconds(2);
//         ...
//     }
//
// Start a routine by calling it and dropping the returned task: it runs until its first wait and
// finishes on its own. The app uses MainLoopClock; tests use TestClock and advance it, so no test
// waits through real seconds. Not thread-safe: use a clock only on the thread that runs the main loop.

#include <QDateTime>

#include <coroutine>
#include <functional>

namespace quorrel::clock {

class Clock {
public:
    using Action = std::function<void()>;

    virtual ~Clock() = default;

    // Runs `action` once, `delaySeconds` from now (a negative delay counts as zero).
    virtual void schedule(double delaySeconds, Action action) = 0;
    // Runs `action` at the end of the current frame, after the work already due now.
    virtual void scheduleEndOfFrame(Action action) = 0;
    // Seconds since the clock started (monotonic).
    [[nodiscard]] virtual double elapsed() const = 0;
    // The wall-clock time, local time zone.
    [[nodiscard]] virtual QDateTime currentDateTime() const = 0;

    // Awaitable: resumes the routine `delaySeconds` from now.
    [[nodiscard]] auto seconds(double delaySeconds) { return Wait{*this, delaySeconds, false}; }
    // Awaitable: resumes the routine at the end of the current frame.
    [[nodiscard]] auto endOfFrame() { return Wait{*this, 0, true}; }

private:
    struct Wait {
        Clock& clock;
        double delaySeconds;
        bool endOfFrame;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> routine) const {
            const Action resume = [routine] { routine.resume(); };
            if (endOfFrame)
                clock.scheduleEndOfFrame(resume);
            else
                clock.schedule(delaySeconds, resume);
        }
        void await_resume() const noexcept {}
    };
};

} // namespace quorrel::clock
