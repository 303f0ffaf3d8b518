// Jobs on the worker pool: what a job throws comes back as its outcome on the main loop instead of
// ending the app on the pool thread.
#include "voice/codec/VoiceJobs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

namespace quorrel::voice {
namespace {

struct Outcome {
    bool done = false;
    // Empty when the job threw; the error then holds the text.
    std::optional<int> value;
    QString error;
};

// Makes the asynchronous job look synchronous: it starts the work, then processes this thread's
// events until the callback has filled in the outcome. After 10 seconds it gives up and returns
// with done still false, which the test's ASSERT_TRUE reports instead of hanging.
Outcome run(std::function<int()> work)
{
    QObject context;
    Outcome outcome;
    RunOnPool<int>(&context, std::move(work), [&](std::optional<int> value, QString error) {
        outcome = {true, value, error};
    });
    QElapsedTimer waited;
    waited.start();
    while (!outcome.done && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return outcome;
}

// The table covers a normal result, an exception with a message of its own, bad_alloc with its
// fixed text, and a thrown int, which a handler for std::exception alone would let through.
TEST(VoiceJobsTest, AJobsResultOrWhatItThrewComesBackOnTheMainLoop)
{
    struct Case {
        const char* name;
        std::function<int()> work;
        std::optional<int> value;
        QString error;
    } cases[] = {
        {"result", [] { return 7; }, 7, {}},
        {"bad_alloc", []() -> int { throw std::bad_alloc(); }, std::nullopt, QStringLiteral("not enough memory")},
        {"runtime_error", []() -> int { throw std::runtime_error("no samples"); }, std::nullopt,
         QStringLiteral("no samples")},
        {"not an exception", []() -> int { throw 42; }, std::nullopt, QStringLiteral("unknown exception")},
    };
    for (const Case& c : cases) {
        // Names the case in each failure, since all of them share the same assertions.
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.work);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.error.toStdString(), c.error.toStdString());
    }
}

} // namespace
} // namespace quorrel::voice
