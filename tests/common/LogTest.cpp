// The log's levels and captures, including captures that end while other threads write.
#include "common/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <regex>
#include <sstream>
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
    flush();
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[info] shown at info\n[error] shown error\n");

    setMinimumLevel(Level::Debug);
    testing::internal::CaptureStderr();
    debug("detail asked for");
    flush();
    written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[debug] detail asked for\n");
}

// stderr is a pipe nobody reads yet (a parent process busy elsewhere): logging goes on at once,
// and once the pipe is read every line is there, in order, or counted where it was dropped.
TEST_F(LogTest, AStderrNobodyReadsNeverHoldsTheLoggerUpAndDroppedLinesAreCounted)
{
    setMinimumLevel(Level::Info);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);

    constexpr int kLines = 20000;
    const std::string filler(1000, 'x'); // 20 MB in all, far more than the pipe and the queue hold
    auto logging = std::async(std::launch::async, [&] {
        for (int line = 0; line < kLines; ++line)
            info(std::to_string(line) + " " + filler);
    });
    // Only a logger stuck on the full pipe takes long here.
    const bool loggedWithoutReader = logging.wait_for(std::chrono::seconds(30)) == std::future_status::ready;

    std::string output;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(got));
    });
    logging.wait();
    flush();
    dup2(savedStderr, STDERR_FILENO); // the pipe's last writer goes: the reader sees its end
    close(savedStderr);
    reader.join();
    close(pipeEnds[0]);
    ASSERT_TRUE(loggedWithoutReader);

    int expected = 0;
    int dropped = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, std::regex(R"(\[warning\] (\d+) log lines dropped: .*)"))) {
            dropped += std::stoi(match[1]);
            expected += std::stoi(match[1]);
            continue;
        }
        ASSERT_EQ(line, "[info] " + std::to_string(expected) + " " + filler);
        ++expected;
    }
    EXPECT_EQ(expected, kLines);
    EXPECT_GT(dropped, 0);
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
