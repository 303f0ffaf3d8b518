// Values nested far deeper than the tree allows, sent where a client can put JSON: every data
// action, queries, auth frames, REST bodies, query parameters and the sign-in service. The server
// (a child process, so a crash fails the test instead of ending it) refuses each as malformed
// input and keeps serving everyone else.

#include "RawDatabaseClient.h"
#include "ServerProcess.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorrel::test;
namespace client = quorrel::server::client;
using nlohmann::json;

namespace {

// About 350 kB and 200 kB: each well below the message size limit.
std::string deepObject(std::size_t depth = 70000)
{
    std::string text;
    // Every level adds five characters in front and one brace behind, and the innermost value is
    // one more. Depth 2 gives {"a":{"a":1}}, which is 13 characters.
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    text.append(depth, '}');
    return text;
}

// The innermost array is empty: depth 2 gives [[]].
std::string deepArray(std::size_t depth = 100000) { return std::string(depth, '[') + std::string(depth, ']'); }

// Collects bytes in `value` and emits six bits at a time, highest first. "Ma" is 01001101
// 01100001, which splits into 010011, 010110 and a remaining 0001, giving "TWE". Old bits shifted
// out of the top of `value` don't matter, since at most 12 bits are pending at once.
std::string base64Url(const std::string& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    // Taken as unsigned so that a byte above 127 isn't sign-extended into the bits already
    // collected.
    for (unsigned char c : bytes) {
        value = (value << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(value >> bits) & 63]);
        }
    }
    // Two or four bits can be left over. They are filled with zeros on the right, and no "="
    // padding is added, as tokens of this kind require.
    if (bits > 0) {
        out.push_back(alphabet[(value << (6 - bits)) & 63]);
    }
    return out;
}

// A token shaped like an ID token whose payload nests deeply (its signature is garbage).
std::string deepToken(const std::string& deep)
{
    // All three parts are validly encoded, so the token can be split and decoded, and the deep
    // payload can reach a JSON parser.
    return base64Url(R"({"alg":"RS256","typ":"JWT"})") + "." + base64Url(R"({"sub":"x","deep":)" + deep + "}") + "."
        + base64Url("not a signature");
}

class DeepNestingTest : public ::testing::Test {
protected:
    // Runs after every test, even one that stopped at a failed ASSERT. If the server has died it
    // reports how and returns, since the requests below would only add failures that hide the
    // cause.
    void TearDown() override
    {
        EXPECT_TRUE(server.running()) << "the server " << server.howItEnded();
        if (!server.running()) {
            return;
        }
        // Everyone else is still served.
        RawDatabaseClient other(server.port());
        EXPECT_EQ(other.authenticate(server.operatorToken())["s"], "ok");
        EXPECT_EQ(other.readReply(other.request("p", {{"p", "/sano"}, {"d", true}}))["s"], "ok");
        EXPECT_EQ(rest("GET", "/health.json").status, 200);
    }

    // Without headers the request carries the operator token, so a refusal isn't due to missing
    // rights. Any header given replaces that default: a caller that must not be the operator has
    // to pass at least one, and a caller that needs both must repeat the Authorization header.
    client::RestResponse rest(const std::string& method, const std::string& pathAndQuery, const std::string& body = "",
                              std::vector<std::string> headers = {})
    {
        if (headers.empty()) {
            headers.push_back("Authorization: Bearer " + server.operatorToken());
        }
        return client::send({method, server.url() + pathAndQuery, body, headers});
    }

    // Each test starts its own server process, so a crash in one test can't spoil the next.
    ServerProcess server;
};

} // namespace

// Eleven places for a value, each tried with objects and with arrays, on a new connection every
// time because the server closes it.
TEST_F(DeepNestingTest, EveryWebSocketMessageNestedTooDeepClosesTheConnection)
{
    struct Case {
        const char* name;
        std::string message; // with the deep value as VALUE
    };
    const std::vector<Case> cases = {
        {"set", R"({"t":"d","d":{"r":1,"a":"p","b":{"p":"/x","d":VALUE}}})"},
        {"compare-and-set", R"({"t":"d","d":{"r":1,"a":"p","b":{"p":"/x","d":VALUE,"h":""}}})"},
        {"update", R"({"t":"d","d":{"r":1,"a":"m","b":{"p":"/x","d":{"y":VALUE}}}})"},
        {"onDisconnect set", R"({"t":"d","d":{"r":1,"a":"o","b":{"p":"/x","d":VALUE}}})"},
        {"onDisconnect update", R"({"t":"d","d":{"r":1,"a":"om","b":{"p":"/x","d":{"y":VALUE}}}})"},
        {"listen query", R"({"t":"d","d":{"r":1,"a":"q","b":{"p":"/x","h":"","t":1,"q":{"sp":VALUE,"i":"n"}}}})"},
        {"get query", R"({"t":"d","d":{"r":1,"a":"g","b":{"p":"/x","q":{"ep":VALUE,"i":"n"}}}})"},
        {"auth", R"({"t":"d","d":{"r":1,"a":"auth","b":{"cred":VALUE}}})"},
        {"unknown action", R"({"t":"d","d":{"r":1,"a":"zz","b":{"x":VALUE}}})"},
        {"control", R"({"t":"c","d":{"t":"p","d":VALUE}})"},
        {"request number", R"({"t":"d","d":{"r":VALUE,"a":"s"}})"},
    };
    for (const auto& deep : {deepObject(), deepArray()}) {
        for (const auto& c : cases) {
            std::string message = c.message;
            // Replaces the first "VALUE", five characters, in a copy, so the template stays intact
            // for the second shape.
            message.replace(message.find("VALUE"), 5, deep);
            // A client that never signed in.
            RawDatabaseClient client(server.port());
            client.sendFrame(message);
            EXPECT_TRUE(client.waitClosed()) << c.name;
            // Checked after every case so that the failure names the message that ended the
            // server; TearDown could only name the test.
            ASSERT_TRUE(server.running()) << c.name << ": the server " << server.howItEnded();
        }
    }
    // Split into counted segments, as the SDK sends a long message.
    RawDatabaseClient counted(server.port());
    std::string message = R"({"t":"d","d":{"r":1,"a":"p","b":{"p":"/x","d":)" + deepArray() + "}}}";
    const std::size_t segment = 16384;
    // Rounds up, because the count must include the last, partial segment. This message has 200049
    // characters, so 13 segments are announced: 12 full ones and one of 3441.
    counted.sendFrame(std::to_string((message.size() + segment - 1) / segment));
    // No single segment is a JSON document, so the nesting can only be noticed once the pieces are
    // put together.
    for (std::size_t at = 0; at < message.size(); at += segment) {
        counted.sendFrame(message.substr(at, segment));
    }
    EXPECT_TRUE(counted.waitClosed());
}

// Brackets the limit from both sides: 40 levels are refused and 30 are stored. The refusal is a
// reply and not a closed connection, so the same client can send the second request.
TEST_F(DeepNestingTest, ValuesJustPastTheDepthLimitAreRefusedWithAnErrorReply)
{
    // 40 levels: too deep to store, shallow enough to be an ordinary invalid value.
    RawDatabaseClient client(server.port());
    ASSERT_EQ(client.authenticate(server.operatorToken())["s"], "ok");
    auto reply = client.readReply(client.request("p", {{"p", "/x"}, {"d", json::parse(deepObject(40))}}));
    EXPECT_EQ(reply["s"], "invalid_data") << reply.dump();
    EXPECT_EQ(client.readReply(client.request("p", {{"p", "/x"}, {"d", json::parse(deepObject(30))}}))["s"], "ok");
}

TEST_F(DeepNestingTest, TokensWithADeepPayloadAreRefused)
{
    for (const auto& deep : {deepObject(), deepArray()}) {
        RawDatabaseClient client(server.port());
        // The token is an ordinary string inside the frame, so the frame itself is shallow and
        // gets a reply. The nesting appears only when the payload is decoded.
        auto reply = client.authenticate(deepToken(deep));
        EXPECT_EQ(reply["s"], "invalid_token") << reply.dump();
    }
    // HTTP headers and targets hold at most 8 kB, so these nest as deep as fits.
    const std::string token = deepToken(deepArray(2000));
    // With 2000 levels the payload is 4019 bytes and the whole token 5417 characters, which leaves
    // room for the rest of the request.
    EXPECT_EQ(rest("GET", "/x.json", "", {"Authorization: Bearer " + token}).status, 401);
    // The Accept header is there to keep `rest` from adding the operator token, which would give
    // the request a second, valid credential.
    EXPECT_EQ(rest("GET", "/x.json?auth=" + token, "", {"Accept: application/json"}).status, 401);
    // Here the upgrade itself succeeds in spite of the bad token, but the connection has no
    // identity, so the write is denied.
    RawDatabaseClient bearer(server.port(), "/.ws?v=5&ns=quorrel", {"Authorization: Bearer " + token});
    EXPECT_EQ(bearer.readReply(bearer.request("p", {{"p", "/x"}, {"d", 1}}))["s"], "permission_denied");
}

TEST_F(DeepNestingTest, RestBodiesAndQueryParametersNestedTooDeepAreRefused)
{
    for (const auto& deep : {deepObject(), deepArray()}) {
        for (const char* method : {"PUT", "POST", "PATCH"}) {
            // PATCH takes an object of children, so the value is wrapped as the child "y". A bare
            // array would be refused for its type, whatever its depth.
            const std::string body = std::string(method) == "PATCH" ? R"({"y":)" + deep + "}" : deep;
            EXPECT_EQ(rest(method, "/x.json", body).status, 400) << method;
        }
    }
    // A request target holds at most 8 kB.
    const std::string value = client::urlEncode(deepArray(1000));
    // These parameters hold JSON too. The value has 2000 brackets, 6000 characters when each is
    // percent-encoded, so it fits in the target.
    for (const char* parameter : {"equalTo", "startAt", "endAt"}) {
        const std::string target = "/x.json?orderBy=%22n%22&" + std::string(parameter) + "=" + value;
        EXPECT_EQ(rest("GET", target).status, 400) << parameter;
        // The same query as an event stream must be answered with a 400 as well, instead of a
        // stream being opened. The operator token is repeated because passing headers drops the
        // default.
        auto stream =
            rest("GET", target, "", {"Authorization: Bearer " + server.operatorToken(), "Accept: text/event-stream"});
        EXPECT_EQ(stream.status, 400) << parameter;
    }
    for (const auto& deep : {deepObject(), deepArray()}) {
        for (const char* method :
             {"signUp", "signInWithPassword", "lookup", "update", "sendOobCode", "signInWithIdp"}) {
            // Each method is tried twice: with the deep value as the whole body, and below with an
            // object whose "email" and "idToken" fields hold it, so that the outer shape is one
            // the service could expect.
            auto answer = rest("POST", "/identitytoolkit.googleapis.com/v1/accounts:" + std::string(method) + "?key=k",
                               deep, {"Content-Type: application/json"});
            EXPECT_EQ(answer.status, 400) << method << " " << answer.body.substr(0, 200);
            auto inField =
                rest("POST", "/identitytoolkit.googleapis.com/v1/accounts:" + std::string(method) + "?key=k",
                     R"({"email":)" + deep + R"(,"idToken":)" + deep + "}", {"Content-Type: application/json"});
            EXPECT_EQ(inField.status, 400) << method << " " << inField.body.substr(0, 200);
        }
        // The token endpoint is sent JSON here instead of a form, so that its body goes through a
        // JSON parser as well.
        auto refresh =
            rest("POST", "/securetoken.googleapis.com/v1/token?key=k", deep, {"Content-Type: application/json"});
        EXPECT_EQ(refresh.status, 400) << refresh.body.substr(0, 200);
        ASSERT_TRUE(server.running()) << "the server " << server.howItEnded();
    }
}
