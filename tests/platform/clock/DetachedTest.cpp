// Routines that nobody awaits: a routine's failure reaches the log and its failure action, and a
// routine whose owner (or clock) goes away mid-wait is unwound without touching the owner.

#include "platform/clock/Detached.h"
#include "common/Log.h"
#include "platform/clock/TestClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using quorrel::clock::Guard;
using quorrel::clock::Lifetime;
using quorrel::clock::OwnerGone;
using quorrel::clock::startDetached;
using quorrel::clock::TestClock;
using quorrel::log::Level;

namespace {

// An owner of a timed routine: it records its steps in a list that outlives it, and its
// destructor poisons its state so that a resume into it would show (and ASan would catch it).
struct Owner {
    explicit Owner(TestClock& clock, std::vector<std::string>& steps) : clock(clock), steps(steps) {}
    ~Owner()
    {
        // Ending the lifetime comes first, while the members are still intact, so that no pending
        // wait can resume twoSteps() into a half-destroyed object.
        lifetime.end();
        steps.push_back("destroyed");
    }
    QCoro::Task<> twoSteps()
    {
        // Both waits name the owner's lifetime because the code after each one uses members
        // through `this`.
        co_await clock.seconds(1, lifetime);
        steps.push_back("first");
        co_await clock.seconds(1, lifetime);
        steps.push_back("second");
    }
    TestClock& clock;
    std::vector<std::string>& steps;
    Lifetime lifetime;
};

// The text is taken by value, so it is copied into the routine's frame and is still there after
// the wait. The clock and the owner are references and must outlive the routine.
QCoro::Task<> failAfter(TestClock& clock, const Lifetime& owner, double seconds, std::string text)
{
    co_await clock.seconds(seconds, owner);
    throw std::runtime_error(text);
}

TEST(StartDetached, AFailingRoutineWritesOneErrorLineAndRunsItsFailureAction)
{
    TestClock clock;
    Lifetime owner;
    quorrel::log::Capture log;
    int failures = 0;
    startDetached(failAfter(clock, owner, 2, "chat id is not a key"), QStringLiteral("JoinGroup"), [&] { ++failures; });
    EXPECT_EQ(failures, 0);
    // The failure and its action both happen inside this call, so the count can be checked right
    // after it without an event loop.
    clock.advance(2);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.has(Level::Error, "JoinGroup: chat id is not a key"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(StartDetached, FailuresBeforeTheFirstWaitAndOfAnyKindAreReported)
{
    quorrel::log::Capture log;
    int failures = 0;
    startDetached(
        []() -> QCoro::Task<> {
            throw std::logic_error("at once");
            co_return;
        }(),
        QStringLiteral("Now"), [&] { ++failures; });
    startDetached(
        []() -> QCoro::Task<> {
            throw 42;
            co_return;
        }(),
        QStringLiteral("Odd"), [] {});
    // A failure action that throws is logged too, and goes no further.
    startDetached(
        []() -> QCoro::Task<> {
            throw std::runtime_error("x");
            co_return;
        }(),
        QStringLiteral("Chain"), [] { throw std::runtime_error("action broke"); });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.has(Level::Error, "Now: at once"));
    EXPECT_TRUE(log.has(Level::Error, "Odd: unknown exception"));
    EXPECT_TRUE(log.has(Level::Error, "Chain: failure action: action broke"));
}

TEST(StartDetached, ARoutineThatEndsWellOrWhoseOwnerIsGoneIsNoFailure)
{
    TestClock clock;
    quorrel::log::Capture log;
    int failures = 0;
    std::vector<std::string> steps;
    auto owner = std::make_unique<Owner>(clock, steps);
    startDetached(owner->twoSteps(), QStringLiteral("TwoSteps"), [&] { ++failures; });
    // The first wait ends at t = 1 and the second would be due at t = 2. The owner is destroyed in
    // between, and advancing to t = 6 passes that moment, so a wrong resume would add "second" to
    // the list.
    clock.advance(1);
    owner.reset(); // mid-routine: the second wait must not resume into it
    clock.advance(5);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "destroyed"}));
    startDetached(
        []() -> QCoro::Task<> {
            // OwnerGone is treated as a quiet end even when a routine throws it directly: no log
            // line and no failure action.
            throw OwnerGone();
            co_return;
        }(),
        QStringLiteral("Gone"), [&] { ++failures; });
    startDetached([]() -> QCoro::Task<> { co_return; }(), QStringLiteral("Fine"), [&] { ++failures; });
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(ClockLifetime, AWaitOfAnEndedOwnerUnwindsItsRoutineAndRunsNoFurther)
{
    TestClock clock;
    std::vector<std::string> steps;
    bool unwound = false;
    {
        // The owner's scope closes at t = 0, a second before the wait is due. Both flags are read
        // only after the clock has advanced, so the test doesn't fix at which of the two moments
        // the unwinding happens.
        Lifetime owner;
        [](TestClock& c, const Lifetime& o, std::vector<std::string>& s, bool& u) -> QCoro::Task<> {
            // A local's destructor shows that the routine's frame is unwound, not abandoned.
            struct Marker {
                bool& flag;
                ~Marker() { flag = true; }
            } marker{u};
            co_await c.seconds(1, o);
            s.push_back("resumed");
        }(clock, owner, steps, unwound);
    }
    clock.advance(1);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(unwound);
}

TEST(ClockLifetime, AClockDestroyedWithWaitsPendingUnwindsTheirRoutines)
{
    Lifetime owner;
    int unwound = 0;
    int resumed = 0;
    {
        TestClock clock;
        for (int i = 0; i < 3; ++i)
            startDetached(
                [](TestClock& c, const Lifetime& o, int& u, int& r) -> QCoro::Task<> {
                    struct Marker {
                        int& count;
                        ~Marker() { ++count; }
                    } marker{u};
                    co_await c.seconds(10, o);
                    ++r;
                }(clock, owner, unwound, resumed),
                QStringLiteral("Pending"), [] { ADD_FAILURE() << "an unwound routine is no failure"; });
    }
    EXPECT_EQ(unwound, 3);
    EXPECT_EQ(resumed, 0);
}

TEST(StartDetached, AFailureOnAnotherThreadRunsItsActionOnTheMainLoop)
{
    int argc = 1;
    char name[] = "clock_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quorrel::log::Capture log;
    // Stays null if the action never runs, so a timeout ends in a failed comparison with
    // app.thread().
    QThread* ranOn = nullptr;
    QEventLoop loop;
    QThread worker;
    worker.start();
    // The routine fails on the worker thread; its failure action must run on the main thread.
    auto* context = new QObject;
    // A queued call runs in the thread its context object belongs to, so moving the object is what
    // puts startDetached on the worker. It has no parent because Qt doesn't move objects that have
    // one.
    context->moveToThread(&worker);
    QMetaObject::invokeMethod(
        context,
        [&, context] {
            startDetached(
                []() -> QCoro::Task<> {
                    throw std::runtime_error("on a worker");
                    co_return;
                }(),
                QStringLiteral("Worker"),
                [&] {
                    ranOn = QThread::currentThread();
                    loop.quit();
                });
            context->deleteLater();
        },
        Qt::QueuedConnection);
    // Ends the loop after five seconds, so a lost failure action can't hang the test.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // The worker must have finished before this function returns: its lambda refers to locals
    // here, and a QThread may not be destroyed while it runs.
    worker.quit();
    worker.wait();
    EXPECT_EQ(ranOn, app.thread());
    EXPECT_TRUE(log.has(Level::Error, "Worker: on a worker"));
}

} // namespace
