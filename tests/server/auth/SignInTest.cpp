// Sign-up and password sign-in through AuthService::handle: replies, error codes, throttling.

#include "AuthServiceFixture.h"

namespace quorrel::test {
namespace {

using SignInTest = AuthServiceFixture;

TEST_F(SignInTest, SignUpGivesTokensAndAnUnverifiedAccount)
{
    // The mixed case is deliberate: the reply must carry the address in lower case.
    auto created = signUp("Ana@Example.com");
    EXPECT_EQ(created["kind"], "identitytoolkit#SignupNewUserResponse");
    EXPECT_EQ(created["email"], "ana@example.com");
    EXPECT_EQ(created["expiresIn"], "3600");
    EXPECT_FALSE(created["refreshToken"].get<std::string>().empty());

    // The new ID token is used at once, which shows that an unverified address doesn't stop the
    // account from looking itself up.
    Reply lookup = call("lookup", {{"idToken", created["idToken"]}});
    ASSERT_EQ(lookup.status, 200);
    const auto& user = lookup.body["users"][0];
    EXPECT_EQ(user["localId"], created["localId"]);
    EXPECT_EQ(user["emailVerified"], false);
    EXPECT_EQ(user["providerUserInfo"][0]["providerId"], "password");
    EXPECT_EQ(user["passwordHash"], "UkVEQUNURUQ=");
}

TEST_F(SignInTest, SignUpErrorsUseTheServiceCodes)
{
    // Takes the address that the first row repeats in capitals, so EMAIL_EXISTS also shows that
    // addresses are compared without regard to case.
    signUp("ana@example.com");
    struct Case {
        nlohmann::json body;
        std::string message;
    } cases[] = {
        {{{"email", "ANA@example.com"}, {"password", "secreto1"}}, "EMAIL_EXISTS"},
        {{{"email", "beto@example.com"}, {"password", "123"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        // Six bytes, three characters.
        {{{"email", "beto@example.com"}, {"password", "ñañ"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {{{"email", "no-at-sign"}, {"password", "secreto1"}}, "INVALID_EMAIL"},
        {{{"email", "a@b"}, {"password", "secreto1"}}, "INVALID_EMAIL"},
        {{{"email", "x@example.com\r\nBcc: y@example.com"}, {"password", "secreto1"}}, "INVALID_EMAIL"},
        {{{"email", "beto@example.com"}}, "MISSING_PASSWORD"},
        {{{"password", "secreto1"}}, "MISSING_EMAIL"},
        {{{"email", 42}, {"password", "secreto1"}}, "MISSING_EMAIL"},
    };
    for (const auto& c : cases) {
        Reply reply = call("signUp", c.body);
        EXPECT_EQ(reply.status, 400) << c.body.dump();
        EXPECT_EQ(reply.errorMessage(), c.message) << c.body.dump();
        // The error text appears twice in a reply, at the top and in the nested list, and clients
        // may read either, so both must agree.
        EXPECT_EQ(reply.body["error"]["errors"][0]["message"], c.message);
    }
}

TEST_F(SignInTest, PasswordSignInChecksThePassword)
{
    auto created = signUp("ana@example.com");
    signUp("ñandú@example.com", "ñandú1"); // six characters in eight bytes
    Reply ok = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});
    ASSERT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body["localId"], created["localId"]);
    EXPECT_EQ(ok.body["registered"], true);

    // A wrong password and an unknown address give the same code, so the reply doesn't reveal
    // which addresses have accounts. The next test turns this protection off and gets a different
    // code for each case.
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "mala123"}}).errorMessage(),
              "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(call("signInWithPassword", {{"email", "nadie@example.com"}, {"password", "secreto1"}}).errorMessage(),
              "INVALID_LOGIN_CREDENTIALS");
}

TEST_F(SignInTest, WithoutEnumerationProtectionTheCodesTellWhatWasWrong)
{
    // Changed before startService() so that the restarted service runs with it; the account is
    // created after the restart.
    settings.emailEnumerationProtection = false;
    startService();
    signUp("ana@example.com");
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "mala123"}}).errorMessage(),
              "INVALID_PASSWORD");
    EXPECT_EQ(call("signInWithPassword", {{"email", "nadie@example.com"}, {"password", "secreto1"}}).errorMessage(),
              "EMAIL_NOT_FOUND");
}

TEST_F(SignInTest, RepeatedFailuresForOneAccountAreThrottledUntilTheWindowPasses)
{
    signUp("ana@example.com");
    // Each failure comes from a different address, so no address gathers more than one and only
    // the account's own count can reach its limit.
    for (int i = 0; i < settings.maxFailuresPerAccount; ++i)
        call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "mala123"}},
             "10.0.0." + std::to_string(i));
    // Both the right password and an address with no failures are used here, yet the attempt is
    // refused: the block belongs to the account and comes before any success could clear it.
    Reply blocked = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}, "10.9.9.9");
    EXPECT_TRUE(blocked.errorMessage().starts_with("TOO_MANY_ATTEMPTS_TRY_LATER : ")) << blocked.errorMessage();

    // Moving the clock by exactly the window is enough, so a failure of that age no longer counts.
    advanceClock(settings.failureWindow);
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).status, 200);
}

TEST_F(SignInTest, RepeatedFailuresFromOneAddressAreThrottledForEveryAccount)
{
    settings.maxFailuresPerAddress = 3;
    startService();
    signUp("ana@example.com");
    // The three failures go to three different accounts, u0 to u2, so each account has one and the
    // address has three, which is its limit.
    for (int i = 0; i < 3; ++i)
        call("signInWithPassword", {{"email", "u" + std::to_string(i) + "@example.com"}, {"password", "x12345"}},
             "10.6.6.6");
    Reply blocked = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}, "10.6.6.6");
    EXPECT_TRUE(blocked.errorMessage().starts_with("TOO_MANY_ATTEMPTS_TRY_LATER")) << blocked.errorMessage();
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}, "10.7.7.7").status,
              200);
}

TEST_F(SignInTest, OneSubscriberIsOneAddressWhicheverFormItsAddressTakes)
{
    settings.maxFailuresPerAddress = 3;
    startService();
    signUp("ana@example.com");
    struct Case {
        std::vector<std::string> failingFrom;
        std::string blocked;
        std::string stillAllowed;
    } cases[] = {
        {{"10.6.6.6", "::ffff:10.6.6.6", "::FFFF:10.6.6.6"}, "10.6.6.6", "10.6.6.7"},
        {{"192.0.2.1", "192.0.2.1", "::ffff:192.0.2.1"}, "::ffff:192.0.2.1", "::ffff:192.0.2.2"},
        {{"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:aaaa:bbbb:cccc:dddd"},
         "2001:db8:1:2::99",
         "2001:db8:1:3::1"},
    };
    // The rows share one service and the clock doesn't move between them, so earlier failures
    // still count. Each row therefore needs addresses that no other row has used up.
    for (const auto& c : cases) {
        for (size_t i = 0; i < c.failingFrom.size(); ++i)
            call("signInWithPassword", {{"email", "u" + std::to_string(i) + "@example.com"}, {"password", "x12345"}},
                 c.failingFrom[i]);
        EXPECT_TRUE(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}, c.blocked)
                        .errorMessage()
                        .starts_with("TOO_MANY_ATTEMPTS_TRY_LATER"))
            << c.blocked;
        EXPECT_EQ(
            call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}, c.stillAllowed).status,
            200)
            << c.stillAllowed;
    }
}

TEST_F(SignInTest, SignUpsFromOneAddressAreThrottledUntilTheWindowPasses)
{
    settings.maxSignUpsPerAddress = 3;
    startService();
    // Every call passes a different number and so a new email, which keeps EMAIL_EXISTS from
    // hiding the throttle's answer.
    auto attempt = [&](int n, const std::string& peer) {
        return call("signUp", {{"email", "p" + std::to_string(n) + "@example.com"}, {"password", "secreto1"}}, peer);
    };
    // The peers are 2001:db8::1 to 2001:db8::3, all in one 64-bit network. All three sign-ups
    // succeed, so a limit of 3 allows three and refuses the fourth; unlike the sign-in limits,
    // successful calls count here.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(attempt(i, "2001:db8::" + std::to_string(i + 1)).status, 200);
    EXPECT_TRUE(attempt(10, "2001:db8::abcd").errorMessage().starts_with("TOO_MANY_ATTEMPTS_TRY_LATER"));
    // The fourth group differs, 1 instead of 0, so this is another network with a count of its
    // own.
    EXPECT_EQ(attempt(11, "2001:db8:0:1::1").status, 200);
    EXPECT_EQ(attempt(12, "10.0.0.1").status, 200);

    advanceClock(settings.signUpWindow);
    EXPECT_EQ(attempt(13, "2001:db8::abcd").status, 200);
}

TEST_F(SignInTest, DisabledAccountCannotSignInOrRefresh)
{
    auto created = signUp("ana@example.com");
    // The operator's call finds the account although the case differs from the one used at
    // sign-up.
    ASSERT_TRUE(service->disableAccount("ANA@example.com"));
    const std::string disabled = "USER_DISABLED : The user account has been disabled by an administrator.";
    EXPECT_EQ(call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}}).errorMessage(),
              disabled);
    // The token was issued before the account was disabled and hasn't run out, so the account's
    // state must be checked on each use and not only at sign-in.
    EXPECT_EQ(call("lookup", {{"idToken", created["idToken"]}}).errorMessage(), disabled);
    EXPECT_NE(refresh(created["refreshToken"]).status, 200);
    // Checks the same token through the direct call, which reports the reason as an enum value
    // instead of an HTTP error.
    EXPECT_EQ(service->verifyIdToken(created["idToken"].get<std::string>()).rejection,
              server::auth::TokenRejection::AccountDisabled);

    ASSERT_TRUE(service->enableAccount("ana@example.com"));
    Reply again = call("signInWithPassword", {{"email", "ana@example.com"}, {"password", "secreto1"}});
    EXPECT_EQ(again.status, 200);
    // What the disable ended stays ended.
    EXPECT_EQ(call("lookup", {{"idToken", created["idToken"]}}).errorMessage(), "TOKEN_EXPIRED");
    // A token from the new sign-in works while the old one stays refused, so enabling the account
    // restores sign-in without reviving earlier sessions.
    EXPECT_EQ(call("lookup", {{"idToken", again.body["idToken"]}}).status, 200);
    EXPECT_FALSE(service->disableAccount("nadie@example.com"));
}

TEST_F(SignInTest, OperatorListsAndVerifiesAccounts)
{
    signUp("ana@example.com");
    signUp("beto@example.com");
    ASSERT_TRUE(service->verifyEmail("beto@example.com"));
    auto accounts = service->listAccounts();
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(accounts.size(), 2u);
    // The entries are read by position. Creation order and alphabetical order agree for these two
    // addresses, so either would pass.
    EXPECT_EQ(accounts[0].email, "ana@example.com");
    EXPECT_FALSE(accounts[0].emailVerified);
    EXPECT_TRUE(accounts[1].emailVerified);
    EXPECT_EQ(accounts[1].providers, std::vector<std::string>{"password"});
}

} // namespace
} // namespace quorrel::test
