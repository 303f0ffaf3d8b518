// accounts:update: display name and password changes, and what a password change ends.

#include "AuthServiceFixture.h"

#include "server/auth/Jws.h"

namespace quorrel::test {
namespace {

using AccountUpdateTest = AuthServiceFixture;

// The new name has to show in three places: the reply, the payload of the token issued with it,
// and a later lookup made with that token.
TEST_F(AccountUpdateTest, DisplayNameIsStoredAndCarriedByTheNewToken)
{
    auto created = signUp("ana@example.com");
    Reply updated =
        call("update", {{"idToken", created["idToken"]}, {"displayName", "Ana María"}, {"returnSecureToken", true}});
    ASSERT_EQ(updated.status, 200) << updated.body.dump();
    EXPECT_EQ(updated.body["displayName"], "Ana María");
    const std::string token = updated.body["idToken"];
    EXPECT_EQ(server::auth::parseJwt(token)->payload["name"], "Ana María");
    EXPECT_EQ(call("lookup", {{"idToken", token}}).body["users"][0]["displayName"], "Ana María");

    Reply cleared = call("update", {{"idToken", token}, {"deleteAttribute", {"DISPLAY_NAME"}}});
    EXPECT_FALSE(cleared.body.contains("displayName"));
}

// Three sessions take part: the one from the sign-up, one from a second sign-in, and the one
// returned by the change. Only the last keeps a working refresh token, so even the session that
// asked for the change must go on with the tokens in the reply.
TEST_F(AccountUpdateTest, PasswordChangeEndsOldSessionsAndOldPassword)
{
    auto created = signUp("ana@example.com");
    Reply other = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});
    Reply changed =
        call("update", {{"idToken", created["idToken"]}, {"password", "nuevo123"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body.dump();
    EXPECT_NE(changed.body["refreshToken"], created["refreshToken"]);

    EXPECT_EQ(refresh(created["refreshToken"]).errorMessage(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(refresh(other.body["refreshToken"]).errorMessage(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(refresh(changed.body["refreshToken"]).status, 200);
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).errorMessage(),
              "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "nuevo123"}}).status, 200);
}

TEST_F(AccountUpdateTest, PasswordChangeEndsEveryIdTokenIssuedBeforeIt)
{
    // All in the same second as the change, where a whole-second comparison would let them pass.
    auto created = signUp("ana@example.com");
    Reply otherDevice = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});
    Reply changed =
        call("update", {{"idToken", created["idToken"]}, {"password", "nuevo123"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body.dump();
    Reply signedInAfter = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "nuevo123"}});

    for (const std::string& old :
         {created["idToken"].get<std::string>(), otherDevice.body["idToken"].get<std::string>()}) {
        // The same token is tried over the request path and directly on the service. The caller is
        // told TOKEN_EXPIRED, while the service itself tells a revoked token apart from one that
        // merely ran out.
        EXPECT_EQ(call("lookup", {{"idToken", old}}).errorMessage(), "TOKEN_EXPIRED");
        EXPECT_EQ(service->verifyIdToken(old).rejection, server::auth::TokenRejection::Revoked);
        // Nor can it change the password again, which would lock the owner out.
        EXPECT_EQ(call("update", {{"idToken", old}, {"password", "ladron99"}}).errorMessage(), "TOKEN_EXPIRED");
    }
    // The three ways to hold a token from after the change: its own reply, a sign-in with the new
    // password, and a refresh. Being issued within the same second as the change must not get them
    // refused.
    for (const std::string& fresh :
         {changed.body["idToken"].get<std::string>(), signedInAfter.body["idToken"].get<std::string>(),
          refresh(changed.body["refreshToken"]).body["access_token"].get<std::string>()}) {
        EXPECT_EQ(call("lookup", {{"idToken", fresh}}).status, 200);
        EXPECT_TRUE(service->verifyIdToken(fresh).ok());
    }
}

// What counts is the age of the sign-in, not of the token. The sign-up is at minute 0, the change
// at minute 4 is allowed, and at minute 6 the token issued by that change is refused although it
// is only 2 minutes old.
TEST_F(AccountUpdateTest, CredentialChangesNeedASignInWithinFiveMinutes)
{
    auto created = signUp("ana@example.com");
    advanceClock(std::chrono::minutes(4));
    Reply changed =
        call("update", {{"idToken", created["idToken"]}, {"password", "nuevo123"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body.dump();

    // Refreshing or changing the profile gives new tokens, but no new sign-in.
    advanceClock(std::chrono::minutes(2));
    Reply renamed =
        call("update", {{"idToken", changed.body["idToken"]}, {"displayName", "Ana"}, {"returnSecureToken", true}});
    ASSERT_EQ(renamed.status, 200) << renamed.body.dump();
    const std::string refreshed = refresh(renamed.body["refreshToken"]).body["access_token"];
    // Tokens from the password change, from the renaming and from a refresh, all going back to the
    // sign-up 6 minutes earlier.
    for (const std::string& token :
         {changed.body["idToken"].get<std::string>(), renamed.body["idToken"].get<std::string>(), refreshed}) {
        EXPECT_EQ(call("update", {{"idToken", token}, {"password", "otra1234"}}).errorMessage(),
                  "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
        // Email changes are refused here even with a recent sign-in, as the next test shows, but
        // with a different error. The age of the sign-in is therefore looked at first.
        EXPECT_EQ(call("update", {{"idToken", token}, {"email", "otra@example.com"}}).errorMessage(),
                  "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
        // The session itself is still good: only changes of credentials ask for a recent sign-in.
        EXPECT_EQ(call("lookup", {{"idToken", token}}).status, 200);
    }
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "nuevo123"}}).status, 200);

    // Entering the password again starts a new five minutes, and the same change now goes through.
    Reply signedIn = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "nuevo123"}});
    EXPECT_EQ(call("update", {{"idToken", signedIn.body["idToken"]}, {"password", "otra1234"}}).status, 200);
}

// Three refusals for different reasons: a password of 3 characters where 6 are needed, a change of
// email that is not allowed, and a token the service did not issue.
TEST_F(AccountUpdateTest, RefusedChangesLeaveTheAccountAsItWas)
{
    auto created = signUp("ana@example.com");
    EXPECT_EQ(call("update", {{"idToken", created["idToken"]}, {"password", "123"}}).errorMessage(),
              "WEAK_PASSWORD : Password should be at least 6 characters");
    // Only the start is compared, because an explanation may follow the code.
    EXPECT_TRUE(call("update", {{"idToken", created["idToken"]}, {"email", "otra@example.com"}})
                    .errorMessage()
                    .starts_with("OPERATION_NOT_ALLOWED"));
    EXPECT_EQ(call("update", {{"idToken", "forged"}, {"displayName", "X"}}).errorMessage(), "INVALID_ID_TOKEN");
    // The old password and the first refresh token both still work, so the refused password change
    // neither replaced the one nor ended the other.
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).status, 200);
    EXPECT_EQ(refresh(created["refreshToken"]).status, 200);
}

} // namespace
} // namespace quorrel::test
