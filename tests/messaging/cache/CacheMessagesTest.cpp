// The message cache on real files: first run, duplicates, restart, and files it cannot use.
#include "messaging/cache/CacheMessages.h"
#include "common/Log.h"
#include "records/JsonForm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using quorrel::log::Capture;
using quorrel::log::Level;

namespace {

// Runs the cache on a folder of its own for each test and judges it by the file's bytes or by a
// second cache opened on the same folder. An added message can be looked up at once, while the
// file is written in the background: Flush waits for that and says whether it succeeded, and the
// destructor writes what is still pending. A test must therefore flush or destroy a cache before
// it looks at the file. Content planted in messages.json has to be there before the cache is
// built, because it is read at construction.
class CacheMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart, and the test name keeps tests
        // within one process apart.
        folder = fs::temp_directory_path()
            / ("quorrel-cache-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed may have left a folder with this name, and its messages would be
        // loaded as if they belonged to this test.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Takes plain text and ends up holding it enciphered: content is the cipher text, and
    // GetContent gives back "hola " and the id.
    static Message message(const std::string& id, const std::string& chat = "c1")
    {
        Message m("hola " + id, "u1", "QUORREL", "24/12/2026 20:15:00", chat, "text");
        m.id = id;
        return m;
    }

    std::string fileText(const fs::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The temporary stream is closed at the end of the statement, so the text is on file before a
    // cache is built.
    void writeFile(const std::string& text) const { std::ofstream(folder / "messages.json", std::ios::binary) << text; }

    // The order of a directory listing is unspecified, so callers with more than one result must
    // not rely on it.
    std::vector<fs::path> asideFiles() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("messages.json.corrupt-"))
                found.push_back(entry.path());
        return found;
    }

    fs::path folder;
};

} // namespace

TEST_F(CacheMessagesTest, FirstAdditionCreatesFileWithExactlyThatMessage)
{
    Capture log;
    CacheMessages cache(folder);
    EXPECT_TRUE(cache.Messages().empty());
    EXPECT_TRUE(log.has("JSON MESSAGES NULL"));
    Message m = message("m1");
    cache.AddMessage(m);
    ASSERT_TRUE(cache.Flush());
    EXPECT_EQ(fileText(folder / "messages.json"), R"({"messagesList":[)" + quorrel::records::ToJson(m) + "]}");
    EXPECT_FALSE(fs::exists(folder / "messages.json.tmp"));
}

TEST_F(CacheMessagesTest, DuplicateIsStoredOnceAndNotRewritten)
{
    CacheMessages cache(folder);
    cache.AddMessage(message("m1"));
    ASSERT_TRUE(cache.Flush());
    struct stat before {};
    ::stat((folder / "messages.json").c_str(), &before);

    Capture log;
    Message again = message("m1");
    // Makes the two copies differ, to show that the id alone decides what a duplicate is and that
    // the first copy stays.
    again.senderDisplayName = "otro";
    cache.AddMessage(again);
    EXPECT_TRUE(log.has(Level::Debug, "ADD MESSAGE:m1 is already in cache"));
    // Gives a write wrongly caused by the duplicate time to finish before the inode is read again.
    ASSERT_TRUE(cache.Flush());
    struct stat after {};
    ::stat((folder / "messages.json").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino); // every save renames a new file in
    EXPECT_EQ(cache.Messages().size(), 1u);
    EXPECT_EQ(cache.GetMessage("m1")->senderDisplayName, "QUORREL");
}

TEST_F(CacheMessagesTest, RestartFindsEveryMessageStillEnciphered)
{
    Message first = message("m1", "c1");
    Message second = message("m2", "c2");
    // The audio fields are given values so that they go through the file as well; 0.8f has to come
    // back as exactly the same float for the comparison to hold.
    second.type = "audio";
    second.audioPitch = 0.8f;
    second.audioFilter = 1000;
    {
        CacheMessages cache(folder);
        cache.AddMessage(first);
        cache.AddMessage(second);
    }
    CacheMessages restarted(folder);
    ASSERT_TRUE(restarted.HasMessage("m1"));
    EXPECT_EQ(*restarted.GetMessage("m1"), first);
    EXPECT_EQ(*restarted.GetMessage("m2"), second);
    // Loading must neither decipher the content nor encipher it a second time.
    EXPECT_EQ(restarted.GetMessage("m1")->content, first.content);
    EXPECT_EQ(restarted.GetMessage("m1")->GetContent(), "hola m1");
    ASSERT_EQ(restarted.Messages().size(), 2u);
    EXPECT_EQ(restarted.Messages()[0]->id, "m1");
    EXPECT_EQ(restarted.GetMessage("nope"), nullptr);
}

TEST_F(CacheMessagesTest, CorruptFileIsKeptAsideAndCacheStartsEmpty)
{
    // A number beyond a double's range ("1e999") once escaped the reader as an uncaught exception.
    for (std::string corrupt :
         {std::string("{\"messagesList\":[{\"id\":"), std::string("{\"messagesList\":{\"a\":1}}"), std::string(),
          std::string("{\"messagesList\":[{\"id\":\"m1\",\"audioPitch\":1e999}]}")}) {
        // The four texts fail in different ways: JSON cut short, an object where the list should
        // be, an empty file, and valid syntax with a number that does not fit.
        writeFile(corrupt);
        Capture log;
        CacheMessages cache(folder);
        EXPECT_TRUE(cache.Messages().empty());
        EXPECT_TRUE(log.contains("CACHE FILE UNREADABLE"));
        EXPECT_FALSE(log.contains("last read")) << "the error line quotes nothing of the file";
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileText(aside[0]), corrupt);

        // Moving the bad file away freed its name, so the cache can save normally from here on.
        cache.AddMessage(message("m1"));
        EXPECT_TRUE(cache.HasMessage("m1"));
        ASSERT_TRUE(cache.Flush());
        EXPECT_EQ(CacheMessages(folder).Messages().size(), 1u);
        // The next round expects exactly one file aside, so this one has to go.
        fs::remove(aside[0]);
        fs::remove(folder / "messages.json");
    }
}

TEST_F(CacheMessagesTest, SecondCorruptFileDoesNotReplaceTheFirstOneAside)
{
    writeFile("first bad");
    {
        // Building the cache is enough to move the bad file; no message is needed.
        CacheMessages cache(folder);
    }
    writeFile("second bad");
    {
        CacheMessages cache(folder);
    }
    auto aside = asideFiles();
    // The two moves come moments apart, so the names must differ even then: a rename onto an
    // existing file would replace it and lose the first text.
    ASSERT_EQ(aside.size(), 2u);
    std::set<std::string> texts = {fileText(aside[0]), fileText(aside[1])};
    EXPECT_EQ(texts, (std::set<std::string>{"first bad", "second bad"}));
}

TEST_F(CacheMessagesTest, FileThatCannotBeMovedAsideIsNeverOverwritten)
{
    fs::create_directories(folder / "messages.json" / "inside");
    Capture log;
    CacheMessages cache(folder);
    cache.AddMessage(message("m1"));
    EXPECT_TRUE(log.contains("kept in memory only"));
    EXPECT_TRUE(cache.HasMessage("m1"));
    EXPECT_FALSE(cache.Flush());
    EXPECT_TRUE(fs::is_directory(folder / "messages.json" / "inside"));
}

TEST_F(CacheMessagesTest, UnwritableFolderIsLoggedAndMemoryKeepsWorking)
{
    fs::path notAFolder = folder / "plain-file";
    // A regular file used as the folder makes any path below it fail, even for a user who is not
    // held back by permissions.
    std::ofstream(notAFolder) << "x";
    Capture log;
    CacheMessages cache(notAFolder);
    cache.AddMessage(message("m1"));
    cache.AddMessage(message("m2"));
    EXPECT_FALSE(cache.Flush());
    EXPECT_TRUE(log.contains("CACHE SAVE FAILED"));
    EXPECT_EQ(cache.GetMessage("m2")->id, "m2");
    EXPECT_EQ(fileText(notAFolder), "x");
}

// A voice message's content runs to megabytes: logging it held a slow stderr for seconds.
TEST_F(CacheMessagesTest, TheLogNamesIdsAndSizesNeverContents)
{
    Capture log;
    const Message m1 = message("m1");
    {
        CacheMessages cache(folder);
        cache.AddMessage(m1);
        ASSERT_TRUE(cache.Flush());
    }
    const auto bytes = fs::file_size(folder / "messages.json");
    EXPECT_TRUE(log.has(Level::Debug, "CACHE SAVED: 1 messages, " + std::to_string(bytes) + " bytes, the last m1"));
    EXPECT_EQ(CacheMessages(folder).Messages().size(), 1u);
    EXPECT_TRUE(log.has(Level::Debug, "CACHE LOADED: 1 messages, " + std::to_string(bytes) + " bytes"));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(m1.content), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("hola m1"), std::string::npos) << line.text;
    }
}

// The file is a named pipe whose writer has not come yet, so reading it blocks: creating the cache
// must not wait for it, and the records arrive once the file has been read.
TEST_F(CacheMessagesTest, CreatingTheCacheNeverWaitsForTheFile)
{
    const Message m1 = message("m1");
    const std::string text = R"({"messagesList":[)" + quorrel::records::ToJson(m1) + "]}";
    ASSERT_EQ(::mkfifo((folder / "messages.json").c_str(), 0600), 0);
    auto creating = std::async(std::launch::async, [&] { return std::make_unique<CacheMessages>(folder); });
    // Only a cache stuck on the pipe takes long here.
    const bool created = creating.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    std::unique_ptr<CacheMessages> cache;
    std::promise<void> ready;
    if (created) {
        cache = creating.get();
        EXPECT_FALSE(cache->IsLoaded());
        cache->WhenLoaded([&ready] { ready.set_value(); });
    }
    // The pipe's writer comes: the file's text goes in (and a stuck constructor returns).
    std::thread writer([&] { std::ofstream(folder / "messages.json", std::ios::binary) << text; });
    if (!created)
        cache = creating.get();
    writer.join();
    ASSERT_TRUE(created) << "creating the cache waited for the file";
    ready.get_future().wait();
    EXPECT_TRUE(cache->IsLoaded());
    ASSERT_EQ(cache->Messages().size(), 1u);
    EXPECT_EQ(*cache->GetMessage("m1"), m1);
}

// The writer's temporary file is a named pipe that nobody reads yet, so any write of the file
// blocks until the pipe is opened: the additions and lookups must not wait for it.
TEST_F(CacheMessagesTest, AdditionsAndLookupsDoNotWaitForTheFile)
{
    const fs::path pipe = folder / "messages.json.tmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // One flag per direction: added tells the reader that the additions have returned, and opened
    // tells the test that the reader stopped waiting.
    std::atomic<bool> added{false};
    std::atomic<bool> opened{false};
    std::string seenInPipe;
    // Opens the pipe once the additions are back, or after a while when they are stuck on it.
    std::thread reader([&] {
        // Waits at most 1000 times 10 ms, about 10 seconds. If the additions do block, the pipe is
        // opened anyway and the test fails instead of hanging.
        for (int i = 0; i < 1000 && !added.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Set before the open, because the open releases the writer: set after it, the flag could
        // still be false when a blocked addition came back.
        opened = true;
        int fd = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            seenInPipe.append(buffer, static_cast<std::size_t>(n));
        if (fd >= 0)
            ::close(fd);
    });

    Capture log;
    CacheMessages cache(folder);
    const Message first = message("m1");
    cache.AddMessage(first);
    for (int i = 2; i <= 50; ++i)
        cache.AddMessage(message("m" + std::to_string(i)));
    EXPECT_EQ(cache.GetMessage("m50")->id, "m50");
    // Has to be read before added is set, since from then on the reader opens the pipe in the
    // normal course.
    const bool waitedForThePipe = opened.load();
    added = true;
    // seenInPipe is a plain string filled by the other thread, so it may be read only after the
    // join.
    reader.join();
    EXPECT_FALSE(waitedForThePipe) << "an addition waited for the file";

    // The blocked write held the first message; a pipe cannot be synced, so that write failed
    // and the file is written again with everything added meanwhile, coalesced.
    EXPECT_EQ(seenInPipe.rfind(R"({"messagesList":[)" + quorrel::records::ToJson(first), 0), 0u) << seenInPipe;
    cache.AddMessage(message("m51"));
    ASSERT_TRUE(cache.Flush());
    EXPECT_TRUE(log.contains("CACHE SAVE FAILED"));
    CacheMessages restarted(folder);
    ASSERT_EQ(restarted.Messages().size(), 51u);
    // Position i holds the id i + 1, from m1 at 0 to m51 at 50, so order is checked along with
    // completeness.
    for (std::size_t i = 0; i < 51; ++i)
        EXPECT_EQ(restarted.Messages()[i]->id, "m" + std::to_string(i + 1));
}

TEST_F(CacheMessagesTest, DestroyingTheCacheWritesWhatIsPending)
{
    {
        CacheMessages cache(folder);
        // Adds faster than the file is likely to be saved and never flushes, which leaves the rest
        // to the destructor. Odd numbers go to c1 and even ones to c2, so m200 must come back with
        // c2.
        for (int i = 1; i <= 200; ++i)
            cache.AddMessage(message("m" + std::to_string(i), i % 2 ? "c1" : "c2"));
    }
    CacheMessages restarted(folder);
    ASSERT_EQ(restarted.Messages().size(), 200u);
    EXPECT_EQ(restarted.Messages().back()->id, "m200");
    EXPECT_EQ(restarted.Messages().back()->idChat, "c2");
    // A file loaded at start is kept whole by the next addition's write.
    restarted.AddMessage(message("m201"));
    // The file is rewritten whole, so the 200 loaded messages have to be in it with the new one:
    // 201.
    ASSERT_TRUE(restarted.Flush());
    EXPECT_EQ(CacheMessages(folder).Messages().size(), 201u);
}
