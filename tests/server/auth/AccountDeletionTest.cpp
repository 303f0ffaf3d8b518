// accounts:delete: the account, its sessions and its address go; nobody else's.

#include "AuthServiceFixture.h"

namespace quorrel::test {
namespace {

using AccountDeletionTest = AuthServiceFixture;

TEST_F(AccountDeletionTest, TheAccountItsSessionsAndItsPasswordGoAndTheAddressIsFreeAgain)
{
    auto ana = signUp("ana@example.com");
    auto luis = signUp("luis@example.com");
    // Signing in again gives ana a second pair of tokens, so the loops below can show that
    // deleting with one session's token ends the other session too.
    Reply otherDevice = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});

    Reply deleted = call("delete", {{"idToken", ana["idToken"]}});
    ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
    EXPECT_EQ(deleted.body["kind"], "identitytoolkit#DeleteAccountResponse");

    for (const std::string& token :
         {ana["idToken"].get<std::string>(), otherDevice.body["idToken"].get<std::string>()}) {
        // The clock has not moved, so neither token has expired; the refusals come from the
        // account being gone.
        EXPECT_EQ(call("lookup", {{"idToken", token}}).errorMessage(), "USER_NOT_FOUND");
        EXPECT_FALSE(service->verifyIdToken(token).ok());
        EXPECT_EQ(call("delete", {{"idToken", token}}).errorMessage(), "USER_NOT_FOUND");
    }
    for (const std::string& grant :
         {ana["refreshToken"].get<std::string>(), otherDevice.body["refreshToken"].get<std::string>()})
        EXPECT_NE(refresh(grant).status, 200);
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).errorMessage(),
              "INVALID_LOGIN_CREDENTIALS");

    // signUp itself expects a 200, so an address still held by the deleted account would fail
    // here. The new localId shows a new account, not the old one revived.
    auto again = signUp("ana@example.com", "otra1234");
    EXPECT_NE(again["localId"], ana["localId"]);
    // The other account is as it was.
    EXPECT_EQ(call("lookup", {{"idToken", luis["idToken"]}}).status, 200);
    EXPECT_EQ(refresh(luis["refreshToken"]).status, 200);
    const auto listed = service->listAccounts();
    // Luis and the second ana; the first ana's uid must not be among them.
    ASSERT_EQ(listed.size(), 2U);
    for (const auto& account : listed)
        EXPECT_NE(account.uid, ana["localId"]);
}

TEST_F(AccountDeletionTest, ASessionOlderThanFiveMinutesMustSignInAgainFirst)
{
    auto ana = signUp("ana@example.com");
    advanceClock(std::chrono::minutes(6));
    // This token is issued after the clock moved, yet it is refused like the old one: a refresh
    // does not count as a new sign-in.
    const std::string refreshed = refresh(ana["refreshToken"]).body["access_token"];
    for (const std::string& token : {ana["idToken"].get<std::string>(), refreshed})
        EXPECT_EQ(call("delete", {{"idToken", token}}).errorMessage(), "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    // The refusals left the account in place and the token usable for other calls.
    EXPECT_EQ(call("lookup", {{"idToken", refreshed}}).status, 200);

    Reply signedIn = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});
    EXPECT_EQ(call("delete", {{"idToken", signedIn.body["idToken"]}}).status, 200);
}

TEST_F(AccountDeletionTest, AForgedOrMissingTokenDeletesNothing)
{
    auto ana = signUp("ana@example.com");
    EXPECT_EQ(call("delete", {{"idToken", "forged"}}).errorMessage(), "INVALID_ID_TOKEN");
    // Without a token any status but 200 will do; no particular error code is expected.
    EXPECT_NE(call("delete", nlohmann::json::object()).status, 200);
    EXPECT_EQ(call("lookup", {{"idToken", ana["idToken"]}}).status, 200);
}

} // namespace
} // namespace quorrel::test
