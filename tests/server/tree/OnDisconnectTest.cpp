/*
 * Checks the operations a connection leaves behind to be run when it closes: their order,
 * cancelling, running in batches, and refusal at registration. The tests register as alice under
 * small connection numbers, close a connection, and compare the tree read through get() with the
 * expected JSON. After connectionClosed() they call flush() before reading; the batch test waits
 * for each step's callback instead.
 */
#include "EngineFixture.h"

#include <future>
#include <memory>

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;

class OnDisconnect : public EngineFixture {};

TEST_F(OnDisconnect, OperationsRunInOrderWhenTheConnectionCloses)
{
    EventLog watcher;
    // The watcher listens on connection 5, which stays open, so closing connection 6 leaves its
    // listener in place.
    ASSERT_TRUE(engine->listen(5, alice(), {"/x/presencia", {}, {}, ""}, watcher.sink()).ok());
    ASSERT_TRUE(set("/x/presencia/B", "conectado").status.ok());
    // Drops whatever the listen and the write of B produced, so the four events counted below come
    // from the close alone.
    watcher.clear();

    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/x/presencia/A", "desconectado").ok());
    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/x/presencia/A", "luego").ok());
    ASSERT_TRUE(engine->onDisconnectMerge(6, alice(), "/x/presencia", R"({"visto":{".sv":"timestamp"}})"_json).ok());
    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/x/presencia/B", nullptr).ok());
    ASSERT_TRUE(engine->onDisconnectSet(7, alice(), "/x/presencia/C", "other connection").ok());
    EXPECT_EQ(get("/x/presencia"), R"({"B":"conectado"})"_json) << "nothing runs before the close";

    nowMs = 5000; // server values resolve when the operations run, not when registered
    engine->connectionClosed(6);
    engine->flush();
    // The second write to A wins, the null removes B, and C is absent because connection 7 is
    // still open.
    EXPECT_EQ(get("/x/presencia"), R"({"A":"luego","visto":5000})"_json);
    const auto events = watcher.take();
    // ASSERT stops the test here on a wrong count, since the lines below index the events.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].data, "desconectado");
    EXPECT_EQ(events[1].data, "luego");
    EXPECT_EQ(events[2].data, R"({"visto":5000})"_json);
    EXPECT_EQ(events[3].path, "/x/presencia/B");

    engine->connectionClosed(6);
    engine->flush();
    EXPECT_TRUE(watcher.take().empty()) << "operations run once";
}

TEST_F(OnDisconnect, CancelDropsOperationsAtAndBelowThePath)
{
    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/p/a", 1).ok());
    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/p/b/c", 2).ok());
    ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/q", 3).ok());
    ASSERT_TRUE(engine->onDisconnectSet(7, alice(), "/p/z", 4).ok());
    // Takes out /p/a and /p/b/c. /q lies outside the path, and /p/z belongs to connection 7, so
    // both still run.
    ASSERT_TRUE(engine->onDisconnectCancel(6, alice(), "/p").ok());
    engine->connectionClosed(6);
    engine->connectionClosed(7);
    engine->flush();
    EXPECT_EQ(get("/"), R"({"q":3,"p":{"z":4}})"_json);
}

TEST_F(OnDisconnect, ClosingStepsRunABatchEachAndReportWhenItIsWritten)
{
    // With a batch limit of 64, 100 operations take two steps: 64 with more to come, then the
    // remaining 36.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(engine->onDisconnectSet(6, alice(), "/p/k" + std::to_string(i), i).ok());
    // The callback may run after this lambda has returned, so it shares ownership of the promise.
    auto step = [&](bool expectMore) {
        auto written = std::make_shared<std::promise<void>>();
        auto reported = written->get_future();
        EXPECT_EQ(engine->closeConnectionStep(6, 64, [written] { written->set_value(); }), expectMore);
        return reported;
    };
    auto first = step(true);
    first.get(); // once reported, the batch is in the tree (and durable)
    EXPECT_EQ(get("/p").size(), 64u);
    step(false).get();
    EXPECT_EQ(get("/p").size(), 100u);
    auto nothingLeft = step(false);
    // A zero wait only passes if the callback ran before the step returned.
    EXPECT_EQ(nothingLeft.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "a step that writes nothing reports at once";
}

TEST_F(OnDisconnect, RefusesBadOperationsWhenRegistered)
{
    EXPECT_EQ(engine->onDisconnectSet(6, Identity::anonymous(), "/a", 1).code, StatusCode::PermissionDenied);
    EXPECT_EQ(engine->onDisconnectSet(6, alice(), "/a.b", 1).code, StatusCode::InvalidPath);
    EXPECT_EQ(engine->onDisconnectSet(6, alice(), "/a", R"({"$x":1})"_json).code, StatusCode::InvalidKey);
    EXPECT_EQ(engine->onDisconnectMerge(6, alice(), "/a", 1).code, StatusCode::InvalidData);
    EXPECT_EQ(engine->onDisconnectCancel(6, alice(), "/a#").code, StatusCode::InvalidPath);
    // Closing shows that no refused operation was kept: the tree must still be empty.
    engine->connectionClosed(6);
    engine->flush();
    EXPECT_EQ(get("/"), nullptr);
}

} // namespace
} // namespace quorrel::server::tree::testing
