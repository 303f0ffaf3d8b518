// accounts:signInWithIdp with Google ID tokens checked offline against the configured key file.

#include "AuthServiceFixture.h"

#include "server/auth/Jws.h"

namespace quorrel::test {
namespace {

class GoogleSignInTest : public AuthServiceFixture {
protected:
    // The postBody is a form-encoded string inside the JSON body. The token is pasted in without
    // percent-encoding, which works because a JWT holds only base64url characters and dots.
    Reply signInWithGoogle(const std::string& idToken)
    {
        return call("signInWithIdp",
                    {{"requestUri", "http://localhost"},
                     {"returnSecureToken", true},
                     {"postBody", "&id_token=" + idToken + "&providerId=google.com"}});
    }
};

TEST_F(GoogleSignInTest, ValidTokenCreatesThenSignsInTheAccount)
{
    Reply first = signInWithGoogle(google.idToken(kClientId));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["providerId"], "google.com");
    EXPECT_EQ(first.body["isNewUser"], true);
    EXPECT_EQ(first.body["email"], "carla@gmail.com");
    EXPECT_EQ(first.body["emailVerified"], true);
    EXPECT_EQ(first.body["displayName"], "Carla");
    EXPECT_EQ(first.body["federatedId"], "https://accounts.google.com/109876543210");
    auto claims = server::auth::parseJwt(first.body["idToken"].get<std::string>())->payload;
    EXPECT_EQ(claims["firebase"]["sign_in_provider"], "google.com");
    EXPECT_EQ(claims["email_verified"], true);

    // A separately issued token with the same sub and email has to lead back to the existing
    // account, not to a second one.
    Reply second = signInWithGoogle(google.idToken(kClientId));
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.body["isNewUser"], false);
    EXPECT_EQ(second.body["localId"], first.body["localId"]);

    Reply lookup = call("lookup", {{"idToken", second.body["idToken"]}});
    EXPECT_EQ(lookup.body["users"][0]["providerUserInfo"][0]["providerId"], "google.com");
    // The account came from Google alone, so lookup must not suggest that it has a password.
    EXPECT_FALSE(lookup.body["users"][0].contains("passwordHash"));
}

TEST_F(GoogleSignInTest, GoogleAccountCanGetAPasswordForLaterSignIns)
{
    // The local reply hides the fixture's issuer of the same name, hence this->google.
    Reply google = signInWithGoogle(this->google.idToken(kClientId));
    // The Google session's own ID token authorises setting the password. The token returned with
    // the change still names google.com, because adding a password does not alter how this session
    // signed in.
    Reply changed =
        call("update", {{"idToken", google.body["idToken"]}, {"password", "Zx9_k-3Lm0"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body.dump();
    EXPECT_EQ(
        server::auth::parseJwt(changed.body["idToken"].get<std::string>())->payload["firebase"]["sign_in_provider"],
        "google.com");
    Reply byPassword = call("signInWithPassword", {{"email", "carla@gmail.com"}, {"password", "Zx9_k-3Lm0"}});
    ASSERT_EQ(byPassword.status, 200);
    EXPECT_EQ(byPassword.body["localId"], google.body["localId"]);
}

TEST_F(GoogleSignInTest, RefusesTokensThatAreNotGooglesForThisApp)
{
    // This issuer makes the same claims as the fixture's one but signs with another key, so its
    // token is wrong in the signature alone.
    GoogleTestIssuer stranger(GoogleTestIssuer::cachedKey(2));
    // The expired case is issued two hours back and lives one hour: at 12:00 it carries iat 10:00
    // and exp 11:00.
    const auto now = std::chrono::system_clock::now();
    // Each token has one defect, and detail is the text expected after the common error code. The
    // array audience does contain the right client id and is still refused, as aud must be a plain
    // string.
    struct Case {
        const char* what;
        std::string token;
        std::string detail;
    } cases[] = {
        {"not a JWT", "not-a-jwt", "Unable to parse Google id_token: not-a-jwt"},
        {"another key", stranger.idToken(kClientId), "Invalid Google id_token signature"},
        {"another client id", google.idToken("someone-elses-client"),
         "Google id_token audience does not match this app"},
        {"expired", google.idToken(kClientId, {}, now - std::chrono::hours(2)), "Google id_token has expired"},
        {"not Google", google.idToken(kClientId, {{"iss", "https://evil.example"}}),
         "Google id_token issuer is not Google"},
        {"array audience", google.idToken(kClientId, {{"aud", {kClientId}}}),
         "Google id_token audience does not match this app"},
    };
    for (const auto& c : cases) {
        Reply reply = signInWithGoogle(c.token);
        EXPECT_EQ(reply.status, 400) << c.what;
        // The whole message is compared, so a token turned away for a different reason than its
        // own defect fails the test.
        EXPECT_EQ(reply.errorMessage(), "INVALID_IDP_RESPONSE : " + c.detail) << c.what;
    }
    // None of the refused sign-ins may leave an account behind.
    EXPECT_TRUE(service->listAccounts().empty());
}

TEST_F(GoogleSignInTest, WithoutAKeyFileGoogleSignInIsRefused)
{
    // The path is never written to, and the changed setting takes effect only when the service is
    // rebuilt. The token is a good one, so the refusal comes from having no keys to check it with.
    settings.googleKeysFile = dataDir / "missing.json";
    startService();
    EXPECT_TRUE(signInWithGoogle(google.idToken(kClientId)).errorMessage().starts_with("INVALID_IDP_RESPONSE : "));
}

TEST_F(GoogleSignInTest, TakingOverAnUnverifiedAccountRemovesItsPassword)
{
    // Signing up proves nothing about owning the address, whereas the Google token vouches for it.
    // The account keeps its localId, but the password and refresh token from before the link must
    // stop working, or whoever registered first would keep access.
    auto squatter = signUp("carla@gmail.com", "robada123");
    Reply google = signInWithGoogle(this->google.idToken(kClientId));
    ASSERT_EQ(google.status, 200) << google.body.dump();
    EXPECT_EQ(google.body["localId"], squatter["localId"]);
    EXPECT_EQ(google.body["emailVerified"], true);
    EXPECT_EQ(call("signInWithPassword", {{"email", "carla@gmail.com"}, {"password", "robada123"}}).errorMessage(),
              "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(refresh(squatter["refreshToken"]).errorMessage(), "INVALID_REFRESH_TOKEN");
}

TEST_F(GoogleSignInTest, VerifiedPasswordAccountKeepsItsPasswordWhenLinked)
{
    auto owner = signUp("carla@gmail.com", "propia123");
    // Verification must come before the Google sign-in; it is what separates this case from the
    // takeover above and lets the password survive the link.
    ASSERT_TRUE(service->verifyEmail("carla@gmail.com"));
    EXPECT_EQ(signInWithGoogle(google.idToken(kClientId)).body["localId"], owner["localId"]);
    EXPECT_EQ(call("signInWithPassword", {{"email", "carla@gmail.com"}, {"password", "propia123"}}).status, 200);
}

} // namespace
} // namespace quorrel::test
