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

// Compares whole frames as exact text, so a reply with the same JSON members in another order or
// with added spaces does not match. It looks only at what server.frames holds at the moment of the
// call, which is why callers poll it through waitUntil.
bool hasFrame(const ScriptedServer& server, const std::string& frame)
{
    return std::find(server.frames.begin(), server.frames.end(), frame) != server.frames.end();
}

} // namespace

TEST(TransportTest, AnswersHealthPingsAndKeepsAQuietConnectionAlive)
{
    ScriptedServer server;
    ConnectionOptions options = testOptions();
    // A short idle time makes the keep-alive frame due well within the 10 seconds waitUntil allows
    // by default.
    options.keepAliveIdle = 50ms;
    Database client(server.url(), options);
    // Asserted rather than expected, because at(0) below needs a first socket to have been opened.
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    const QUrlQuery query(server.socketUrls.at(0));
    EXPECT_EQ(server.socketUrls.at(0).path(), "/.ws");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), "5");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ns")), "quorrel");

    // The server's ping is a control frame of type p; the client must send back the same envelope
    // with type o. The bare "0" is waited for separately, since it comes from idleness and not
    // from this ping.
    server.send(R"({"t":"c","d":{"t":"p","d":{}}})");
    EXPECT_TRUE(waitUntil([&] { return hasFrame(server, R"({"t":"c","d":{"t":"o","d":{}}})"); }));
    EXPECT_TRUE(waitUntil([&] { return hasFrame(server, "0"); }));
    EXPECT_TRUE(client.isConnected()); // the server's WebSocket answers the ping that goes with it
}

TEST(TransportTest, ASilentServerIsLeftAndTriedAgain)
{
    // Without a hello the socket may open but the client must not count as connected, so the only
    // way on is to give up and dial again.
    ScriptedServer server(/*sendHello=*/false);
    ConnectionOptions options = testOptions();
    options.deadPeerTimeout = 100ms;
    Database client(server.url(), options);
    // Each address recorded here stands for one attempt. The test is for at least two, since a
    // further retry may slip in between polls.
    EXPECT_TRUE(waitUntil([&] { return server.socketUrls.size() >= 2; }));
    EXPECT_FALSE(client.isConnected());
}

TEST(TransportTest, ComesBackAfterADropResumingTheSessionAndTheRequest)
{
    ScriptedServer server;
    Database client(server.url(), testOptions());
    client.setIdToken(QStringLiteral("opaque-token"));
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Besides checking the token, this wait puts the first gauth into server.requests before the
    // drop, which the search for a second one relies on.
    EXPECT_EQ(server.awaitRequest("gauth")["b"]["cred"], "opaque-token");

    auto write = client.reference("groups/g1").setValue("x");
    // The write has to reach the server before the socket closes; otherwise the test would cover a
    // write that was merely queued and not one that was sent and left unanswered.
    server.awaitRequest("p");
    server.closeClient(); // before answering: the write must be sent again

    // The second address alone is not enough: the client must also be connected again before the
    // order of its requests is examined.
    ASSERT_TRUE(waitUntil([&] { return server.socketUrls.size() == 2 && client.isConnected(); }));
    EXPECT_EQ(QUrlQuery(server.socketUrls.at(1)).queryItemValue(QStringLiteral("ls")), "session-1");
    // Auth leads on the new socket, then the write that was not acknowledged.
    const json again = server.awaitRequest("p");
    // The request list spans both sockets, so the first gauth belongs to the old one and the
    // search for the new one starts just after it. std::next is valid only because a gauth was
    // already awaited above.
    const auto gauth = std::find_if(server.requests.begin(), server.requests.end(),
                                    [](const json& r) { return r.value("a", "") == "gauth"; });
    const auto authAgain = std::find_if(std::next(gauth), server.requests.end(),
                                        [](const json& r) { return r.value("a", "") == "gauth"; });
    ASSERT_NE(authAgain, server.requests.end());
    // Compares positions in arrival order. The write is looked up by equality of the whole
    // request, so it must differ somewhere from the one sent before the drop; an identical one
    // would be found at the earlier position and fail the check.
    EXPECT_LT(authAgain - server.requests.begin(),
              std::find(server.requests.begin(), server.requests.end(), again) - server.requests.begin());
    EXPECT_EQ(again["b"], json({{"p", "/groups/g1"}, {"d", "x"}}));
    ASSERT_FALSE(write.isReady()); // done only once the server acknowledged it
    server.reply(again, {{"s", "ok"}, {"d", ""}});
    EXPECT_TRUE(succeeded(await(std::move(write))));
}

TEST(TransportTest, PushKeysTellTheServersTime)
{
    // A full day, 86,400,000 ms, dwarfs the 5-second tolerance, so a client that ignored the
    // server's clock could not pass by chance.
    constexpr qint64 kAhead = 24 * 3600 * 1000;
    ScriptedServer server(/*sendHello=*/true, kAhead);
    Database client(server.url(), testOptions());
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    EXPECT_NEAR(static_cast<double>(client.serverTimeOffsetMs()), kAhead, 5000);

    // The first 8 characters are the time in ms, most significant first, in this alphabet.
    static const std::string alphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    const std::string key = client.root().child("groups").push().key().toStdString();
    qint64 stampMs = 0;
    // Reads the characters as base-64 digits, each worth its index in the alphabet: "-" is 0 and
    // "0" is 1, so "0-" gives 1 * 64 + 0 = 64. Eight digits hold 48 bits, ample for a time in ms.
    for (char c : key.substr(0, 8))
        stampMs = stampMs * 64 + static_cast<qint64>(alphabet.find(c));
    EXPECT_NEAR(static_cast<double>(stampMs), static_cast<double>(QDateTime::currentMSecsSinceEpoch() + kAhead), 5000);
}

// A compare-and-set whose answer the drop hid: after the reconnect the fresh value decides
// whether it landed (done, not applied twice) or must run again.
TEST(TransportTest, ATransactionCutOffByADropNeitherRepeatsNorLosesItsWrite)
{
    // A value of 6 after the reconnect means the server had applied the write, so one run is
    // enough. A value of 5 means it had not, so the callback runs again and a second write needs
    // an answer.
    struct Case {
        const char* name;
        int valueAfterReconnect;
        int expectedRuns;
        bool serverAnswersASecondWrite;
    };
    for (const Case& c : {Case{"the write landed", 6, 1, false}, Case{"the write was lost", 5, 2, true}}) {
        SCOPED_TRACE(c.name);
        // Server, client and run counter are new for each case, so the totals at the end belong to
        // that case alone.
        ScriptedServer server;
        Database client(server.url(), testOptions());
        ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
        int runs = 0;
        auto transaction = client.reference("counters/c").runTransaction([&](const std::optional<json>& current) {
            ++runs;
            return std::optional<json>(current ? current->get<int>() + 1 : 1);
        });
        const auto pushValue = [&](int value) {
            server.send(json{{"t", "d"}, {"d", {{"a", "d"}, {"b", {{"p", "/counters/c"}, {"d", value}}}}}}.dump());
        };
        const json listen = server.awaitRequest("q");
        // The value goes out before the listen is confirmed, and the write that follows is
        // computed from it: 5 + 1 = 6.
        pushValue(5);
        server.reply(listen, {{"s", "ok"}, {"d", json::object()}});
        EXPECT_EQ(server.awaitRequest("p")["b"]["d"], 6);
        server.closeClient();

        const json listenAgain = server.awaitRequest("q");
        pushValue(c.valueAfterReconnect);
        server.reply(listenAgain, {{"s", "ok"}, {"d", json::object()}});
        if (c.serverAnswersASecondWrite) {
            const json write = server.awaitRequest("p");
            EXPECT_EQ(write["b"]["d"], 6);
            server.reply(write, {{"s", "ok"}, {"d", ""}});
        }
        const auto result = await(std::move(transaction));
        ASSERT_TRUE(succeeded(result));
        EXPECT_TRUE(result.value().committed);
        EXPECT_EQ(result.value().value, json(6));
        EXPECT_EQ(runs, c.expectedRuns);
        // Counts writes over both sockets. One write in the first case shows that a transaction's
        // write is not blindly sent again after a drop, unlike the plain setValue in the earlier
        // test.
        EXPECT_EQ(std::count_if(server.requests.begin(), server.requests.end(),
                                [](const json& r) { return r.value("a", "") == "p"; }),
                  c.expectedRuns);
    }
}
