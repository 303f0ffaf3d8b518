// The shown reminders on real files: once per group, kind and day, a restart, and files they
// cannot use.
#include "messaging/cache/ShownReminders.h"
#include "common/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using quorrel::log::Capture;

namespace {

// Checks ShownReminders against real files, because the answers that matter are those that outlive
// one object. SetUp gives the test an empty folder; the test marks reminders through one
// ShownReminders, flushes, then builds another on the same folder and asks again. A file it could
// not read is found through asideFiles, by its name prefix.
class ShownRemindersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests running at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path()
            / ("quorrel-reminders-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<fs::path> asideFiles() const
    {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("reminders.json.corrupt-"))
                out.push_back(entry.path());
        return out;
    }

    fs::path folder;
};

} // namespace

TEST_F(ShownRemindersTest, EachGroupKindAndDayOnceAlsoAfterARestart)
{
    {
        ShownReminders shown(folder);
        EXPECT_TRUE(shown.MarkShown("g1", "draw", "2026-12-20"));
        EXPECT_FALSE(shown.MarkShown("g1", "draw", "2026-12-20"));
        EXPECT_TRUE(shown.MarkShown("g1", "gift", "2026-12-20")) << "another kind";
        EXPECT_TRUE(shown.MarkShown("g2", "draw", "2026-12-20")) << "another group";
        EXPECT_TRUE(shown.Flush());
    }
    // The first object is already destroyed, so a false below can only come from the file.
    ShownReminders again(folder);
    EXPECT_FALSE(again.MarkShown("g1", "draw", "2026-12-20"));
    EXPECT_FALSE(again.MarkShown("g2", "draw", "2026-12-20"));
    EXPECT_TRUE(again.MarkShown("g1", "draw", "2026-12-21")) << "a date moved to another day is reminded again";
}

TEST_F(ShownRemindersTest, AFileItCannotReadIsMovedAsideNeverOverwritten)
{
    // The first text is cut short; the others are valid JSON of the wrong shape: a top-level
    // array, a list under g1, a number under draw.
    for (const std::string bad :
         {"{\"shown\":", "[]", R"({"shown":{"g1":["draw"]}})", R"({"shown":{"g1":{"draw":1}}})"}) {
        SCOPED_TRACE(bad);
        // Without this, the previous round's file would make the count below 2.
        for (const auto& aside : asideFiles())
            fs::remove(aside);
        // The temporary stream closes at the end of this statement, so the text is written before
        // the constructor runs.
        std::ofstream(folder / ShownReminders::kFileName, std::ios::binary) << bad;
        Capture capture;
        ShownReminders shown(folder);
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(capture.contains("Shown reminders file")) << "logged";
        EXPECT_TRUE(shown.MarkShown("g1", "draw", "2026-12-20")) << "starts empty";
        EXPECT_TRUE(shown.Flush());
        std::ifstream kept(aside[0], std::ios::binary);
        std::ostringstream text;
        text << kept.rdbuf();
        EXPECT_EQ(text.str(), bad) << "the unreadable file is kept as it was";
        EXPECT_FALSE(ShownReminders(folder).MarkShown("g1", "draw", "2026-12-20"));
    }
}
