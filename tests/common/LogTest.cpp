// The log's levels and captures, including captures that end while other threads write.
#include "common/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorrel::log {
namespace {

// Restores the minimum level a case changed.
class LogTest : public ::testing::Test {
protected:
    ~LogTest() override { setMinimumLevel(_before); }
    Level _before = minimumLevel();
};

TEST_F(LogTest, LevelNamesParseInAnyCaseAndNothingElse)
{
    struct Case {
        std::string name;
        std::optional<Level> level;
    };
    const std::vector<Case> cases = {
        {"debug", Level::Debug}, {"INFO", Level::Info},     {"Warning", Level::Warning}, {"error", Level::Error},
        {"", std::nullopt},      {"verbose", std::nullopt}, {"info ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLevel(c.name), c.level) << '"' << c.name << '"';
}

TEST_F(LogTest, TheStderrSinkWritesOnlyFromTheMinimumLevelUp)
{
    setMinimumLevel(Level::Info);
    testing::internal::CaptureStderr();
    debug("hidden detail");
    info("shown at info");
    error("shown error");
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[info] shown at info\n[error] shown error\n");

    setMinimumLevel(Level::Debug);
    testing::internal::CaptureStderr();
    debug("detail asked for");
    written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[debug] detail asked for\n");
}

TEST_F(LogTest, ACaptureReceivesEveryLevelWhateverTheMinimum)
{
    setMinimumLevel(Level::Error);
    EXPECT_FALSE(enabled(Level::Debug));
    {
        Capture capture;
        EXPECT_TRUE(enabled(Level::Debug));
        debug("a debug line");
        EXPECT_TRUE(capture.has(Level::Debug, "a debug line"));
    }
    EXPECT_FALSE(enabled(Level::Debug));
    EXPECT_TRUE(enabled(Level::Error));
}

TEST_F(LogTest, NestedCapturesForwardAndRestoreInOrder)
{
    Capture outer;
    {
        Capture inner(true);
        info("both");
    }
    info("outer only");
    EXPECT_TRUE(outer.has("both"));
    EXPECT_TRUE(outer.has("outer only"));
}

// A server thread keeps logging while captures begin and end on this thread; with the capture's
// lines freed in its destructor the writer appends to freed memory (a plain build crashes within
// these rounds, the sanitizer build reports it at once).
TEST_F(LogTest, CapturesThatEndWhileAnotherThreadWritesAreSafe)
{
    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::thread writer([&] {
        while (!stop.load()) {
            debug("server thread line with some length to it, so the vector grows now and then");
            ++written;
        }
    });
    while (written.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 50000; ++round) {
        Capture capture;
        debug("main thread line");
        EXPECT_TRUE(capture.has("main thread line"));
    }
    stop = true;
    writer.join();
}

} // namespace
} // namespace quorrel::log
