// Verification mail through an SMTP relay: what the relay receives, what it refuses, and a login
// that must not travel unencrypted.

#include "AuthServiceFixture.h"
#include "TestSmtpRelay.h"

#include "common/Log.h"

#include <regex>

namespace quorrel::test {
namespace {

class SmtpRelayTest : public AuthServiceFixture {
protected:
    // Has to run before the test signs anyone up, since it restarts the service with the new
    // settings. The port is known only at run time because the relay takes a free one.
    void useRelay(const std::string& user = "", const std::string& password = "")
    {
        settings.smtpUrl = "smtp://127.0.0.1:" + std::to_string(relay.port());
        settings.smtpUser = user;
        settings.smtpPassword = password;
        settings.mailFrom = "Quorrel <no-reply@quorrel.test>";
        startService();
    }

    Reply sendVerification(const nlohmann::json& created)
    {
        return call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}});
    }

    // The existence check comes first because is_empty throws for a missing folder. Tests use this
    // to show that mail meant for the relay isn't written to disk instead.
    bool mailFolderHasFiles() const
    {
        return std::filesystem::exists(dataDir / "mail") && !std::filesystem::is_empty(dataDir / "mail");
    }

    TestSmtpRelay relay;
};

TEST_F(SmtpRelayTest, RelayGetsTheMailAndItsLinkVerifies)
{
    useRelay();
    auto created = signUp("ana@example.com");
    log::Capture capture;
    Reply sent = sendVerification(created);
    ASSERT_EQ(sent.status, 200) << sent.body.dump();

    const auto mails = relay.mails();
    ASSERT_EQ(mails.size(), 1u);
    // The envelope carries the bare address without the display name set in mailFrom. The relay
    // keeps everything after the colon, so the angle brackets are part of the expected text.
    EXPECT_EQ(mails[0].from, "<no-reply@quorrel.test>");
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"<ana@example.com>"});
    EXPECT_NE(mails[0].data.find("To: ana@example.com"), std::string::npos);
    // Found only if the body travels as plain UTF-8; a base64 or quoted-printable body would not
    // contain these bytes.
    EXPECT_NE(mails[0].data.find("confirma tu dirección de correo"), std::string::npos);
    std::smatch code;
    // The match points into the mail's text, which stays valid because mails is a local copy. The
    // group takes the code alone, without the rest of the link.
    ASSERT_TRUE(std::regex_search(mails[0].data, code, std::regex("oobCode=([A-Za-z0-9_\\-]+)")));
    EXPECT_FALSE(mailFolderHasFiles());
    EXPECT_FALSE(capture.contains(code[1].str())) << "the one-time code was logged";

    // Following the code proves that the mail received is usable, not just that something was
    // delivered.
    EXPECT_EQ(get("/__/auth/action", {{"mode", "verifyEmail"}, {"oobCode", code[1].str()}}).status, 200);
    EXPECT_TRUE(call("lookup", {{"idToken", created["idToken"]}}).body["users"][0]["emailVerified"].get<bool>());
}

TEST_F(SmtpRelayTest, UndeliveredMailIsReportedNotClaimedAsSent)
{
    // The relay answers 550 to the recipient, so the failure arises during the SMTP session and
    // not while connecting.
    relay.setRefuseRecipients(true);
    useRelay();
    auto created = signUp("ana@example.com");
    Reply refused = sendVerification(created);
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.errorMessage().starts_with("EMAIL_SEND_FAILED"));
    EXPECT_FALSE(mailFolderHasFiles());
}

TEST_F(SmtpRelayTest, LoginIsNeverSentOverAnUnencryptedConnection)
{
    useRelay("quorrel", "relay-secret-123");
    auto created = signUp("ana@example.com");
    log::Capture capture;
    // The relay offers no encryption, so the mail must fail altogether: sending the login in the
    // clear or sending the mail without logging in would both break the checks below.
    EXPECT_TRUE(sendVerification(created).errorMessage().starts_with("EMAIL_SEND_FAILED"));
    EXPECT_FALSE(relay.loginAttempted());
    EXPECT_TRUE(relay.mails().empty());
    EXPECT_FALSE(capture.contains("relay-secret-123"));
}

} // namespace
} // namespace quorrel::test
