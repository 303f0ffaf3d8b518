// Tokens the whole server must refuse (signed with another key, expired, of a disabled account),
// tried on every door: the database's REST API and WebSocket, and the sign-in service; and the
// secrets that must stay out of its logs and files.

#include "RawDatabaseClient.h"
#include "TestServer.h"

#include "common/Log.h"
#include "server/auth/AuthService.h"
#include "server/auth/IdTokens.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace quorrel::test {
namespace {

using namespace std::chrono_literals;

// Mints tokens that differ from the server's own in a single respect and shows them to the REST
// API, the WebSocket and the sign-in service of a running server. The free functions build the
// claims and sign them with a chosen key and issue time; the fixture supplies the server's key and
// one probe for each way in. The first test starts with tokens that must be accepted, so that a
// later refusal can be put down to the named difference. The second uses real tokens, stops the
// server and searches the captured log and the files left on disk.
server::auth::Account accountOf(const TestAccount& account)
{
    server::auth::Account claims;
    claims.uid = account.uid;
    claims.email = account.email;
    claims.emailVerified = true;
    return claims;
}

// A token with our claims for `account`, signed with `key`, issued at `issuedAt`.
std::string tokenSignedWith(server::auth::PkeyPtr key, const TestAccount& account,
                            std::chrono::system_clock::time_point issuedAt)
{
    // The clock stands still at the issue time, so the one-hour lifetime counts from there: issued
    // two hours ago, the token ran out an hour ago. The key is moved in, so each token needs a key
    // handle of its own.
    server::auth::IdTokens tokens(std::move(key), "quorrel", 1h, [issuedAt] { return issuedAt; });
    return tokens.issue(accountOf(account), "password", server::auth::toSeconds(issuedAt));
}

class TokenRefusalTest : public ::testing::Test {
protected:
    // Reads the user's own record with the token in the query, and reports only the HTTP status.
    long restStatus(const std::string& token, const std::string& uid) const
    {
        return server::client::send({"GET", server.url() + "/users/" + uid + ".json?auth=" + token}).status;
    }

    // Opens a new connection for each token, so no identity from an earlier attempt can affect the
    // answer.
    bool websocketAccepts(const std::string& token) const
    {
        RawDatabaseClient client(server.port());
        return client.authenticate(token).value("s", "") == "ok";
    }

    // Gives an empty string when the token is accepted, which starts with none of the expected
    // codes, so a wrongly accepted token fails the check.
    std::string lookupError(const std::string& token) const
    {
        auto response = server::client::send({"POST",
                                              server.url() + "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=k",
                                              nlohmann::json{{"idToken", token}}.dump(),
                                              {"Content-Type: application/json"}});
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        return response.status == 200 ? "" : body["error"]["message"].get<std::string>();
    }

    // Reads the key file in the server's data folder. If the file were absent a new key would be
    // made, and the test's first check would fail because the server would not know that key.
    server::auth::PkeyPtr serverKey() const
    {
        return server::auth::loadOrCreatePrivateKey(server.dataDir() / "auth-signing-key.pem");
    }

    TestServer server{TestAccess::Permissive};
};

TEST_F(TokenRefusalTest, OnlyLiveTokensOfEnabledAccountsOpenAnyDoor)
{
    const TestAccount ana = server.createVerifiedAccount("ana@example.com", "secreto1");
    const TestAccount luis = server.createVerifiedAccount("luis@example.com", "secreto2");
    const auto now = std::chrono::system_clock::now();

    // Made the way the server makes its own, so only the named difference is refused.
    ASSERT_EQ(restStatus(tokenSignedWith(serverKey(), ana, now), ana.uid), 200);
    ASSERT_TRUE(websocketAccepts(ana.idToken));

    // A second service on the same data folder plays the part of another process. The running
    // server is not told directly, and must learn of the change from the shared store.
    server::auth::AuthService(server::auth::AuthSettings{}, server.dataDir()).disableAccount(luis.email);
    struct Case {
        std::string what;
        std::string token;
        std::string uid;
        std::string serviceCode;
    } cases[] = {
        {"signed with another key", tokenSignedWith(server::auth::generateRsaKey(), ana, now), ana.uid,
         "INVALID_ID_TOKEN"},
        {"expired", tokenSignedWith(serverKey(), ana, now - 2h), ana.uid, "TOKEN_EXPIRED"},
        {"of a disabled account", luis.idToken, luis.uid, "USER_DISABLED"},
    };
    // Each token is tried at all three ways in, because a check missing from one of them would not
    // show at the others.
    for (const auto& c : cases) {
        EXPECT_EQ(restStatus(c.token, c.uid), 401) << c.what;
        EXPECT_FALSE(websocketAccepts(c.token)) << c.what;
        // Only the start is compared, which leaves room for an explanation after the code.
        EXPECT_TRUE(lookupError(c.token).starts_with(c.serviceCode)) << c.what << ": " << lookupError(c.token);
    }
    // Disabling one account and refusing forged and expired tokens in another's name must not lock
    // out that other account's genuine token.
    EXPECT_EQ(restStatus(ana.idToken, ana.uid), 200);
}

TEST_F(TokenRefusalTest, PasswordsAndTokensStayOutOfLogsAndOfEveryStoredFile)
{
    // Starts before the account is created, so the sign-up with its password falls within the
    // captured log.
    log::Capture capture;
    const TestAccount ana = server.createVerifiedAccount("ana@example.com", "secreto-de-ana-1");
    auto written = server::client::send(
        {"PUT", server.url() + "/users/" + ana.uid + ".json?auth=" + ana.idToken, R"({"DisplayName":"Ana"})"});
    ASSERT_EQ(written.status, 200) << written.body;
    // Signing in here takes the token through the WebSocket's own handling, which could log it
    // separately from the REST request above.
    RawDatabaseClient websocket(server.port());
    ASSERT_EQ(websocket.authenticate(ana.idToken).value("s", ""), "ok");
    websocket.close();
    auto refreshed =
        nlohmann::json::parse(server::client::send({"POST",
                                                    server.url() + "/securetoken.googleapis.com/v1/token?key=k",
                                                    "grant_type=refresh_token&refresh_token=" + ana.refreshToken,
                                                    {"Content-Type: application/x-www-form-urlencoded"}})
                                  .body);
    ASSERT_TRUE(refreshed.contains("id_token")) << refreshed.dump();
    server.stop(); // everything flushed to disk

    const std::vector<std::string> secrets = {"secreto-de-ana-1", ana.idToken, ana.refreshToken, refreshed["id_token"],
                                              refreshed["refresh_token"]};
    // The failure message shows only the first 24 characters, so a leaked token is not printed
    // whole in the test's output.
    for (const auto& secret : secrets)
        EXPECT_FALSE(capture.contains(secret)) << "logged: " << secret.substr(0, 24);
    // The mail folder holds the verification links by design; the operator token is the operator's own.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server.dataDir())) {
        // The mail exception looks at the immediate parent folder, so it covers files lying
        // directly in a folder named mail and not those in folders below it.
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "mail"
            || entry.path().filename() == "operator-token")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of reading the file.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& secret : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret.substr(0, 24);
    }
}

} // namespace
} // namespace quorrel::test
