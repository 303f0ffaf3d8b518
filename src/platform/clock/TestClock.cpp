#include "platform/clock/TestClock.h"

#include <algorithm>

namespace quorrel::clock {

TestClock::TestClock(QDateTime start)
    : _start(start.isValid() ? std::move(start) : QDateTime(QDate(2026, 12, 24), QTime(10, 0)))
{
}

TestClock::~TestClock()
{
    // An unwound routine may still schedule while it goes: drop in rounds until nothing is left.
    while (!_queue.empty()) {
        auto dropping = std::move(_queue);
        _queue.clear();
        dropping.clear();
    }
}

void TestClock::schedule(double delaySeconds, Action action)
{
    _queue.emplace(std::pair{_now + std::max(0.0, delaySeconds), _sequence++}, std::move(action));
}

void TestClock::scheduleEndOfFrame(Action action) { schedule(0, std::move(action)); }

QDateTime TestClock::currentDateTime() const { return _start.addMSecs(static_cast<qint64>(_now * 1000.0)); }

void TestClock::advance(double seconds)
{
    // Tolerance so that 10 × 0.2 s reaches a routine due at 2 s despite rounding.
    constexpr double epsilon = 1e-9;
    const double end = _now + std::max(0.0, seconds);
    while (!_queue.empty() && _queue.begin()->first.first <= end + epsilon) {
        auto node = _queue.extract(_queue.begin());
        _now = std::max(_now, node.key().first);
        node.mapped()();
    }
    _now = end;
}

} // namespace quorrel::clock
