// A server restart in the middle of a listener's life and of a write burst: the client comes
// back by itself, re-listens with the hash of its copies and sends its queued writes again.

#include "TreeClientFixture.h"

#include <future>
#include <string>
#include <vector>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

class ReconnectTest : public TreeClientTest {
protected:
    void SetUp() override
    {
        writer = signedInClient();
        reader = signedInClient();
    }

    // A graceful stop waits for the clients to close their sockets, so the event loop must
    // keep running meanwhile; the server is used from no other place until this returns.
    void whileTheLoopRuns(const std::function<void()>& step)
    {
        std::future<void> done = std::async(std::launch::async, step);
        ASSERT_TRUE(waitUntil([&] { return done.wait_for(0s) == std::future_status::ready; }));
        done.get();
    }

    void stopServer()
    {
        whileTheLoopRuns([&] { server.stop(); });
        ASSERT_TRUE(waitUntil([&] { return !writer->isConnected() && !reader->isConnected(); }));
    }

    void restartServer()
    {
        // Started with the loop held: while starting, the server refuses valid ID tokens for a
        // moment, and a client reconnecting then would be signed out.
        server.restart();
        ASSERT_TRUE(waitUntil([&] { return writer->isConnected() && reader->isConnected(); }));
    }

    std::unique_ptr<Database> writer;
    std::unique_ptr<Database> reader;
};

} // namespace

TEST_F(ReconnectTest, ListenersCarryOnWithoutRepeatsOrGaps)
{
    const Reference messages = writer->reference("chats/c1/Messages");
    ASSERT_TRUE(succeeded(await(messages.setValue(json::array({"m0", "m1", "m2"})))));
    ChildRecorder seen;
    reader->reference("chats/c1/Messages").onChildAdded(seen.callback());
    ASSERT_TRUE(seen.waitFor(3));

    stopServer();
    // Written and listened while the server is down: both wait for it.
    auto third = messages.child("3").setValue("m3");
    auto fourth = messages.child("4").setValue("m4");
    ChildRecorder late;
    reader->reference("chats/c1/Messages").onChildAdded(late.callback());
    restartServer();

    ASSERT_TRUE(succeeded(await(std::move(third))));
    ASSERT_TRUE(succeeded(await(std::move(fourth))));
    ASSERT_TRUE(succeeded(await(messages.child("5").setValue("m5"))));
    ASSERT_TRUE(seen.waitFor(6) && late.waitFor(6));
    ASSERT_TRUE(succeeded(await(reader->reference("chats/c1").getValue()))); // nothing more in flight
    const std::vector<std::string> all{R"(0="m0")", R"(1="m1")", R"(2="m2")", R"(3="m3")", R"(4="m4")", R"(5="m5")"};
    EXPECT_EQ(seen.reports, all);
    EXPECT_EQ(late.reports, all);
}

TEST_F(ReconnectTest, EveryWriteOfABurstLandsOnceAndInOrder)
{
    ChildRecorder seen;
    reader->reference("messages").onChildAdded(seen.callback());
    ASSERT_TRUE(succeeded(await(reader->reference("messages").getValue())));

    constexpr int kWrites = 60;
    std::vector<QCoro::Task<TreeResult<void>>> writes;
    const auto fire = [&](int i) {
        writes.push_back(writer->root().child("messages").push().setValue({{"n", i}}));
        writes.push_back(writer->reference("counters/last").setValue(i));
    };
    for (int i = 0; i < kWrites / 2; ++i)
        fire(i);
    // Some of the burst has landed, the rest is in flight when the server goes down.
    ASSERT_TRUE(succeeded(await(std::move(writes[10]))));
    stopServer();
    for (int i = kWrites / 2; i < kWrites; ++i)
        fire(i);
    restartServer();
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (i != 10) {
            EXPECT_TRUE(succeeded(await(std::move(writes[i])))) << "write " << i;
        }
    }

    std::vector<std::string> expected;
    for (int i = 0; i < kWrites; ++i)
        expected.push_back(json{{"n", i}}.dump());
    ASSERT_TRUE(seen.waitFor(kWrites));
    EXPECT_EQ(await(reader->reference("counters/last").getValue()).value(), json(kWrites - 1));
    std::vector<std::string> reported;
    for (const std::string& report : seen.reports)
        reported.push_back(report.substr(report.find('=') + 1));
    EXPECT_EQ(reported, expected); // push keys grow with issue order

    const json stored = *await(reader->reference("messages").getValue()).value();
    std::vector<std::string> values;
    for (const auto& [key, value] : stored.items())
        values.push_back(value.dump());
    EXPECT_EQ(values, expected);
}
