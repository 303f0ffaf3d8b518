// The connection's own duties, seen from a scripted server: the socket address, health pings,
// keep-alive, a silent server, and coming back after a drop.

#include "ScriptedServer.h"

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

bool hasFrame(const ScriptedServer& server, const std::string& frame)
{
    return std::find(server.frames.begin(), server.frames.end(), frame) != server.frames.end();
}

} // namespace

TEST(TransportTest, AnswersHealthPingsAndKeepsAQuietConnectionAlive)
{
    ScriptedServer server;
    ConnectionOptions options = testOptions();
    options.keepAliveIdle = 50ms;
    Database client(server.url(), options);
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    const QUrlQuery query(server.socketUrls.at(0));
    EXPECT_EQ(server.socketUrls.at(0).path(), "/.ws");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), "5");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ns")), "quorrel");

    server.send(R"({"t":"c","d":{"t":"p","d":{}}})");
    EXPECT_TRUE(waitUntil([&] { return hasFrame(server, R"({"t":"c","d":{"t":"o","d":{}}})"); }));
    EXPECT_TRUE(waitUntil([&] { return hasFrame(server, "0"); }));
    EXPECT_TRUE(client.isConnected()); // the server's WebSocket answers the ping that goes with it
}

TEST(TransportTest, ASilentServerIsLeftAndTriedAgain)
{
    ScriptedServer server(/*sendHello=*/false);
    ConnectionOptions options = testOptions();
    options.deadPeerTimeout = 100ms;
    Database client(server.url(), options);
    EXPECT_TRUE(waitUntil([&] { return server.socketUrls.size() >= 2; }));
    EXPECT_FALSE(client.isConnected());
}

TEST(TransportTest, ComesBackAfterADropResumingTheSessionAndTheRequest)
{
    ScriptedServer server;
    Database client(server.url(), testOptions());
    client.setIdToken(QStringLiteral("opaque-token"));
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    EXPECT_EQ(server.awaitRequest("gauth")["b"]["cred"], "opaque-token");

    auto write = client.reference("groups/g1").setValue("x");
    server.awaitRequest("p");
    server.closeClient(); // before answering: the write must be sent again

    ASSERT_TRUE(waitUntil([&] { return server.socketUrls.size() == 2 && client.isConnected(); }));
    EXPECT_EQ(QUrlQuery(server.socketUrls.at(1)).queryItemValue(QStringLiteral("ls")), "session-1");
    // Auth leads on the new socket, then the write that was not acknowledged.
    const json again = server.awaitRequest("p");
    const auto gauth = std::find_if(server.requests.begin(), server.requests.end(),
                                    [](const json& r) { return r.value("a", "") == "gauth"; });
    const auto authAgain = std::find_if(std::next(gauth), server.requests.end(),
                                        [](const json& r) { return r.value("a", "") == "gauth"; });
    ASSERT_NE(authAgain, server.requests.end());
    EXPECT_LT(authAgain - server.requests.begin(),
              std::find(server.requests.begin(), server.requests.end(), again) - server.requests.begin());
    EXPECT_EQ(again["b"], json({{"p", "/groups/g1"}, {"d", "x"}}));
    ASSERT_FALSE(write.isReady()); // done only once the server acknowledged it
    server.reply(again, {{"s", "ok"}, {"d", ""}});
    EXPECT_TRUE(succeeded(await(std::move(write))));
}

TEST(TransportTest, PushKeysTellTheServersTime)
{
    constexpr qint64 kAhead = 24 * 3600 * 1000;
    ScriptedServer server(/*sendHello=*/true, kAhead);
    Database client(server.url(), testOptions());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    EXPECT_NEAR(static_cast<double>(client.serverTimeOffsetMs()), kAhead, 5000);

    // The first 8 characters are the time in ms, most significant first, in this alphabet.
    static const std::string alphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    const std::string key = client.root().child("groups").push().key().toStdString();
    qint64 stampMs = 0;
    for (char c : key.substr(0, 8)) stampMs = stampMs * 64 + static_cast<qint64>(alphabet.find(c));
    EXPECT_NEAR(static_cast<double>(stampMs), static_cast<double>(QDateTime::currentMSecsSinceEpoch() + kAhead), 5000);
}
