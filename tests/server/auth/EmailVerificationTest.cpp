// Verification mail: the mail in the mail folder, the link's page, one use, expiry.

#include "AuthServiceFixture.h"

#include "common/Log.h"

namespace quorrel::test {
namespace {

class EmailVerificationTest : public AuthServiceFixture {
protected:
    server::http::HttpResponse openLink(const std::string& code)
    {
        return get("/__/auth/action", {{"mode", "verifyEmail"}, {"oobCode", code}, {"lang", "es"}});
    }
    // If the lookup fails there is no such field, and `get<bool>` throws on the null found
    // instead. A failed lookup therefore fails the test and is not mistaken for an unverified
    // address.
    bool verified(const nlohmann::json& created)
    {
        return call("lookup", {{"idToken", created["idToken"]}}).body["users"][0]["emailVerified"].get<bool>();
    }
};

TEST_F(EmailVerificationTest, MailInTheFolderCarriesALinkThatVerifiesTheAddress)
{
    auto created = signUp("ana@example.com");
    // Has to exist before the mail is asked for, since the link is expected among the lines logged
    // from here on.
    log::Capture capture;
    Reply sent = call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}});
    ASSERT_EQ(sent.status, 200) << sent.body.dump();
    EXPECT_EQ(sent.body["email"], "ana@example.com");

    const std::string mail = newestMailText();
    EXPECT_NE(mail.find("To: ana@example.com"), std::string::npos);
    EXPECT_NE(mail.find("Content-Type: text/plain; charset=utf-8"), std::string::npos);
    EXPECT_NE(mail.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(mail.find("confirma tu dirección de correo"), std::string::npos);
    const std::string code = newestMailCode();
    // The base is the `publicBaseUrl` set by the fixture. The code comes from the mail, and the
    // whole link is then looked for in both the mail and the log.
    const std::string link = "http://127.0.0.1:9000/__/auth/action?mode=verifyEmail&oobCode=" + code;
    EXPECT_NE(mail.find(link), std::string::npos);
    EXPECT_TRUE(capture.contains("link: " + link));

    // Sending the mail must not verify anything by itself; the change has to come from opening the
    // link.
    EXPECT_FALSE(verified(created));
    auto page = openLink(code);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("¡Correo verificado!"), std::string::npos);
    EXPECT_EQ(page.headers["Referrer-Policy"], "no-referrer");
    EXPECT_TRUE(verified(created));

    // The first visit spent the code, so the same link now gets the error page although the
    // address stays verified.
    auto again = openLink(code);
    EXPECT_EQ(again.status, 400);
    EXPECT_NE(again.body.find("Enlace no válido"), std::string::npos);
}

TEST_F(EmailVerificationTest, CodesExpireAfterThreeDays)
{
    auto created = signUp("ana@example.com");
    call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}});
    const std::string code = newestMailCode();
    // One second past the three days. The page takes no ID token, so the age of the one from
    // sign-up plays no part.
    advanceClock(std::chrono::hours(72) + std::chrono::seconds(1));
    auto page = openLink(code);
    EXPECT_EQ(page.status, 400);
    EXPECT_NE(page.body.find("caducado"), std::string::npos);
}

TEST_F(EmailVerificationTest, CodeCanBeAppliedThroughTheApiOnce)
{
    auto created = signUp("ana@example.com");
    call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}});
    const std::string code = newestMailCode();
    // No ID token goes along: the code alone tells which account to verify.
    Reply applied = call("update", {{"oobCode", code}});
    ASSERT_EQ(applied.status, 200);
    EXPECT_EQ(applied.body["emailVerified"], true);
    EXPECT_EQ(call("update", {{"oobCode", code}}).errorMessage(), "INVALID_OOB_CODE");
    EXPECT_EQ(openLink("forged-code").status, 400);
    // The spent verification code is refused under the other mode of the page as well.
    EXPECT_EQ(get("/__/auth/action", {{"mode", "resetPassword"}, {"oobCode", code}}).status, 400);
}

TEST_F(EmailVerificationTest, OnlyVerificationAndResetMailsAreSent)
{
    auto created = signUp("ana@example.com");
    Reply reply = call("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "ana@example.com"}});
    // Compared by its beginning, which leaves room for a detail text after the code.
    EXPECT_TRUE(reply.errorMessage().starts_with("INVALID_REQ_TYPE")) << reply.errorMessage();
    // A verification mail goes to the account of the ID token, so without one the request is
    // refused.
    EXPECT_EQ(call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}}).errorMessage(), "MISSING_ID_TOKEN");
}

} // namespace
} // namespace quorrel::test
