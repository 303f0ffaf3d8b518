// The unread marks on real files: counting, a restart, and files they cannot use.
#include "messaging/cache/UnreadMarks.h"
#include "common/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using quorrel::log::Capture;

namespace {

class UnreadMarksTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("quorrel-unread-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<fs::path> asideFiles() const
    {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("unread.json.corrupt-"))
                out.push_back(entry.path());
        return out;
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
};

} // namespace

TEST_F(UnreadMarksTest, CountsWhatWasNotShownAndKeepsItAcrossARestart)
{
    {
        UnreadMarks marks(folder);
        EXPECT_EQ(marks.Unread("c1", {"m1", "m2"}), 2) << "a chat never opened here counts all it lists";
        marks.MarkShown("c1", {"m1", "m2"});
        EXPECT_EQ(marks.Unread("c1", {"m1", "m2", "m3", "m4"}), 2);
        marks.MarkShown("c1", {"m3"});
        marks.MarkShown("c2", {});
        EXPECT_EQ(marks.Unread("c2", {"x"}), 1);
        EXPECT_TRUE(marks.Flush());
    }
    UnreadMarks again(folder);
    EXPECT_EQ(again.Unread("c1", {"m1", "m2", "m3", "m4"}), 1);
    EXPECT_EQ(again.Unread("c1", {"m3"}), 0) << "a message shown still counts as shown when others went";
    EXPECT_EQ(again.Unread("c3", {}), 0);
}

TEST_F(UnreadMarksTest, AFileItCannotReadIsMovedAsideNeverOverwritten)
{
    for (const std::string bad : {"{\"chats\":", "[]", R"({"chats":{"c1":[1]}})", R"({"chats":{"c1":"m1"}})"}) {
        SCOPED_TRACE(bad);
        for (const auto& aside : asideFiles())
            fs::remove(aside);
        std::ofstream(folder / UnreadMarks::kFileName, std::ios::binary) << bad;
        Capture capture;
        UnreadMarks marks(folder);
        EXPECT_EQ(marks.Unread("c1", {"m1"}), 1);
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read(aside[0]), bad) << "the unreadable file is kept as it was";
        EXPECT_TRUE(capture.contains("Unread marks file")) << "logged";
        marks.MarkShown("c1", {"m1"});
        EXPECT_TRUE(marks.Flush());
        EXPECT_EQ(read(aside[0]), bad);
        EXPECT_EQ(UnreadMarks(folder).Unread("c1", {"m1"}), 0);
    }
}
