/*
 * Tests for keeping the tree on disk: what survives closing, killing, cutting short or failing
 * storage, and what is refused on opening. Most tests go through the engine, write and wait for
 * each acknowledgement, close the engine by leaving a block, then open the same file again and
 * compare the whole tree as JSON. One test drives the store and its committer directly to count
 * transactions, and another starts a real server from configuration text. Block ends matter
 * throughout: the database has to be closed before a plain SQLite connection, a direct file edit,
 * a fork or a second open touches it.
 */
#include "FaultInjectingVfs.h"

#include "common/Log.h"
#include "server/app/ConfigFile.h"
#include "server/storage/GroupCommitter.h"
#include "server/storage/TreeStore.h"
#include "server/tree/Engine.h"

#include "TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace quorrel::server::storage::testing {
namespace {

using nlohmann::json;
using server::StatusCode;
using tree::Engine;
using tree::EngineOptions;
using tree::Identity;
using tree::WriteResult;

// A file that can't be opened reads as an empty string, which the refusal test relies on for the
// case whose database doesn't exist.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a database file with a plain connection (the engine must not have it open).
void runSql(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and the connection is closed before the
    // result is asserted, so a failing statement leaves no open handle behind. A failed ASSERT
    // here returns from this helper only, not from the calling test.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Returns -1 when the query can't be prepared or gives no row, which keeps an unreadable table
// apart from an empty one. The table name is joined into the text because SQL can't bind
// identifiers as parameters.
std::int64_t countRows(const std::filesystem::path& file, const char* table)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

class Storage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Only builds a path inside the test's folder; nothing is created.
    [[nodiscard]] std::filesystem::path file(const char* name = "tree.db") const
    {
        return folder.filePath(name).toStdString();
    }

    // A small compactAfter makes the log fold often; the default is 8 MiB.
    Engine::Opened open(std::filesystem::path databaseFile, std::size_t compactAfter = 8 * 1024 * 1024,
                        Durability durability = Durability::Fsync)
    {
        EngineOptions options;
        options.databaseFile = std::move(databaseFile);
        options.compactAfterLogBytes = compactAfter;
        options.durability = durability;
        return Engine::open(std::move(options));
    }

    // Turns the asynchronous set or merge into a blocking call. The callback refers to the promise
    // on this stack frame, which is valid because get() doesn't return until the callback has
    // delivered its result. It must run exactly once: a second set_value would throw.
    static WriteResult write(Engine& engine, const std::string& path, json value, bool isMerge = false)
    {
        std::promise<WriteResult> done;
        const auto callback = [&done](WriteResult r) { done.set_value(std::move(r)); };
        if (isMerge)
            engine.merge(1, Identity::operatorAccess(), path, std::move(value), callback);
        else
            engine.set(1, Identity::operatorAccess(), path, std::move(value), std::nullopt, callback);
        return done.get_future().get();
    }

    static json whole(const Engine& engine) { return engine.get(Identity::operatorAccess(), "/").value; }

    // Removed with its contents when the fixture is destroyed, which is after the engines local to
    // the test body are gone.
    QTemporaryDir folder;
};

TEST_F(Storage, AcknowledgedWritesSurviveReopenAcrossCompactions)
{
    json expected;
    {
        auto opened = open(file(), 512); // fold the log into a snapshot every few writes
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        Engine& engine = *opened.engine;
        // The 300 writes go round 37 keys, so later ones overwrite, merge into or null out earlier
        // ones: 60 set null, 80 merge and 160 set an object. For example, i = 39 merges "k2/n"
        // with value 39 under /r, and i = 40 sets /r/k3 to null.
        for (int i = 0; i < 300; ++i) {
            const std::string key = "/r/k" + std::to_string(i % 37);
            const WriteResult result = i % 5 == 0 ? write(engine, key, nullptr)
                : i % 3 == 0 ? write(engine, "/r", {{"k" + std::to_string(i % 37) + "/n", i}}, true)
                             : write(engine, key, {{"v", i}, {"l", json::array({i, "x"})}});
            ASSERT_TRUE(result.status.ok()) << result.status.message;
        }
        // Taken from the live engine, as the reference for what the reopened file must give back.
        expected = whole(engine);
    }
    EXPECT_GT(countRows(file(), "tree_snapshot"), 0);
    EXPECT_LT(countRows(file(), "tree_log"), 300) << "the log was compacted";

    auto reopened = open(file());
    ASSERT_TRUE(reopened.status.ok()) << reopened.status.message;
    EXPECT_EQ(whole(*reopened.engine), expected);
    // Guards against a hollow pass in which both trees are empty and therefore equal.
    EXPECT_FALSE(expected.is_null());
}

// A crash in the middle of a commit leaves a torn write-ahead log: opening keeps every commit
// before it and drops the torn one, without an error.
TEST_F(Storage, TornLogTailLosesOnlyTheUnfinishedCommit)
{
    // SQLite appends the suffix to the full file name, so tree.db has its log in tree.db-wal.
    const auto wal = [](const std::filesystem::path& db) { return std::filesystem::path(db.string() + "-wal"); };
    std::uintmax_t walAfterFirst = 0;
    {
        auto opened = open(file());
        ASSERT_TRUE(opened.status.ok());
        ASSERT_TRUE(write(*opened.engine, "/a", "first").status.ok());
        // The log's length here marks where the first commit ends; bytes added later belong to the
        // second.
        walAfterFirst = std::filesystem::file_size(wal(file()));
        ASSERT_TRUE(write(*opened.engine, "/b", std::string(20000, 'x')).status.ok());
        // What a kill -9 now would leave on disk: the database and its log as they are.
        std::filesystem::copy_file(file(), file("crashed.db"));
        // Copied while the engine is still open, because closing the last connection normally
        // moves the log into the database and deletes it. The copy carries the matching name so
        // that SQLite pairs it with crashed.db.
        std::filesystem::copy_file(wal(file()), wal(file("crashed.db")));
    }
    const auto fullSize = std::filesystem::file_size(wal(file("crashed.db")));
    ASSERT_GT(fullSize, walAfterFirst + 4096);
    // Cuts halfway through what the second commit added: with 8000 bytes after the first write and
    // 32000 at the end, 20000 remain. The first commit stays whole, while the second loses its
    // last frame, the one that marks it as committed.
    std::filesystem::resize_file(wal(file("crashed.db")), walAfterFirst + (fullSize - walAfterFirst) / 2);

    auto reopened = open(file("crashed.db"));
    ASSERT_TRUE(reopened.status.ok()) << reopened.status.message;
    EXPECT_EQ(whole(*reopened.engine), R"({"a":"first"})"_json);
}

// A file that is not a sound tree database is refused with a message naming it, and left as it is.
TEST_F(Storage, RefusesDamagedOrForeignFiles)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
        const char* fragment; // expected in the message
    };
    // Makes a sound database holding one write and closes it on return, so that a case can then
    // damage one thing in it.
    const auto withData = [&](const std::filesystem::path& db) {
        auto opened = open(db);
        ASSERT_TRUE(opened.status.ok());
        ASSERT_TRUE(write(*opened.engine, "/a", 1).status.ok());
    };
    const std::vector<Case> cases{
        {"random bytes", [](const auto& db) { writeFile(db, std::string(8192, '\x5A')); }, "not a database"},
        {"another program's database", [](const auto& db) { runSql(db, "CREATE TABLE notes (x TEXT)"); },
         "holds other data"},
        {"a newer schema",
         [&](const auto& db) {
             withData(db);
             // The rest of the database is sound, so the version number alone has to cause the
             // refusal.
             runSql(db, "PRAGMA user_version = 9");
         },
         "newer than this server understands"},
        {"a log without its database",
         [](const auto& db) { writeFile(std::filesystem::path(db.string() + "-wal"), std::string(100, 'w')); },
         "is missing but its write-ahead log"},
        {"a damaged log entry",
         [&](const auto& db) {
             withData(db);
             // The entry is JSON broken off in the middle. Its number is far above that of the
             // single write before it, so it doesn't collide and can be recognised in the message.
             runSql(db, "INSERT INTO tree_log (seq, entry) VALUES (1000, '[[\"/a\", ')");
         },
         "write log entry 1000 is damaged"},
        {"a log entry of the wrong shape",
         [&](const auto& db) {
             withData(db);
             // This one parses as JSON but is an object, where a log entry is an array of path and
             // value pairs.
             runSql(db, "INSERT INTO tree_log (seq, entry) VALUES (1000, '{\"a\":1}')");
         },
         "write log entry 1000 is damaged"},
        {"damaged pages",
         [&](const auto& db) {
             withData(db);
             const std::string bytes = readFile(db);
             // Keeps the first 4096 bytes, including SQLite's file header, and overwrites the rest
             // at the same length. The file still passes as a database, so the damage shows up as
             // "malformed" and not as "not a database".
             writeFile(db, bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\x7F'));
         },
         "malformed"},
        {"a damaged snapshot",
         [&](const auto& db) {
             withData(db);
             // Replaces the snapshot row if there is one already, so the case works whether or not
             // the log was folded.
             runSql(db, "INSERT OR REPLACE INTO tree_snapshot (id, last_seq, tree) VALUES (1, 0, 'oops')");
         },
         "the snapshot is damaged"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto db = file(("case" + std::to_string(n++) + ".db").c_str());
        c.prepare(db);
        // Read after the damage is done, so the comparison below covers only what the refused open
        // did. In the case without a database both reads give an empty string.
        const std::string before = readFile(db);
        const auto opened = open(db);
        EXPECT_FALSE(opened.engine) << c.name;
        EXPECT_EQ(opened.status.code, StatusCode::StorageFailure) << c.name;
        EXPECT_NE(opened.status.message.find(db.string()), std::string::npos)
            << c.name << ": " << opened.status.message;
        EXPECT_NE(opened.status.message.find(c.fragment), std::string::npos) << c.name << ": " << opened.status.message;
        EXPECT_TRUE(readFile(db) == before) << c.name << ": the file is left untouched";
    }
}

TEST_F(Storage, SecondOpenOfTheSameFileIsRefused)
{
    auto first = open(file());
    ASSERT_TRUE(first.status.ok());
    ASSERT_TRUE(write(*first.engine, "/a", 1).status.ok());
    const auto second = open(file());
    EXPECT_FALSE(second.engine);
    EXPECT_NE(second.status.message.find("in use by another process"), std::string::npos) << second.status.message;
    // A refused open must not disturb the engine that already holds the file.
    EXPECT_TRUE(write(*first.engine, "/b", 2).status.ok()) << "the first owner keeps working";
}

// While the storage thread is busy, every write that arrives waits for the next transaction and
// they all share it: the number of commits stays far below the number of writes.
TEST_F(Storage, GroupCommitBatchesTheWritesThatWait)
{
    // Zero sets no limit on a batch, while one gives every write its own transaction.
    for (const std::size_t maxBatch : {std::size_t{0}, std::size_t{1}}) {
        auto opened = TreeStore::open(file(maxBatch == 0 ? "group.db" : "single.db"));
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        GroupCommitter committer(std::move(opened.store), maxBatch);

        // The storage thread holds the first write alone: the writers start only once it is
        // inside that write's callback, so none of theirs can join its batch.
        std::promise<void> holding, release;
        // A shared future can be copied, so the callback holds its own copy to wait on.
        std::shared_future<void> released = release.get_future().share();
        committer.submit({TreeStore::Item::Kind::Log, R"([["/first",1]])"}, [&holding, released](const Status&) {
            holding.set_value();
            released.wait();
        });
        // Once this returns, the storage thread is inside the first write's callback and stays
        // there until release.
        holding.get_future().wait();
        constexpr int kWriters = 4, kPerWriter = 25;
        std::atomic<int> succeeded = 0;
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < kPerWriter; ++i)
                    committer.submit(
                        {TreeStore::Item::Kind::Log, json::array({json::array({"/w" + std::to_string(w), i})}).dump()},
                        [&](const Status& status) { succeeded += status.ok() ? 1 : 0; });
            });
        for (auto& writer : writers)
            writer.join();
        // Released only after all writers have been joined, so the 100 writes are already queued
        // when the storage thread moves on. Releasing earlier would let it commit part of them,
        // and the count would vary from run to run.
        release.set_value();
        // Waits for the remaining callbacks, which refer to locals of this loop body, before their
        // results are checked and those locals go away.
        committer.flush();

        EXPECT_EQ(succeeded, kWriters * kPerWriter);
        if (maxBatch == 0)
            EXPECT_EQ(committer.commitCount(), 2u) << "the first write alone, then everything that waited";
        else
            EXPECT_EQ(committer.commitCount(), 1u + kWriters * kPerWriter);
    }
    auto reopened = TreeStore::open(file("group.db"));
    ASSERT_TRUE(reopened.status.ok());
    json root;
    ASSERT_TRUE(reopened.store->load(root).ok());
    // Each writer's last value is 24, so this also shows that its writes were replayed in the
    // order it submitted them.
    EXPECT_EQ(root, R"({"first":1,"w0":24,"w1":24,"w2":24,"w3":24})"_json);
}

// A write the disk refused is never acknowledged as durable, and the engine refuses writes from
// then on (the log may have a gap); after a restart only what was acknowledged is there.
TEST_F(Storage, StorageFailureIsStickyAndNeverReportedAsSuccess)
{
    // Installed before the engine opens its files, since only files opened through it can be made
    // to fail, and destroyed after the engines.
    FaultInjectingVfs vfs;
    {
        auto opened = open(file());
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        Engine& engine = *opened.engine;
        ASSERT_TRUE(write(engine, "/kept", 1).status.ok());

        vfs.setFailing(true);
        const WriteResult failed = write(engine, "/lost", 2);
        EXPECT_EQ(failed.status.code, StatusCode::StorageFailure);
        EXPECT_FALSE(failed.status.message.empty());
        // The disk works again from here, so the refusals below come from the engine remembering
        // the failure and not from new write errors.
        vfs.setFailing(false);

        EXPECT_EQ(write(engine, "/later", 3).status.code, StatusCode::StorageFailure) << "the failure is sticky";
        EXPECT_EQ(write(engine, "/later", {{"x", 1}}, true).status.code, StatusCode::StorageFailure);
        EXPECT_EQ(engine.storageStatus().code, StatusCode::StorageFailure);
    }
    auto reopened = open(file());
    ASSERT_TRUE(reopened.status.ok()) << reopened.status.message;
    EXPECT_EQ(whole(*reopened.engine), R"({"kept":1})"_json);
}

// "fsync" syncs every commit; "os" hands commits to the operating system without syncing, and
// what it acknowledged survives the process being killed.
TEST_F(Storage, DurabilityDecidesWhetherACommitWaitsForTheDisk)
{
    FaultInjectingVfs vfs;
    constexpr int kWrites = 20;
    for (const Durability durability : {Durability::Fsync, Durability::Os}) {
        const bool os = durability == Durability::Os;
        const auto databaseFile = file(os ? "os.db" : "fsync.db");
        {
            auto opened = open(databaseFile, 8 * 1024 * 1024, durability);
            ASSERT_TRUE(opened.status.ok()) << opened.status.message;
            // Taken after opening, so that syncs made while opening, or by the previous mode,
            // aren't counted.
            const std::uint64_t before = vfs.syncCount();
            for (int i = 0; i < kWrites; ++i)
                ASSERT_TRUE(write(*opened.engine, "/n/" + std::to_string(i), i).status.ok());
            // Each write is acknowledged before the next is sent, so the 20 writes can't share a
            // transaction and need at least 20 syncs in fsync mode.
            const std::uint64_t syncs = vfs.syncCount() - before;
            if (os)
                EXPECT_EQ(syncs, 0u) << "no commit waited for the disk";
            else
                EXPECT_GE(syncs, std::uint64_t{kWrites}) << "each commit was synced";
        }

        // A server killed right after its acknowledgements: every acknowledged write is there.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The parent's engine was closed at the end of the block above, because an open SQLite
        // connection must not be carried across a fork. The child opens its own.
        if (child == 0) {
            auto opened = open(databaseFile, 8 * 1024 * 1024, durability);
            bool ok = opened.engine != nullptr;
            for (int i = 0; ok && i < kWrites; ++i)
                ok = write(*opened.engine, "/after/" + std::to_string(i), i).status.ok();
            // SIGKILL runs no destructors, so the engine gets no chance to close the database or
            // tidy its log. If a write failed, the child exits normally instead, which the parent
            // tells apart with WIFSIGNALED.
            if (ok)
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer process failed before being killed";
        auto reopened = open(databaseFile, 8 * 1024 * 1024, durability);
        ASSERT_TRUE(reopened.status.ok()) << reopened.status.message;
        const json all = whole(*reopened.engine);
        EXPECT_EQ(all["n"].size(), std::size_t{kWrites});
        EXPECT_EQ(all["after"].size(), std::size_t{kWrites}) << (os ? "os" : "fsync");
    }
}

// The tree is private data: its files are made readable by the owner only, whatever the umask,
// and a file left readable to others by an older version is made private when opened.
TEST_F(Storage, FilesAreOwnerOnly)
{
    namespace fs = std::filesystem;
    // With no umask, the mode asked for at creation is the mode the file gets, so a restrictive
    // environment can't hide a file created too open. The setting belongs to the whole process and
    // is put back at the end.
    const mode_t umaskBefore = ::umask(0);
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; };
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    {
        auto opened = open(file("fresh.db"));
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        ASSERT_TRUE(write(*opened.engine, "/a", 1).status.ok());
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (fs::exists(file("fresh.db").string() + suffix)) {
                EXPECT_EQ(modeOf(file("fresh.db").string() + suffix), ownerOnly) << suffix;
            }
        }
        // The loop skips files that don't exist, so this makes sure the log was among those
        // checked.
        EXPECT_TRUE(fs::exists(file("fresh.db").string() + "-wal"));
    }
    // Mode 0644, set while the database is closed, so that the next open has something to tighten.
    fs::permissions(file("fresh.db"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    {
        auto opened = open(file("fresh.db"));
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        ASSERT_TRUE(write(*opened.engine, "/b", 2).status.ok());
        EXPECT_EQ(modeOf(file("fresh.db")), ownerOnly);
        EXPECT_EQ(modeOf(file("fresh.db").string() + "-wal"), ownerOnly);
        EXPECT_EQ(whole(*opened.engine), R"({"a":1,"b":2})"_json);
    }
    ::umask(umaskBefore);
}

// The configuration file's [storage] durability reaches the tree store of a real server.
TEST_F(Storage, TheServerOpensTheTreeWithTheConfiguredDurability)
{
    const std::string osLine =
        "durability \"os\": writes are acknowledged once the operating system has them; a crash of the machine may "
        "lose the last ones";
    struct Case {
        const char* toml;
        bool os;
    };
    // The empty configuration covers the default, which must not announce "os".
    for (const Case& c : {Case{"[storage]\ndurability = \"os\"\n", true},
                          Case{"[storage]\ndurability = \"fsync\"\n", false}, Case{"", false}}) {
        // Starts capturing before the server is built, so that lines logged during its start are
        // seen.
        log::Capture capture;
        const quorrel::test::TestServer server(app::parseConfig(c.toml, "test.toml", "/tmp"));
        EXPECT_EQ(capture.has(log::Level::Info, osLine), c.os) << c.toml;
    }
}

} // namespace
} // namespace quorrel::server::storage::testing
