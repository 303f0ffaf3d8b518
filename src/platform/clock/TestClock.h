#pragma once
// A clock that only moves when a test advances it.
//
//     quorrel::clock::TestClock clock;
//     controller.PublishMessage("Hola", MessageType::Standard);
//     clock.advance(1.5); // the banner's hide routine has run
//
// `advance(s)` runs, in time order, every action whose time comes within the next `s` seconds,
// including actions that those actions schedule inside the window; actions due at the same time
// run in the order they were scheduled. End-of-frame actions are due now. Time then stands at the
// end of the window. Not thread-safe.

#include "platform/clock/Clock.h"

#include <cstdint>
#include <map>
#include <utility>

namespace quorrel::clock {

class TestClock final : public Clock {
public:
    // The wall clock starts at `start` (default: 24/12/2026 10:00 local time).
    explicit TestClock(QDateTime start = {});
    // Drops what is still waiting; the routines among it are unwound (see Clock.h).
    ~TestClock() override;
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void schedule(double delaySeconds, Action action) override;
    void scheduleEndOfFrame(Action action) override;
    [[nodiscard]] double elapsed() const override { return _now; }
    [[nodiscard]] QDateTime currentDateTime() const override;

    // Moves time forward by `seconds`, running what falls due (see above).
    void advance(double seconds);
    // Runs what is due now, end-of-frame actions included, without moving time.
    void endFrame() { advance(0); }
    // Number of actions still waiting.
    [[nodiscard]] std::size_t pending() const { return _queue.size(); }

private:
    // Keyed by (due time, order of scheduling) so ties keep their order.
    std::map<std::pair<double, std::uint64_t>, Action> _queue;
    std::uint64_t _sequence = 0;
    double _now = 0;
    QDateTime _start;
};

} // namespace quorrel::clock
