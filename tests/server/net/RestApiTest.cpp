// The REST API as tools use it: CRUD on /<path>.json, queries, shallow, silent, ETags, errors.

#include "TestServer.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorrel::test;
namespace client = quorrel::server::client;
using nlohmann::json;

namespace {

// GoogleTest builds a new fixture object for each test, so every test has a server of its own and
// sees no data written by another.
class RestApiTest : public ::testing::Test {
protected:
    client::RestResponse rest(const std::string& method, const std::string& pathAndQuery, const std::string& body = "",
                              std::vector<std::string> headers = {})
    {
        // Headers passed in replace the operator token instead of adding to it. A caller that
        // needs both must repeat the token, and a request meant to go without one has to pass some
        // other header.
        if (headers.empty()) {
            headers.push_back("Authorization: Bearer " + server.operatorToken());
        }
        return client::send({method, server.url() + pathAndQuery, body, headers});
    }

    // Throws when the body is not JSON, which includes an empty body, so it does not suit replies
    // without content.
    static json parsed(const client::RestResponse& response) { return json::parse(response.body); }

    TestServer server{TestAccess::Permissive};
};

} // namespace

TEST_F(RestApiTest, WritesAndReadsEveryMethod)
{
    EXPECT_EQ(rest("PUT", "/grupos/g1.json", R"({"Nombre":"Amigos","Miembros":["ana","beto"]})").status, 200);
    // The array reads back as an object keyed by index, which is why the patch below can remove
    // "beto" as Miembros/1.
    EXPECT_EQ(parsed(rest("GET", "/grupos/g1.json")),
              json::parse(R"({"Miembros":{"0":"ana","1":"beto"},"Nombre":"Amigos"})"));
    // Keys of a patch may be paths below the location. The reply repeats the patch, not the merged
    // group.
    EXPECT_EQ(parsed(rest("PATCH", "/grupos/g1.json", R"({"Nombre":"Familia","Miembros/1":null})")),
              json::parse(R"({"Nombre":"Familia","Miembros/1":null})"));
    EXPECT_EQ(parsed(rest("GET", "/grupos/g1/Nombre.json")), "Familia");

    auto pushed = rest("POST", "/grupos/g1/chat.json", R"({"texto":"hola"})");
    ASSERT_EQ(pushed.status, 200);
    // The server chooses the new child's key and returns it as "name"; the read below needs it to
    // find the message.
    std::string key = parsed(pushed)["name"];
    EXPECT_EQ(key.size(), 20u);
    EXPECT_EQ(parsed(rest("GET", "/grupos/g1/chat/" + key + "/texto.json")), "hola");

    EXPECT_EQ(rest("DELETE", "/grupos/g1.json").status, 200);
    // g1 was the only child, and no empty object stays behind: the parent reads as null too.
    EXPECT_EQ(parsed(rest("GET", "/grupos.json")), nullptr);
    EXPECT_EQ(rest("PUT", "/x.json?print=silent", "1").status, 204);
}

TEST_F(RestApiTest, QueriesShallowAndPercentEncodedPaths)
{
    rest("PUT", "/lista.json", R"({"a":{"Id":"u1","n":3},"b":{"Id":"u2","n":1},"c":{"Id":"u2","n":2}})");
    EXPECT_EQ(parsed(rest("GET", "/lista.json?orderBy=%22Id%22&equalTo=%22u2%22")),
              json::parse(R"({"b":{"Id":"u2","n":1},"c":{"Id":"u2","n":2}})"));
    // Ordered by n the children are b (1), c (2), a (3). startAt=2 leaves c and a, and the first
    // of these is c.
    EXPECT_EQ(parsed(rest("GET", "/lista.json?orderBy=%22n%22&startAt=2&limitToFirst=1")),
              json::parse(R"({"c":{"Id":"u2","n":2}})"));
    // endAt=2 leaves b and c, and the last of these is c.
    EXPECT_EQ(parsed(rest("GET", "/lista.json?orderBy=%22n%22&endAt=2&limitToLast=1")),
              json::parse(R"({"c":{"Id":"u2","n":2}})"));
    EXPECT_EQ(parsed(rest("GET", "/lista.json?shallow=true")), json::parse(R"({"a":true,"b":true,"c":true})"));
    EXPECT_EQ(rest("GET", "/lista.json?orderBy=Id").status, 400); // orderBy must be JSON-quoted

    EXPECT_EQ(rest("PUT", "/con%20espacio.json", "true").status, 200);
    // The key is stored decoded, with a real space, and listed that way at the root.
    EXPECT_EQ(parsed(rest("GET", "/.json?shallow=true"))["con espacio"], true);
}

TEST_F(RestApiTest, ConditionalWritesWithETags)
{
    // A location without data has an ETag as well. Sent back as if-match, it lets the write
    // through only while there is still nothing there.
    auto missing =
        rest("GET", "/contador.json", "", {"Authorization: Bearer " + server.operatorToken(), "X-Firebase-ETag: true"});
    std::string nothing = missing.headers["etag"];
    EXPECT_FALSE(nothing.empty());
    EXPECT_EQ(
        rest("PUT", "/contador.json", "1", {"Authorization: Bearer " + server.operatorToken(), "if-match: " + nothing})
            .status,
        200);

    auto current =
        rest("GET", "/contador.json", "", {"Authorization: Bearer " + server.operatorToken(), "X-Firebase-ETag: true"});
    EXPECT_EQ(current.headers["etag"], "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="); // the protocol hash of 1

    // The location now holds 1, so the tag of the empty location no longer matches. The 412 brings
    // the current tag, with which a client can try again without another read.
    auto stale =
        rest("PUT", "/contador.json", "5", {"Authorization: Bearer " + server.operatorToken(), "if-match: " + nothing});
    EXPECT_EQ(stale.status, 412);
    EXPECT_EQ(stale.headers["etag"], "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ=");
    EXPECT_TRUE(parsed(stale).contains("error"));
    // That the hash of 1 still matches also shows that the refused 5 was not stored.
    EXPECT_EQ(rest("PUT", "/contador.json", "2",
                   {"Authorization: Bearer " + server.operatorToken(), "if-match: YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="})
                  .status,
              200);
    EXPECT_EQ(parsed(rest("GET", "/contador.json")), 2);
}

TEST_F(RestApiTest, TokensAndErrorsHaveTheirStatuses)
{
    auto account = server.createVerifiedAccount("beto@example.com", "secreto2");
    struct Case {
        std::string method, target, body;
        std::vector<std::string> headers;
        long status;
    };
    const std::string op = "Authorization: Bearer " + server.operatorToken();
    // %BF decodes to a lone continuation byte, which is not valid UTF-8, and 70 times %5B makes a
    // value of 70 opening brackets.
    std::string invalidNameDeepValue = "/x.json?%BF=";
    for (int i = 0; i < 70; ++i) {
        invalidNameDeepValue += "%5B";
    }
    // Each row passes a header, so rest() adds no operator token of its own. The first row has no
    // token either but expects 400, not 401: the bad query is refused before the missing token. No
    // write here succeeds, so the 200 row reads a location without data.
    for (const Case& c : std::vector<Case>{
             // The error quotes a parameter name that is not UTF-8; the cases after it show the server lives on.
             {"GET", invalidNameDeepValue, "", {"Accept: application/json"}, 400},
             {"GET", "/x.json", "", {"Accept: application/json"}, 401},               // no token
             {"GET", "/x.json?auth=nonsense", "", {"Accept: application/json"}, 401}, // bad token
             {"GET", "/x.json?auth=" + account.idToken, "", {"Accept: application/json"}, 200},
             {"PUT", "/x.json", "", {"Authorization: Bearer " + account.idToken}, 400}, // empty body
             {"PUT", "/x.json", "{bad", {op}, 400},
             {"PUT", "/a.b.json", "1", {op}, 400},
             {"PATCH", "/x.json", "[1]", {op}, 400},
             {"OPTIONS", "/x.json", "", {op}, 405},
             {"GET", "/nothing-here", "", {op}, 404},
         }) {
        auto response = rest(c.method, c.target, c.body, c.headers);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target << " " << response.body;
        if (response.status >= 400) {
            EXPECT_TRUE(parsed(response)["error"].is_string()) << response.body;
        }
    }
}
