#pragma once
// The clock that timed routines wait on.
//
// A timed routine is a QCoro coroutine on the Qt main loop that waits between its steps, each wait
// naming the owner whose lifetime the routine shares (Lifetime.h):
//
//     QCoro::Task<> Manager::WaitLogin(LOGIN_TYPE type) {
//         co_await _clock.seconds(2, _lifetime);
//         ...
//     }
//
// Start a routine that nobody awaits with startDetached (Detached.h): it runs until its first wait
// and finishes on its own. A wait never resumes into a dead owner: when the owner is gone by the
// time the wait is over, or the clock is destroyed with the wait pending, the routine is unwound
// with OwnerGone. The app uses MainLoopClock; tests use TestClock and advance it, so no test waits
// through real seconds. Not thread-safe: use a clock only on the thread that runs the main loop.
//
// A poll whose outcome also arrives as a call waits on a Wakeup too, so it goes on at once:
//
//     while (!_connected)
//         co_await _clock.seconds(0.2, _lifetime, _connectionChanged); // the handler wakes it

#include "platform/clock/Lifetime.h"

#include <QDateTime>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace quorrel::clock {

class Clock;

namespace detail {
// Resumes a waiting routine once: when the first of its scheduled actions runs, or, when every
// copy of them is dropped unrun (the clock is going away), with the wait marked dropped.
class Resumer {
public:
    Resumer(std::coroutine_handle<> routine, bool& dropped) : _routine(routine), _dropped(dropped) {}
    ~Resumer()
    {
        if (_routine) {
            _dropped = true;
            std::exchange(_routine, {}).resume();
        }
    }
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    void run()
    {
        if (_routine)
            std::exchange(_routine, {}).resume();
    }

private:
    std::coroutine_handle<> _routine;
    bool& _dropped;
};
} // namespace detail

// Ends a routine's wait early (see Clock::seconds with a Wakeup). Main loop only, like the clock.
class Wakeup {
public:
    // The routine waiting on this, if any, goes on at the end of the current frame.
    void wake();

private:
    friend class Clock;
    Clock* _clock = nullptr;
    std::weak_ptr<detail::Resumer> _waiting;
};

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

    // Awaitable: resumes the routine `delaySeconds` from now, or unwinds it (OwnerGone) when
    // `owner` has ended by then.
    [[nodiscard]] auto seconds(double delaySeconds, Guard owner)
    {
        return Wait{*this, std::move(owner), delaySeconds, false};
    }
    [[nodiscard]] auto seconds(double delaySeconds, const Lifetime& owner)
    {
        return seconds(delaySeconds, owner.guard());
    }
    // The same, ending early when `early` is woken first.
    [[nodiscard]] auto seconds(double delaySeconds, const Lifetime& owner, Wakeup& early)
    {
        return Wait{*this, owner.guard(), delaySeconds, false, false, &early};
    }
    // Awaitable: resumes the routine at the end of the current frame (same owner rule).
    [[nodiscard]] auto endOfFrame(Guard owner) { return Wait{*this, std::move(owner), 0, true}; }
    [[nodiscard]] auto endOfFrame(const Lifetime& owner) { return endOfFrame(owner.guard()); }

private:
    friend class Wakeup;

    struct Wait {
        Clock& clock;
        Guard owner;
        double delaySeconds;
        bool endOfFrame;
        bool dropped = false;
        Wakeup* early = nullptr;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> routine)
        {
            // Shared: Action is copyable, and whichever copy goes last decides.
            auto resumer = std::make_shared<detail::Resumer>(routine, dropped);
            if (early) {
                early->_clock = &clock;
                early->_waiting = resumer;
            }
            Action resume = [resumer] { resumer->run(); };
            if (endOfFrame)
                clock.scheduleEndOfFrame(std::move(resume));
            else
                clock.schedule(delaySeconds, std::move(resume));
        }
        void await_resume() const
        {
            if (dropped || owner.expired())
                throw OwnerGone();
        }
    };
};

inline void Wakeup::wake()
{
    if (auto waiting = _waiting.lock())
        _clock->scheduleEndOfFrame([waiting] { waiting->run(); });
    _waiting.reset();
}

} // namespace quorrel::clock
