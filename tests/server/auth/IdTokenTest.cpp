// Our ID tokens: their claims, their verification for the database, refresh, and the signing key.

#include "AuthServiceFixture.h"

#include "server/auth/Base64Url.h"
#include "server/auth/Jws.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace quorrel::test {
namespace {

using server::auth::TokenRejection;

class IdTokenTest : public AuthServiceFixture {
protected:
    // The service's own key, as an insider could read it from the data folder.
    server::auth::PkeyPtr serviceKey() const
    {
        std::ifstream in(dataDir / "auth-signing-key.pem");
        std::stringstream pem;
        pem << in.rdbuf();
        // A copy is loaded so that the load-or-create call never touches the service's own file.
        // The stream that writes it is a temporary, closed before the key is read back.
        auto path = dataDir / "copy.pem";
        std::ofstream(path) << pem.str();
        return server::auth::loadOrCreatePrivateKey(path);
    }

    static nlohmann::json payloadOf(const std::string& token) { return server::auth::parseJwt(token)->payload; }
};

TEST_F(IdTokenTest, TokensCarryTheClaimsTheClientsRead)
{
    auto created = signUp("ana@example.com");
    auto jwt = server::auth::parseJwt(created["idToken"].get<std::string>());
    ASSERT_TRUE(jwt);
    EXPECT_EQ(jwt->header["alg"], "RS256");
    const auto& claims = jwt->payload;
    EXPECT_EQ(claims["iss"], "https://securetoken.google.com/quorrel");
    EXPECT_EQ(claims["aud"], "quorrel");
    EXPECT_EQ(claims["sub"], created["localId"]);
    EXPECT_EQ(claims["user_id"], created["localId"]);
    EXPECT_EQ(claims["email"], "ana@example.com");
    EXPECT_EQ(claims["email_verified"], false);
    // Comparing the two claims with each other checks the lifetime without depending on the
    // current time.
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600);
    EXPECT_TRUE(claims.contains("auth_time"));
    EXPECT_EQ(claims["firebase"]["sign_in_provider"], "password");
    EXPECT_EQ(claims["firebase"]["identities"]["email"][0], "ana@example.com");

    auto verdict = service->verifyIdToken(created["idToken"].get<std::string>());
    ASSERT_TRUE(verdict.ok());
    EXPECT_EQ(verdict.identity->uid, created["localId"]);
    EXPECT_EQ(verdict.identity->claims["email"], "ana@example.com");
}

TEST_F(IdTokenTest, ForgedAndStaleTokensAreRefused)
{
    auto created = signUp("ana@example.com");
    const std::string token = created["idToken"];
    const auto claims = payloadOf(token);
    auto otherKey = GoogleTestIssuer::cachedKey(2);
    // With the service's real key, the wrong algorithm, audience and account cases are not simply
    // rejected for a foreign signature.
    auto ownKey = serviceKey();
    // Works on a copy, so the genuine claims stay intact and each case differs only in what it
    // names.
    auto withClaims = [&](nlohmann::json changes) {
        auto changed = claims;
        changed.update(changes);
        return changed;
    };
    const std::string header = server::auth::base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
    // The altered payload keeps the original header and signature: for "h.p.s" the first cut gives
    // "h." and the last gives ".s", with the new payload between them. The alg none token ends in
    // a dot because its signature part is empty.
    struct Case {
        const char* what;
        std::string token;
        TokenRejection rejection;
    } cases[] = {
        {"garbage", "not-a-jwt", TokenRejection::Malformed},
        {"alg none", header + "." + server::auth::base64UrlEncode(claims.dump()) + ".",
         TokenRejection::UnsignedAlgNone},
        {"another key", server::auth::signJwt({{"alg", "RS256"}}, claims, otherKey.get()),
         TokenRejection::BadSignature},
        {"altered payload",
         token.substr(0, token.find('.') + 1) + server::auth::base64UrlEncode(withClaims({{"sub", "intruso"}}).dump())
             + token.substr(token.rfind('.')),
         TokenRejection::BadSignature},
        {"HS256", server::auth::signJwt({{"alg", "HS256"}}, claims, ownKey.get()), TokenRejection::WrongAlgorithm},
        {"other project", server::auth::signJwt({{"alg", "RS256"}}, withClaims({{"aud", "otro"}}), ownKey.get()),
         TokenRejection::WrongAudience},
        {"unknown account", server::auth::signJwt({{"alg", "RS256"}}, withClaims({{"sub", "nadie"}}), ownKey.get()),
         TokenRejection::UnknownAccount},
    };
    for (const auto& c : cases) {
        auto verdict = service->verifyIdToken(c.token);
        EXPECT_FALSE(verdict.ok()) << c.what;
        EXPECT_EQ(verdict.rejection, c.rejection) << c.what;
    }
    // Index 2 is the token signed with another key, so this line depends on the order of the
    // cases. The HTTP reply gives a general code where the verdict names the exact reason.
    EXPECT_EQ(call("lookup", {{"idToken", cases[2].token}}).errorMessage(), "INVALID_ID_TOKEN");

    // One second past the 3600 second lifetime. This has to follow the loop, since the forged
    // tokens copy the same exp and would be out of date too.
    advanceClock(std::chrono::seconds(3601));
    EXPECT_EQ(service->verifyIdToken(token).rejection, TokenRejection::Expired);
    EXPECT_EQ(call("lookup", {{"idToken", token}}).errorMessage(), "TOKEN_EXPIRED");
}

TEST_F(IdTokenTest, RefreshGivesAFreshTokenForTheSameAccount)
{
    auto created = signUp("ana@example.com");
    // The first token ends at second 3600 and the refreshed one at 3000 + 3600 = 6600. After the
    // further 1000 seconds below it is second 4000, when only the fresh token is still good.
    advanceClock(std::chrono::seconds(3000));
    Reply refreshed = refresh(created["refreshToken"]);
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.dump();
    EXPECT_EQ(refreshed.body["expires_in"], "3600");
    // Refreshing hands back the same refresh token; it is not replaced on use.
    EXPECT_EQ(refreshed.body["refresh_token"], created["refreshToken"]);
    EXPECT_EQ(refreshed.body["user_id"], created["localId"]);
    const std::string fresh = refreshed.body["access_token"];
    EXPECT_GT(payloadOf(fresh)["exp"].get<long long>(), payloadOf(created["idToken"])["exp"].get<long long>());
    // auth_time records the sign-in, so a refresh must carry it over and not set it to the time of
    // the refresh.
    EXPECT_EQ(payloadOf(fresh)["auth_time"], payloadOf(created["idToken"])["auth_time"]);
    advanceClock(std::chrono::seconds(1000));
    EXPECT_TRUE(service->verifyIdToken(fresh).ok());

    EXPECT_EQ(refresh("not-a-token").errorMessage(), "INVALID_REFRESH_TOKEN");
}

TEST_F(IdTokenTest, SigningKeyIsMadePrivateAtFirstStartAndSurvivesARestart)
{
    // The running service is dropped first, so the next start finds no key file and has to make
    // one.
    service.reset();
    std::filesystem::remove(dataDir / "auth-signing-key.pem");
    startService();
    auto created = signUp("ana@example.com");
    struct stat info {};
    ASSERT_EQ(::stat((dataDir / "auth-signing-key.pem").c_str(), &info), 0);
    // Masking with 0777 leaves only the permission bits, and 0600 means the owner alone may read
    // or write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Had the restart made a new key, the earlier token would now fail its signature check. The
    // password sign-in shows that the accounts were kept as well.
    startService();
    EXPECT_TRUE(service->verifyIdToken(created["idToken"].get<std::string>()).ok());
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).status, 200);
}

TEST_F(IdTokenTest, UnusableKeyFileStopsTheServiceWithAClearError)
{
    service.reset();
    std::ofstream(dataDir / "auth-signing-key.pem", std::ios::trunc) << "broken";
    // FAIL() returns from the test if no exception comes. An exception of another type is not
    // caught here and fails the test too.
    try {
        startService();
        FAIL() << "the service started with a broken key";
    } catch (const std::runtime_error& error) {
        // The message must name the file, so that an operator knows which one to repair.
        EXPECT_NE(std::string(error.what()).find("auth-signing-key.pem"), std::string::npos);
    }
}

} // namespace
} // namespace quorrel::test
