// Tokens the whole server must refuse (signed with another key, expired, of a disabled account),
// tried on every door: the database's REST API and WebSocket, and the sign-in service.

#include "RawDatabaseClient.h"
#include "TestServer.h"

#include "server/auth/AuthService.h"
#include "server/auth/IdTokens.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorrel::test {
namespace {

using namespace std::chrono_literals;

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
    server::auth::IdTokens tokens(std::move(key), "quorrel", 1h, [issuedAt] { return issuedAt; });
    return tokens.issue(accountOf(account), "password", server::auth::toSeconds(issuedAt));
}

class TokenRefusalTest : public ::testing::Test {
protected:
    long restStatus(const std::string& token, const std::string& uid) const
    {
        return server::client::send({"GET", server.url() + "/users/" + uid + ".json?auth=" + token}).status;
    }

    bool websocketAccepts(const std::string& token) const
    {
        RawDatabaseClient client(server.port());
        return client.authenticate(token).value("s", "") == "ok";
    }

    std::string lookupError(const std::string& token) const
    {
        auto response = server::client::send(
            {"POST", server.url() + "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=k",
             nlohmann::json{{"idToken", token}}.dump(), {"Content-Type: application/json"}});
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        return response.status == 200 ? "" : body["error"]["message"].get<std::string>();
    }

    server::auth::PkeyPtr serverKey() const
    {
        return server::auth::loadOrCreatePrivateKey(server.dataDir() / "auth-signing-key.pem");
    }

    TestServer server;
};

TEST_F(TokenRefusalTest, OnlyLiveTokensOfEnabledAccountsOpenAnyDoor)
{
    const TestAccount ana = server.createVerifiedAccount("ana@example.com", "secreto1");
    const TestAccount luis = server.createVerifiedAccount("luis@example.com", "secreto2");
    const auto now = std::chrono::system_clock::now();

    // Made the way the server makes its own, so only the named difference is refused.
    ASSERT_EQ(restStatus(tokenSignedWith(serverKey(), ana, now), ana.uid), 200);
    ASSERT_TRUE(websocketAccepts(ana.idToken));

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
    for (const auto& c : cases) {
        EXPECT_EQ(restStatus(c.token, c.uid), 401) << c.what;
        EXPECT_FALSE(websocketAccepts(c.token)) << c.what;
        EXPECT_TRUE(lookupError(c.token).starts_with(c.serviceCode)) << c.what << ": " << lookupError(c.token);
    }
    EXPECT_EQ(restStatus(ana.idToken, ana.uid), 200);
}

} // namespace
} // namespace quorrel::test
