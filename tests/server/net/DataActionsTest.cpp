// Each data action with its reply and the order of pushes around it, as the SDK relies on.

#include "ProtocolFixture.h"

#include "common/ProtocolHash.h"

using namespace quorrel::test;
using nlohmann::json;

namespace {

json pushBody(const json& message) { return message["d"]["b"]; }

} // namespace

TEST_F(ProtocolTest, AuthenticationDecidesAccessAndIsAppliedInArrivalOrder)
{
    auto client = connect();
    EXPECT_EQ(call(*client, "p", {{"p", "/x"}, {"d", 1}})["s"], "permission_denied");
    EXPECT_EQ(call(*client, "p", {{"p", "/x"}, {"d", 1}})["d"], "Permission denied");

    // An unsigned token in the shape the SDK's mock tokens have, and garbage, are refused.
    const std::string unsigned_ = "eyJhbGciOiJub25lIiwidHlwZSI6IkpXVCJ9."
                                  "eyJzdWIiOiJhbGljZSIsInVzZXJfaWQiOiJhbGljZSIsImlhdCI6MCwiZXhwIjozNjAwfQ.";
    for (const std::string& bad : {unsigned_, std::string("owner"), std::string("not-a-token")}) {
        EXPECT_EQ(call(*client, "auth", {{"cred", bad}})["s"], "invalid_token") << bad;
        EXPECT_EQ(call(*client, "gauth", {{"cred", bad}})["s"], "invalid_token") << bad;
    }

    // Pipelined like the SDK: auth, then a put, without waiting; the put sees the new identity.
    int authRequest = client->request("auth", {{"cred", account.idToken}});
    int put = client->request("p", {{"p", "/x"}, {"d", 2}});
    EXPECT_EQ(client->readReply(authRequest)["s"], "ok");
    EXPECT_EQ(client->readReply(put)["s"], "ok");

    EXPECT_EQ(call(*client, "unauth", json::object())["s"], "ok");
    EXPECT_EQ(call(*client, "g", {{"p", "/x"}, {"q", json::object()}})["s"], "permission_denied");

    auto asOperator = connect();
    EXPECT_EQ(asOperator->authenticate(server.operatorToken())["s"], "ok");
    EXPECT_EQ(call(*asOperator, "g", {{"p", "/x"}, {"q", json::object()}}), json::parse(R"({"s":"ok","d":2})"));
}

TEST_F(ProtocolTest, WritesPushToEveryListenerBeforeTheirAck)
{
    auto writer = connectSignedIn();
    auto watcher = connectSignedIn();
    EXPECT_EQ(call(*writer, "p", {{"p", "/lista/k1"}, {"d", {{"Id", "u1"}}}})["s"], "ok");

    // Listen: the current data first, then ok.
    std::vector<json> before;
    EXPECT_EQ(call(*watcher, "q", {{"p", "/lista"}, {"h", ""}}, &before), json::parse(R"({"s":"ok","d":{}})"));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0]["d"]["a"], "d");
    EXPECT_EQ(pushBody(before[0]), json::parse(R"({"p":"/lista","d":{"k1":{"Id":"u1"}}})"));

    // A listen whose hash matches the current data gets no push, only ok.
    json current = {{"k1", {{"Id", "u1"}}}};
    before.clear();
    EXPECT_EQ(call(*writer, "q", {{"p", "/lista"}, {"h", quorrel::common::protocolHash(current)}}, &before)["s"], "ok");
    EXPECT_TRUE(before.empty());

    // A put: the writer's own listener and the other client's are pushed before the ack.
    before.clear();
    EXPECT_EQ(call(*writer, "p", {{"p", "/lista/k2"}, {"d", {{"Id", "u2"}}}}, &before)["s"], "ok");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(pushBody(before[0]), json::parse(R"({"p":"/lista/k2","d":{"Id":"u2"}})"));
    auto seen = watcher->readPush();
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["b"], json::parse(R"({"p":"/lista/k2","d":{"Id":"u2"}})"));

    // A merge arrives as an "m" push of the relative paths.
    EXPECT_EQ(call(*writer, "m", {{"p", "/lista"}, {"d", {{"k1/Id", "u9"}, {"k2", nullptr}}}})["s"], "ok");
    seen = watcher->readPush();
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["a"], "m");
    EXPECT_EQ((*seen)["b"], json::parse(R"({"p":"/lista","d":{"k1/Id":"u9","k2":null}})"));

    // After unlisten nothing more arrives; the next message is the reply to a later request.
    EXPECT_EQ(call(*watcher, "n", {{"p", "/lista"}})["s"], "ok");
    EXPECT_EQ(call(*writer, "p", {{"p", "/lista/k4"}, {"d", 4}})["s"], "ok");
    std::vector<json> late;
    EXPECT_EQ(call(*watcher, "s", json::object(), &late)["s"], "ok");
    EXPECT_TRUE(late.empty()) << late.front().dump();
}

TEST_F(ProtocolTest, CompareAndSetPushesTheFreshValueBeforeDatastale)
{
    auto a = connectSignedIn();
    auto b = connectSignedIn();
    EXPECT_EQ(call(*a, "p", {{"p", "/prueba/contador"}, {"d", 1}})["s"], "ok");

    // The capture's sequence: a stale hash gets the current value pushed, then datastale.
    EXPECT_EQ(call(*a, "q", {{"p", "/prueba/contador"}, {"h", quorrel::common::protocolHash(1)}})["s"], "ok");
    std::vector<json> before;
    auto stale = call(*a, "p", {{"p", "/prueba/contador"}, {"d", 1}, {"h", ""}}, &before);
    EXPECT_EQ(stale, json::parse(R"({"s":"datastale","d":"Transaction hash does not match"})"));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(pushBody(before[0]), json::parse(R"({"p":"/prueba/contador","d":1})"));

    EXPECT_EQ(call(*a, "p", {{"p", "/prueba/contador"}, {"d", 2}, {"h", "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="}})["s"], "ok");
    EXPECT_EQ(call(*b, "p", {{"p", "/prueba/contador"}, {"d", 11}, {"h", "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="}})["s"],
              "datastale");
    EXPECT_EQ(call(*b, "p", {{"p", "/prueba/contador"}, {"d", 12}, {"h", "WtSt2Xo3L0JtPuArzQHofPrZOuU="}})["s"], "ok");
    EXPECT_EQ(call(*b, "g", {{"p", "/prueba/contador"}, {"q", json::object()}})["d"], 12);
}

TEST_F(ProtocolTest, TaggedQueriesGetTheWholeFilteredResultWithTheirTag)
{
    auto writer = connectSignedIn();
    auto watcher = connectSignedIn();
    const json query = json::parse(R"({"sp":"u4","sin":true,"ep":"u4","ein":true,"i":"Id"})");
    EXPECT_EQ(call(*writer, "p", {{"p", "/x/lista"}, {"d", {{"a", {{"Id", "u1"}}}, {"b", {{"Id", "u4"}}}}}})["s"],
              "ok");

    std::vector<json> before;
    EXPECT_EQ(call(*watcher, "q", {{"p", "/x/lista"}, {"q", query}, {"t", 1}, {"h", ""}}, &before)["s"], "ok");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(pushBody(before[0]), json::parse(R"({"p":"/x/lista","d":{"b":{"Id":"u4"}},"t":1})"));

    EXPECT_EQ(call(*writer, "p", {{"p", "/x/lista/c"}, {"d", {{"Id", "u4"}, {"nombre", "Dani"}}}})["s"], "ok");
    auto push = watcher->readPush();
    ASSERT_TRUE(push);
    EXPECT_EQ((*push)["b"],
              json::parse(R"({"p":"/x/lista","d":{"b":{"Id":"u4"},"c":{"Id":"u4","nombre":"Dani"}},"t":1})"));

    EXPECT_EQ(call(*writer, "m", {{"p", "/x/lista"}, {"d", {{"b/Id", "u5"}, {"c/Id", "u5"}}}})["s"], "ok");
    push = watcher->readPush();
    ASSERT_TRUE(push);
    EXPECT_EQ((*push)["b"], json::parse(R"({"p":"/x/lista","d":null,"t":1})"));

    // A get with the same query is filtered by the server as well.
    EXPECT_EQ(call(*writer, "g",
                   {{"p", "/x/lista"}, {"q", json::parse(R"({"sp":"u1","sin":true,"ep":"u1","ein":true,"i":"Id"})")}}),
              json::parse(R"({"s":"ok","d":{"a":{"Id":"u1"}}})"));
}

TEST_F(ProtocolTest, OnDisconnectRunsWhenTheSocketCloses)
{
    auto watcher = connectSignedIn();
    EXPECT_EQ(call(*watcher, "q", {{"p", "/presencia"}, {"h", ""}})["s"], "ok");
    {
        auto leaving = connectSignedIn();
        EXPECT_EQ(call(*leaving, "p", {{"p", "/presencia/A"}, {"d", "conectado"}})["s"], "ok");
        EXPECT_EQ(call(*leaving, "o", {{"p", "/presencia/A"}, {"d", "desconectado"}})["s"], "ok");
        EXPECT_EQ(call(*leaving, "o", {{"p", "/presencia/B"}, {"d", "fuera"}})["s"], "ok");
        EXPECT_EQ(call(*leaving, "oc", {{"p", "/presencia/B"}, {"d", nullptr}})["s"], "ok");
        EXPECT_EQ(call(*leaving, "om", {{"p", "/presencia"}, {"d", {{"C/visto", {{".sv", "timestamp"}}}}}})["s"], "ok");
        auto conectado = watcher->readPush();
        ASSERT_TRUE(conectado);
        leaving->close();
    }
    auto first = watcher->readPush();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["b"], json::parse(R"({"p":"/presencia/A","d":"desconectado"})"));
    auto reader = connectSignedIn();
    auto all = call(*reader, "g", {{"p", "/presencia"}, {"q", json::object()}})["d"];
    EXPECT_EQ(all["A"], "desconectado");
    EXPECT_TRUE(all["C"]["visto"].is_number_integer()) << all.dump();
    EXPECT_FALSE(all.contains("B")) << all.dump();
}

TEST_F(ProtocolTest, PipelinedWritesOfOneConnectionApplyInArrivalOrder)
{
    auto writer = connectSignedIn();
    auto watcher = connectSignedIn();
    EXPECT_EQ(call(*watcher, "q", {{"p", "/contador"}, {"h", ""}})["s"], "ok");
    // Sets and merges of one location, none awaited before the next is sent.
    const int count = 60;
    std::vector<int> requests;
    for (int i = 0; i < count; ++i) {
        requests.push_back(i % 3 == 0 ? writer->request("m", {{"p", "/"}, {"d", {{"contador", i}}}})
                                      : writer->request("p", {{"p", "/contador"}, {"d", i}}));
    }
    for (int r : requests) {
        ASSERT_EQ(writer->readReply(r)["s"], "ok");
    }
    EXPECT_EQ(call(*writer, "g", {{"p", "/contador"}, {"q", json::object()}})["d"], count - 1);
    // Another connection saw every value, in order.
    for (int i = 0; i < count; ++i) {
        auto push = watcher->readPush();
        ASSERT_TRUE(push);
        ASSERT_EQ((*push)["b"]["d"], i) << push->dump();
    }
}

TEST_F(ProtocolTest, AWritesAckComesBeforePushesOfWritesAppliedAfterIt)
{
    // A transaction client relies on this: a push that overtook its own write's ack would make it
    // send a value computed from a stale base with the hash of the newer one.
    auto ana = connectSignedIn();
    auto beto = connectSignedIn();
    EXPECT_EQ(call(*ana, "q", {{"p", "/turno"}, {"h", ""}})["s"], "ok");
    for (int round = 0; round < 20; ++round) {
        const int own = ana->request("p", {{"p", "/turno"}, {"d", "ana" + std::to_string(round)}});
        // Its own push means ana's write is applied; its ack still waits for the commit.
        auto applied = ana->readPush();
        ASSERT_TRUE(applied);
        EXPECT_EQ((*applied)["b"]["d"], "ana" + std::to_string(round));
        const int other = beto->request("p", {{"p", "/turno"}, {"d", "beto" + std::to_string(round)}});
        std::vector<json> before;
        ASSERT_EQ(ana->readReply(own, &before)["s"], "ok");
        ASSERT_TRUE(before.empty()) << "round " << round << ": " << before.front().dump();
        auto later = ana->readPush();
        ASSERT_TRUE(later);
        EXPECT_EQ((*later)["b"]["d"], "beto" + std::to_string(round));
        ASSERT_EQ(beto->readReply(other)["s"], "ok");
    }
}
