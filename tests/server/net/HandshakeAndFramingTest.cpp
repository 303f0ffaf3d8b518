// The connection itself: hello, control ping, stats, framing both ways, keep-alive.

#include "ProtocolFixture.h"

#include "server/net/client/RestClient.h"

using namespace quorrel::test;
using nlohmann::json;

TEST_F(ProtocolTest, HelloComesFirstWithTimeVersionHostAndSession)
{
    // The last target has no query at all and must still get the full hello, with version "5".
    for (const char* target :
         {"/.ws?v=5&ns=demo-santa-default-rtdb", "/.ws?v=5&ls=dd093c5b23092056&p=1:123:web:abc", "/.ws"}) {
        RawDatabaseClient client(server.port(), target);
        const json& hello = client.hello();
        ASSERT_EQ(hello["t"], "c") << hello.dump();
        const json& d = hello["d"]["d"];
        EXPECT_EQ(hello["d"]["t"], "h");
        EXPECT_TRUE(d["ts"].is_number_integer());
        // The timestamp is in milliseconds, so the tolerance is one minute either way.
        EXPECT_NEAR(
            d["ts"].get<double>(),
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count(),
            60000);
        EXPECT_EQ(d["v"], "5");
        EXPECT_TRUE(d["h"].is_string());
        EXPECT_FALSE(d["s"].get<std::string>().empty());
    }
}

TEST_F(ProtocolTest, ControlPingGetsPongAndStatsGetOk)
{
    auto client = connect();
    client->sendFrame("0"); // keep-alive: no answer
    client->sendFrame(R"({"t":"c","d":{"t":"p","d":{}}})");
    // The pong being the first message read also shows that the "0" before it got no answer.
    EXPECT_EQ(*client->readMessage(), json::parse(R"({"t":"c","d":{"t":"o","d":{}}})"));
    auto reply = call(*client, "s", {{"c", {{"sdk.node.13-5-0", 1}}}});
    EXPECT_EQ(reply, json::parse(R"({"s":"ok","d":""})"));
}

TEST_F(ProtocolTest, UpgradeElsewhereThanDotWsIsRefused)
{
    EXPECT_THROW(RawDatabaseClient(server.port(), "/other"), std::exception);
}

TEST_F(ProtocolTest, LargeMultiByteMessagesAreReassembledAndSplitAtCodePoints)
{
    auto client = connectSignedIn();
    std::string text;
    while (text.size() < 50000) {
        text += "Feliz Navidad \xE2\x82\xAC \xF0\x9F\x8E\x81 ";
    }
    // Built by hand with request number 100, so that the test decides the frames itself and can
    // still find the reply.
    json put = {{"t", "d"}, {"d", {{"r", 100}, {"a", "p"}, {"b", {{"p", "/grande"}, {"d", text}}}}}};
    std::string serialized = put.dump();
    // Split the way the SDK does: a count frame, then segments (here cut at code points).
    std::vector<std::string> segments;
    for (std::size_t at = 0; at < serialized.size();) {
        std::size_t end = std::min(at + 16384, serialized.size());
        // A cut that falls on a continuation byte moves back to the lead byte, and the whole
        // character goes into the next segment. The size check comes first because the last
        // segment ends at serialized.size(), where there is no byte to look at.
        while (end < serialized.size() && (static_cast<unsigned char>(serialized[end]) & 0xC0) == 0x80) {
            --end;
        }
        segments.push_back(serialized.substr(at, end - at));
        at = end;
    }
    // The count has to go first, as it tells the server how many of the following frames make up
    // the message.
    client->sendFrame(std::to_string(segments.size()));
    for (const auto& segment : segments) {
        client->sendFrame(segment);
    }
    EXPECT_EQ(client->readReply(100)["s"], "ok");

    int r = client->request("g", {{"p", "/grande"}, {"q", json::object()}});
    // Read frame by frame, not with readReply, so that the count and the segment limits can be
    // seen.
    auto count = client->readFrame();
    ASSERT_TRUE(count);
    int frames = std::stoi(*count);
    // The text alone has at least 50,000 bytes and three segments hold 49,152, so a fourth is
    // needed. The count does not include its own frame.
    ASSERT_GE(frames, 4);
    std::string joined;
    for (int i = 0; i < frames; ++i) {
        auto frame = client->readFrame();
        ASSERT_TRUE(frame);
        EXPECT_LE(frame->size(), 16384u);
        // Looking at the starts is enough: a segment that ended inside a character would leave a
        // continuation byte at the start of the next one.
        EXPECT_NE(static_cast<unsigned char>(frame->front()) & 0xC0, 0x80) << "segment starts inside a character";
        joined += *frame;
    }
    auto reply = json::parse(joined);
    EXPECT_EQ(reply["d"]["r"], r);
    EXPECT_EQ(reply["d"]["b"]["d"], text);
}

TEST_F(ProtocolTest, HealthAnswersOk)
{
    auto response = quorrel::server::client::send({"GET", server.url() + "/health"});
    EXPECT_EQ(response.status, 200);
}
