// A server that sends malformed frames and unexpected shapes: each costs a log line and the
// waiting caller an error, never the app, and the connection stays usable.

#include "ScriptedServer.h"

#include <vector>

using nlohmann::json;
using namespace quorrel::tree;
using namespace quorrel::tree::testing;

namespace {

class BadServerInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<Database>(server.url(), testOptions());
        ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    }

    ScriptedServer server;
    std::unique_ptr<Database> client;
};

} // namespace

TEST_F(BadServerInputTest, JunkIsSkippedAndAnUnreadableReplyFailsItsCaller)
{
    auto unreadable = client->reference("groups/g1").getValue();
    const json firstGet = server.awaitRequest("g");
    const char* junk[] = {
        "not json",
        "[1,2]",
        R"({"t":"d"})",
        R"({"t":"x","d":{}})",
        R"({"t":"d","d":"text"})",
        R"({"t":"c","d":{"t":"zz"}})",
        R"({"t":"c","d":"text"})",
        R"({"t":"d","d":{"r":"one","b":{"s":"ok"}}})",
        R"({"t":"d","d":{"r":999,"b":{"s":"ok"}}})",
        R"({"t":"d","d":{"a":"d","b":{"p":7,"d":1}}})",
        R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":"not an object"}}})",
        R"({"t":"d","d":{"a":42}})",
        R"({"t":"d","d":{"a":"ac","b":"text"}})",
        "2",
        "{\"t\":\"d\",",
        "broken]", // a count frame whose segments do not join into JSON
    };
    for (const char* frame : junk)
        server.send(frame);
    server.sendBinary();
    server.reply(firstGet, "not an object");

    const auto failed = await(std::move(unreadable));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "bad_response");

    // The connection is still in step: the next get gets its own answer.
    auto readable = client->reference("groups/g2").getValue();
    server.reply(server.awaitRequest("g"), {{"s", "ok"}, {"d", {{"Name", "Dos"}}}});
    EXPECT_EQ(await(std::move(readable)).value(), json({{"Name", "Dos"}}));
    EXPECT_TRUE(client->isConnected());
}

TEST_F(BadServerInputTest, PushesOfUnexpectedShapesLeaveTheListenerWorking)
{
    ChildRecorder seen;
    client->reference("groups").onChildAdded(seen.callback());
    const json listen = server.awaitRequest("q");
    server.send(R"({"t":"d","d":{"a":"d","b":{"p":"/groups","d":{"g1":{"Name":"Uno"}}}}})");
    server.reply(listen, {{"s", "ok"}, {"d", json::object()}});
    ASSERT_TRUE(seen.waitFor(1));

    for (const char* frame : {
             R"({"t":"d","d":{"a":"d","b":{"p":"/groups"}}})",           // no data
             R"({"t":"d","d":{"a":"d","b":{"p":"/groups/a.b","d":1}}})", // a key the tree cannot hold
             R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":{"$x/y":1}}}})",
             R"({"t":"d","d":{"a":"zz","b":{}}})",
         })
        server.send(frame);
    server.send(R"({"t":"d","d":{"a":"m","b":{"p":"/groups","d":{"g2":{"Name":"Dos"}}}}})");
    ASSERT_TRUE(seen.waitFor(2));
    EXPECT_EQ(seen.reports, (std::vector<std::string>{R"(g1={"Name":"Uno"})", R"(g2={"Name":"Dos"})"}));
}

// A server that never answers a read: the client asks again after the read timeout under a new
// number, an answer to any asking completes the read, and after the last asking it fails with
// "timeout" while the connection stays up.
TEST_F(BadServerInputTest, AnUnansweredReadIsAskedAgainThenFails)
{
    ConnectionOptions options = testOptions();
    options.readTimeout = 200ms;
    options.readAttempts = 3;
    client = std::make_unique<Database>(server.url(), options);
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));

    auto answered = client->reference("messages/m1").getValue();
    const json first = server.awaitRequest("g");
    const json again = server.awaitRequest("g");
    EXPECT_NE(first["r"], again["r"]);
    EXPECT_EQ(first["b"], again["b"]);
    server.reply(first, {{"s", "ok"}, {"d", "uno"}}); // the first asking's answer, late
    EXPECT_EQ(await(std::move(answered)).value(), json("uno"));
    server.reply(again, {{"s", "ok"}, {"d", "otra vez"}}); // the second's, once done: ignored

    auto unanswered = client->reference("messages/m2").getValue();
    std::vector<json> askings;
    for (int asking = 0; asking < 3; ++asking)
        askings.push_back(server.awaitRequest("g"));
    const auto failed = await(std::move(unanswered));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "timeout");
    for (const json& asking : askings)
        EXPECT_EQ(asking["b"]["p"], "/messages/m2");
    EXPECT_TRUE(client->isConnected());
}
