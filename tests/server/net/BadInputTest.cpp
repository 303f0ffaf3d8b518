// Hostile or broken clients get an error or a closed connection, and everyone else is still served.

#include "ProtocolFixture.h"

using namespace quorrel::test;
using nlohmann::json;

namespace {

// The sizes in the tests below are chosen against these values: 64 * 1024 is 65536 bytes, so a
// value of 70000 characters is too large by itself.
quorrel::server::app::ServerConfig tightLimits()
{
    quorrel::server::app::ServerConfig config;
    config.limits.maxMessageBytes = 64 * 1024;
    config.limits.maxOutgoingQueueBytes = 64 * 1024;
    config.limits.maxInFlightRequests = 8;
    return config;
}

class BadInputTest : public ProtocolTest {
protected:
    BadInputTest() : ProtocolTest(tightLimits()) {}

    // Signs in on a new connection, writes a value and reads it back, so both directions are
    // checked after the misbehaving client has done its part.
    void expectOthersStillServed()
    {
        auto other = connectSignedIn();
        EXPECT_EQ(call(*other, "p", {{"p", "/sano"}, {"d", true}})["s"], "ok");
        EXPECT_EQ(call(*other, "g", {{"p", "/sano"}, {"q", json::object()}})["d"], true);
    }
};

} // namespace

TEST_F(BadInputTest, MalformedFramesCloseTheConnection)
{
    // In order: text that isn't JSON, an array in place of an object, no request number, a request
    // number that is a string, and a body that is an array. Each needs a connection of its own
    // because the server closes it.
    for (const char* frame : {"{not json", "[1,2]", R"({"t":"d","d":{"a":"p"}})", R"({"t":"d","d":{"r":"1","a":"p"}})",
                              R"({"t":"d","d":{"r":1,"a":"p","b":[]}})"}) {
        auto client = connectSignedIn();
        client->sendFrame(frame);
        EXPECT_TRUE(client->waitClosed()) << frame;
    }
    expectOthersStillServed();
}

// Unlike malformed frames, these are well-formed requests with bad contents. All of them go over
// one connection, so a case that closed it would break the ones after it.
TEST_F(BadInputTest, InvalidPathsKeysAndRequestsGetErrorReplies)
{
    auto client = connectSignedIn();
    struct Case {
        const char* action;
        json body;
        const char* status;
    };
    // The cases cover forbidden characters in a path, a key of 800 characters, a forbidden
    // character in a key inside the data, a merge whose data isn't an object, a missing path, a
    // limit that isn't a number, and an unknown action.
    for (const Case& c : {
             Case{"p", {{"p", "/a.b"}, {"d", 1}}, "invalid_path"},
             Case{"p", {{"p", "/a/[x]"}, {"d", 1}}, "invalid_path"},
             Case{"p", {{"p", "/" + std::string(800, 'k')}, {"d", 1}}, "invalid_path"},
             Case{"p", {{"p", "/a"}, {"d", {{"b$", 1}}}}, "invalid_key"},
             Case{"m", {{"p", "/a"}, {"d", 5}}, "invalid_data"},
             Case{"p", {{"d", 1}}, "invalid_data"},
             Case{"q", {{"p", "/a"}, {"q", {{"l", "many"}}}}, "invalid_data"},
             Case{"zz", json::object(), "invalid_data"},
         }) {
        auto reply = call(*client, c.action, c.body);
        EXPECT_EQ(reply["s"], c.status) << c.action << " " << c.body.dump() << " -> " << reply.dump();
    }
    // Still usable afterwards.
    EXPECT_EQ(call(*client, "p", {{"p", "/a"}, {"d", 1}})["s"], "ok");
}

TEST_F(BadInputTest, OversizedMessagesCloseTheConnection)
{
    auto whole = connectSignedIn();
    whole->sendMessage(
        {{"t", "d"}, {"d", {{"r", 1}, {"a", "p"}, {"b", {{"p", "/x"}, {"d", std::string(70000, 'x')}}}}}});
    EXPECT_TRUE(whole->waitClosed());

    auto counted = connectSignedIn();
    // Announces nine segments of 16000 bytes. Four add up to 64000, still under 65536, and the
    // fifth makes 80000, so the limit has to apply to the running sum and not to each frame.
    counted->sendFrame("9");
    for (int i = 0; i < 9; ++i) {
        counted->sendFrame(std::string(16000, 'x'));
    }
    EXPECT_TRUE(counted->waitClosed());
    expectOthersStillServed();
}

// The flooder sends 2000 requests without reading a reply, far more than the 8 allowed in flight.
TEST_F(BadInputTest, AFloodOfWritesIsAnsweredInOrderWithoutStarvingOthers)
{
    auto flooder = connectSignedIn();
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        flooder->request("p", {{"p", "/flood/n"}, {"d", i}});
    }
    // Runs before any of the flooder's replies are read, so the other client must be served while
    // that connection is still unattended.
    expectOthersStillServed();
    for (int i = 1; i <= count; ++i) {
        auto message = flooder->readMessage();
        ASSERT_TRUE(message);
        ASSERT_EQ((*message)["d"]["r"], i + 1); // request 1 was the auth
        ASSERT_EQ((*message)["d"]["b"]["s"], "ok");
    }
    // The last write carried 1999, so this value shows that the writes were also applied in order.
    EXPECT_EQ(call(*flooder, "g", {{"p", "/flood/n"}, {"q", json::object()}})["d"], count - 1);
}

// The sleeper listens on /grande and then reads nothing more, while the writer causes about 8 MB
// of pushes to it (2000 values of 4000 bytes).
TEST_F(BadInputTest, AClientThatStopsReadingIsClosedWhenItsQueueIsFull)
{
    auto sleeper = connectSignedIn();
    EXPECT_EQ(call(*sleeper, "q", {{"p", "/grande"}, {"h", ""}})["s"], "ok");
    auto writer = connectSignedIn();
    // Far more than the sleeper's 64 kB queue; the socket buffers absorb some, the queue the rest.
    const std::string chunk(4000, 'z');
    // Each write must still be acknowledged: a listener that has stalled may not hold up the
    // writer.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(call(*writer, "p", {{"p", "/grande/" + std::to_string(i)}, {"d", chunk}})["s"], "ok");
    }
    EXPECT_TRUE(sleeper->waitClosed(std::chrono::seconds(10)));
    expectOthersStillServed();
}
