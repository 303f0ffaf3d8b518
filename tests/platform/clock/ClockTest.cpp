// The clock that timed routines wait on: the test clock's ordering rules, and the main-loop clock
// resuming a routine through real Qt timers.

#include "platform/clock/MainLoopClock.h"
#include "platform/clock/TestClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <string>
#include <vector>

using quorrel::clock::Clock;
using quorrel::clock::Lifetime;
using quorrel::clock::MainLoopClock;
using quorrel::clock::TestClock;

namespace {

// A routine that records each step, as screen routines do between their waits.
QCoro::Task<> poll(Clock& clock, std::vector<std::string>& steps, std::string name, double every, int times)
{
    static const Lifetime always;
    for (int i = 1; i <= times; ++i) {
        co_await clock.seconds(every, always);
        steps.push_back(name + std::to_string(i));
    }
}

TEST(TestClock, RunsRoutinesInTimeOrderOnlyWhenAdvanced)
{
    TestClock clock;
    std::vector<std::string> steps;
    poll(clock, steps, "banner", 1.5, 1);
    poll(clock, steps, "poll", 0.25, 8);
    poll(clock, steps, "login", 2, 1);

    clock.advance(0.1);
    EXPECT_TRUE(steps.empty());
    clock.advance(1.3); // t = 1.4: five polls
    EXPECT_EQ(steps.size(), 5u);
    clock.advance(0.6); // t = 2.0; at equal times the earlier scheduled wait runs first
    const std::vector<std::string> expected{"poll1",   "poll2", "poll3", "poll4",  "poll5",
                                            "banner1", "poll6", "poll7", "login1", "poll8"};
    EXPECT_EQ(steps, expected);
    EXPECT_DOUBLE_EQ(clock.elapsed(), 2.0);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(TestClock, TimeStandsAtEachActionWhileItRuns)
{
    TestClock clock;
    std::vector<double> seenAt;
    clock.schedule(0.5, [&] { seenAt.push_back(clock.elapsed()); });
    clock.schedule(-3, [&] { seenAt.push_back(clock.elapsed()); }); // negative counts as now
    clock.advance(1);
    EXPECT_EQ(seenAt, (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(clock.currentDateTime(), QDateTime(QDate(2026, 12, 24), QTime(10, 0, 1)));
}

TEST(TestClock, EndOfFrameRunsAfterWorkAlreadyDueAndBeforeLaterWaits)
{
    TestClock clock;
    std::vector<std::string> steps;
    clock.schedule(0, [&] {
        steps.push_back("due");
        clock.scheduleEndOfFrame([&] { steps.push_back("end of frame"); });
    });
    clock.schedule(0.01, [&] { steps.push_back("later"); });
    clock.endFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"due", "end of frame"}));
    clock.advance(0.01);
    EXPECT_EQ(steps.back(), "later");
}

TEST(TestClock, RoutineWaitingForEndOfFrameResumesOnEndFrame)
{
    TestClock clock;
    bool resumed = false;
    Lifetime owner;
    [](Clock& c, bool& flag, const Lifetime& o) -> QCoro::Task<> {
        co_await c.endOfFrame(o);
        flag = true;
    }(clock, resumed, owner);
    EXPECT_FALSE(resumed);
    clock.endFrame();
    EXPECT_TRUE(resumed);
}

// A poll that a Wakeup can end early: woken, it goes on at the end of that frame and only once;
// not woken, at its delay as before.
TEST(TestClock, AWokenWaitGoesOnAtTheEndOfTheFrameAndOnlyOnce)
{
    TestClock clock;
    Lifetime owner;
    quorrel::clock::Wakeup changed;
    std::vector<double> resumedAt;
    [](Clock& c, quorrel::clock::Wakeup& early, std::vector<double>& at, const Lifetime& o) -> QCoro::Task<> {
        for (int i = 0; i < 2; ++i) {
            co_await c.seconds(2, o, early);
            at.push_back(c.elapsed());
        }
    }(clock, changed, resumedAt, owner);

    clock.advance(0.5);
    changed.wake();
    changed.wake(); // a second wake before the routine ran changes nothing
    EXPECT_TRUE(resumedAt.empty()) << "it goes on at the end of the frame, not inside wake()";
    clock.endFrame();
    EXPECT_EQ(resumedAt, (std::vector<double>{0.5}));
    clock.advance(2); // the first wait's timer comes due now and must not resume it again
    EXPECT_EQ(resumedAt, (std::vector<double>{0.5, 2.5}));
    changed.wake(); // nobody waits: nothing happens
    clock.advance(5);
    EXPECT_EQ(resumedAt.size(), 2u);
}

TEST(MainLoopClock, ResumesRoutinesOnTheQtEventLoopInOrder)
{
    int argc = 1;
    char name[] = "clock_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MainLoopClock clock;
    std::vector<std::string> steps;
    // Waits that start together, so their order does not depend on how late a busy machine runs them.
    poll(clock, steps, "slow", 0.03, 1);
    poll(clock, steps, "fast", 0.01, 1);
    poll(clock, steps, "middle", 0.02, 1);
    Lifetime owner;
    [](Clock& c, std::vector<std::string>& s, const Lifetime& o) -> QCoro::Task<> {
        co_await c.endOfFrame(o);
        s.push_back("frame");
    }(clock, steps, owner);

    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    clock.schedule(0.05, [&] { loop.quit(); });
    loop.exec();
    EXPECT_EQ(steps, (std::vector<std::string>{"frame", "fast1", "middle1", "slow1"}));
    EXPECT_GE(clock.elapsed(), 0.03);
}

} // namespace
