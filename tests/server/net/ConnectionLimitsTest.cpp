// Limits across connections: per address, on unsent bytes of all connections together, and on the
// onDisconnect operations one connection may hold.

#include "ProtocolFixture.h"
#include "server/app/EmbeddedServer.h"
#include "server/net/client/RestClient.h"

#include <thread>

using namespace quorrel::test;
using nlohmann::json;

namespace {

quorrel::server::app::ServerConfig limits()
{
    quorrel::server::app::ServerConfig config;
    config.limits.maxConnectionsPerAddress = 4;
    config.limits.maxOutgoingQueueBytes = 256 * 1024 * 1024;
    config.limits.maxTotalOutgoingQueueBytes = 4 * 1024 * 1024;
    config.limits.maxOnDisconnectOperations = 5;
    return config;
}

class ConnectionLimitsTest : public ProtocolTest {
protected:
    ConnectionLimitsTest() : ProtocolTest(limits()) {}
};

} // namespace

TEST_F(ConnectionLimitsTest, OneAddressHoldsAtMostItsShareOfConnections)
{
    // The account's sign-up requests may still hold their slots for a moment.
    for (int attempt = 0; attempt < 200 && server.server().netStats().usedSlots > 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::unique_ptr<RawDatabaseClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(connect());
    }
    // The fifth from the same address is closed before its upgrade, as is a plain request.
    EXPECT_THROW(connect(), std::exception);
    EXPECT_EQ(quorrel::server::client::send({"GET", server.url() + "/health", "", {}}).status, 0);
    clients.pop_back();
    // A freed slot is usable again.
    std::unique_ptr<RawDatabaseClient> again;
    for (int attempt = 0; attempt < 100 && !again; ++attempt) {
        try {
            again = connect();
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(again);
}

TEST_F(ConnectionLimitsTest, ASlowReaderIsClosedWhenAllTogetherHoldTooMuch)
{
    // A listener that stops reading, far below its own limit of unsent bytes.
    auto sleeper = connectSignedIn();
    EXPECT_EQ(call(*sleeper, "q", {{"p", "/datos"}, {"h", ""}})["s"], "ok");
    auto writer = connectSignedIn();
    const std::string chunk(16000, 'z');
    // The account's sign-up requests may still hold slots: one freed during the writes would end
    // them before the sleeper is closed. Counted from when only the two connections are left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.server().netStats().usedSlots > 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto slots = server.server().netStats().usedSlots;
    ASSERT_EQ(slots, 2u);
    // Once the socket buffers are full, what the sleeper is sent passes the 4 MiB of all.
    for (int i = 0; i < 3000 && server.server().netStats().usedSlots == slots; ++i) {
        ASSERT_EQ(call(*writer, "p", {{"p", "/datos/" + std::to_string(i)}, {"d", chunk}})["s"], "ok");
    }
    EXPECT_TRUE(sleeper->waitClosed(std::chrono::seconds(10)));
    EXPECT_EQ(call(*writer, "p", {{"p", "/otro"}, {"d", 1}})["s"], "ok");
}

TEST_F(ConnectionLimitsTest, OnDisconnectOperationsPerConnectionAreCapped)
{
    auto client = connectSignedIn();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(call(*client, "o", {{"p", "/presencia/" + std::to_string(i)}, {"d", "fuera"}})["s"], "ok");
    }
    auto refused = call(*client, "om", {{"p", "/presencia"}, {"d", {{"x", 1}}}});
    EXPECT_EQ(refused["s"], "too_big") << refused.dump();
    // A cancel frees room: the operations at the path and below it go.
    EXPECT_EQ(call(*client, "oc", {{"p", "/presencia"}, {"d", nullptr}})["s"], "ok");
    EXPECT_EQ(call(*client, "o", {{"p", "/presencia/0"}, {"d", "fuera"}})["s"], "ok");
    client->close();
    auto reader = connectSignedIn();
    json seen;
    for (int attempt = 0; attempt < 100 && seen != json{{"0", "fuera"}}; ++attempt) {
        seen = call(*reader, "g", {{"p", "/presencia"}, {"q", json::object()}})["d"];
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(seen, json({{"0", "fuera"}}));
}

namespace {

quorrel::server::app::ServerConfig manyOperations()
{
    quorrel::server::app::ServerConfig config;
    config.limits.maxOnDisconnectOperations = 20000;
    return config;
}

class ManyOnDisconnectOperationsTest : public ProtocolTest {
protected:
    ManyOnDisconnectOperationsTest() : ProtocolTest(manyOperations()) {}
};

} // namespace

TEST_F(ManyOnDisconnectOperationsTest, TheyRunInBatchesThatLetOtherWritesThrough)
{
    const int count = 20000;
    auto leaving = connectSignedIn();
    for (int i = 0; i < count; ++i) {
        leaving->request("o", {{"p", "/ops/" + std::to_string(i)}, {"d", i}});
    }
    for (int i = 0; i < count; ++i) {
        auto reply = leaving->readMessage();
        ASSERT_TRUE(reply);
        ASSERT_EQ((*reply)["d"]["b"]["s"], "ok");
    }
    auto observer = connectSignedIn();
    EXPECT_EQ(call(*observer, "q", {{"p", "/ops"}, {"h", ""}})["s"], "ok");
    auto writer = connectSignedIn();

    // Another connection writes all the while; the observer sees the order things were applied in.
    const int writes = 3000;
    leaving->close();
    for (int i = 0; i < writes; ++i) {
        writer->request("p", {{"p", "/ops/w"}, {"d", i}});
    }
    int operations = 0;
    int lastWrite = -1;
    int switches = 0;
    bool previousWasOperation = true;
    while (operations < count || lastWrite < writes - 1) {
        auto push = observer->readPush(std::chrono::seconds(20));
        ASSERT_TRUE(push);
        const bool operation = (*push)["b"]["p"] != "/ops/w";
        if (operation) {
            ++operations;
        } else {
            lastWrite = (*push)["b"]["d"].get<int>();
        }
        switches += operation != previousWasOperation ? 1 : 0;
        previousWasOperation = operation;
    }
    // Run all at once, the operations would hold back every write until the last of them.
    EXPECT_GT(switches, 2) << "writes and onDisconnect operations did not interleave";
}
