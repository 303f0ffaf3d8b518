// Password reset: the mail in the mail folder, the form its link opens, the REST confirmation, one
// use, expiry, throttling, and every older session ended.

#include "AuthServiceFixture.h"

#include "server/auth/FormBody.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace quorrel::test {
namespace {

namespace fs = std::filesystem;
using server::auth::urlEncode;

const std::string kActionPath = "/__/auth/action";
// The whole message is compared, text after the colon included, so the refusals for mails and for
// failed sign-ins must read exactly alike.
const std::string kTooMany = "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due "
                             "to many failed login attempts. You can immediately restore it by resetting your password "
                             "or you can try again later.";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PasswordResetTest : public AuthServiceFixture {
protected:
    // The peer can be chosen because mails are limited per sender as well as per account.
    Reply askForReset(const std::string& email, const std::string& peer = "10.0.0.1")
    {
        return call("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}}, peer);
    }
    server::http::HttpResponse openLink(const std::string& code)
    {
        return get(kActionPath, {{"mode", "resetPassword"}, {"oobCode", code}, {"lang", "es"}});
    }
    server::http::HttpResponse sendForm(const std::string& code, const std::string& password,
                                        const std::string& confirmation)
    {
        // Each value is encoded, since the tests send non-ASCII passwords and a code with quotes
        // and angle brackets, and a raw `&`, `=` or `+` would change the meaning of the form.
        return postForm(kActionPath,
                        "mode=resetPassword&oobCode=" + urlEncode(code) + "&newPassword=" + urlEncode(password)
                            + "&confirmPassword=" + urlEncode(confirmation));
    }
    Reply signIn(const std::string& email, const std::string& password)
    {
        return call("signInWithPassword", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }
    // The codes of every mail in the folder (two mails of one millisecond have no order).
    std::set<std::string> allMailCodes() const
    {
        std::set<std::string> codes;
        for (const auto& entry : fs::directory_iterator(dataDir / "mail")) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string mail = text.str();
            std::smatch match;
            // Takes the first code of each mail and skips mails without one. A test finds the code
            // it does not know by erasing the one it does.
            if (std::regex_search(mail, match, std::regex("oobCode=([A-Za-z0-9_\\-]+)")))
                codes.insert(match[1]);
        }
        return codes;
    }
};

TEST_F(PasswordResetTest, TheMailsLinkOpensAFormThatSetsTheNewPasswordAndEndsEveryOlderSession)
{
    auto created = signUp("ana@example.com", "antigua1");
    // Asked for in mixed case and answered in lower case: the account is found whatever the case
    // typed.
    Reply sent = askForReset("Ana@Example.com");
    ASSERT_EQ(sent.status, 200) << sent.body.dump();
    EXPECT_EQ(sent.body["email"], "ana@example.com");

    const std::string mail = newestMailText();
    EXPECT_TRUE(contains(mail, "To: ana@example.com"));
    EXPECT_TRUE(contains(mail, "cambiar la contraseña de tu cuenta de Quorrel"));
    EXPECT_TRUE(contains(mail, "El enlace caduca en 1 hora."));
    const std::string code = newestMailCode();
    EXPECT_TRUE(contains(mail, "http://127.0.0.1:9000/__/auth/action?mode=resetPassword&oobCode=" + code));

    auto form = openLink(code);
    ASSERT_EQ(form.status, 200) << form.body;
    EXPECT_EQ(form.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(form.headers["Referrer-Policy"], "no-referrer");
    EXPECT_TRUE(contains(form.headers["Content-Security-Policy"], "form-action 'self'"));
    EXPECT_TRUE(contains(form.body, "<strong>ana@example.com</strong>"));
    EXPECT_TRUE(contains(form.body, "name=\"oobCode\" value=\"" + code + "\""));
    EXPECT_TRUE(contains(form.body, "name=\"confirmPassword\""));

    // Refused entries keep the form and the link.
    auto mismatch = sendForm(code, "nueva123", "nueva124");
    EXPECT_EQ(mismatch.status, 400);
    EXPECT_TRUE(contains(mismatch.body, "Las dos contraseñas no coinciden."));
    EXPECT_TRUE(contains(mismatch.body, "value=\"" + code + "\""));
    // Five characters but seven bytes in UTF-8, as ñ and ú take two each. A check that counted
    // bytes would let it pass the minimum of six.
    auto tooShort = sendForm(code, "ñandú", "ñandú");
    EXPECT_EQ(tooShort.status, 400);
    EXPECT_TRUE(contains(tooShort.body, "al menos 6 caracteres"));
    // The old password still works, so the two refused forms changed nothing.
    EXPECT_EQ(signIn("ana@example.com", "antigua1").status, 200);

    // Six characters, exactly the minimum, sent with the same code the refused forms carried.
    auto done = sendForm(code, "ñandú1", "ñandú1");
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_TRUE(contains(done.body, "¡Contraseña cambiada!"));

    EXPECT_EQ(signIn("ana@example.com", "antigua1").errorMessage(), "INVALID_LOGIN_CREDENTIALS");
    Reply fresh = signIn("ana@example.com", "ñandú1");
    ASSERT_EQ(fresh.status, 200);
    // The clock has not moved, so the token is refused for being older than the reset, not for its
    // age. The REST reply says TOKEN_EXPIRED, while `verifyIdToken` gives the precise reason,
    // Revoked.
    EXPECT_EQ(call("lookup", {{"idToken", created["idToken"]}}).errorMessage(), "TOKEN_EXPIRED");
    EXPECT_EQ(service->verifyIdToken(created["idToken"].get<std::string>()).rejection,
              server::auth::TokenRejection::Revoked);
    EXPECT_EQ(refresh(created["refreshToken"]).errorMessage(), "INVALID_REFRESH_TOKEN");
    // Opening the mail proved the address.
    EXPECT_EQ(call("lookup", {{"idToken", fresh.body["idToken"]}}).body["users"][0]["emailVerified"], true);

    // Used once.
    EXPECT_TRUE(contains(openLink(code).body, "Enlace no válido"));
    // Sending the form directly, without opening the link, must not get round the single use. The
    // sign-in below shows the password of the first reset still stands.
    auto again = sendForm(code, "otra1234", "otra1234");
    EXPECT_EQ(again.status, 400);
    EXPECT_TRUE(contains(again.body, "no es válido o ya se ha usado"));
    EXPECT_EQ(signIn("ana@example.com", "ñandú1").status, 200);
}

TEST_F(PasswordResetTest, TheRestConfirmationChecksTheCodeThenResetsOnce)
{
    signUp("ana@example.com", "antigua1");
    askForReset("ana@example.com");
    const std::string code = newestMailCode();

    // Without a new password the call just checks the code and tells its address and purpose. It
    // does not spend the code, which is used again below.
    Reply checked = call("resetPassword", {{"oobCode", code}});
    ASSERT_EQ(checked.status, 200) << checked.body.dump();
    EXPECT_EQ(checked.body["email"], "ana@example.com");
    EXPECT_EQ(checked.body["requestType"], "PASSWORD_RESET");

    // Five characters, one too few. The refusal must leave the code usable, as the next call
    // succeeds with it.
    EXPECT_TRUE(call("resetPassword", {{"oobCode", code}, {"newPassword", "corta"}})
                    .errorMessage()
                    .starts_with("WEAK_PASSWORD"));
    Reply reset = call("resetPassword", {{"oobCode", code}, {"newPassword", "nueva123"}});
    ASSERT_EQ(reset.status, 200) << reset.body.dump();
    EXPECT_EQ(reset.body["email"], "ana@example.com");
    EXPECT_EQ(signIn("ana@example.com", "nueva123").status, 200);

    // The spent code and one that never existed get the same error; a request with no code at all
    // has its own.
    EXPECT_EQ(call("resetPassword", {{"oobCode", code}, {"newPassword", "otra1234"}}).errorMessage(),
              "INVALID_OOB_CODE");
    EXPECT_EQ(call("resetPassword", {{"oobCode", "forged"}}).errorMessage(), "INVALID_OOB_CODE");
    EXPECT_EQ(call("resetPassword", {{"newPassword", "otra1234"}}).errorMessage(), "MISSING_OOB_CODE");
}

TEST_F(PasswordResetTest, ACodeWorksOnlyForItsOwnPurpose)
{
    auto created = signUp("ana@example.com");
    call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}});
    const std::string verifyCode = newestMailCode();
    // The new password is long enough, so the refusal can come from nothing but the code's
    // purpose.
    EXPECT_EQ(call("resetPassword", {{"oobCode", verifyCode}, {"newPassword", "nueva123"}}).errorMessage(),
              "INVALID_OOB_CODE");
    EXPECT_EQ(openLink(verifyCode).status, 400);

    askForReset("ana@example.com");
    // Both mails may fall in the same millisecond, when the newest cannot be told by name. The
    // reset code is therefore what remains once the verification code is taken out.
    std::set<std::string> codes = allMailCodes();
    codes.erase(verifyCode);
    ASSERT_EQ(codes.size(), 1u);
    const std::string resetCode = *codes.begin();
    EXPECT_EQ(call("update", {{"oobCode", resetCode}}).errorMessage(), "INVALID_OOB_CODE");
    EXPECT_EQ(get(kActionPath, {{"mode", "verifyEmail"}, {"oobCode", resetCode}}).status, 400);

    // Neither was spent by the wrong door.
    EXPECT_EQ(call("update", {{"oobCode", verifyCode}}).status, 200);
    EXPECT_EQ(call("resetPassword", {{"oobCode", resetCode}, {"newPassword", "nueva123"}}).status, 200);
}

TEST_F(PasswordResetTest, OneResetSpendsEveryOtherLinkOfTheAccount)
{
    signUp("ana@example.com");
    askForReset("ana@example.com");
    const std::string first = newestMailCode();
    askForReset("ana@example.com");
    // Again found by elimination, as the two reset mails may have no order. It also proves that
    // the second request made a code different from the first.
    std::set<std::string> codes = allMailCodes();
    codes.erase(first);
    ASSERT_EQ(codes.size(), 1u);
    // Uses one link and leaves the other unopened, so the error below comes from the reset and not
    // from a use of that link.
    EXPECT_EQ(sendForm(*codes.begin(), "nueva123", "nueva123").status, 200);
    EXPECT_TRUE(contains(openLink(first).body, "Enlace no válido"));
}

TEST_F(PasswordResetTest, LinksExpireAfterTheConfiguredLifetime)
{
    signUp("ana@example.com");
    askForReset("ana@example.com");
    const std::string defaultCode = newestMailCode();
    // Still inside the default hour. Opening the form does not spend the code, so the same link
    // can be tried again a minute later.
    advanceClock(std::chrono::minutes(59));
    EXPECT_EQ(openLink(defaultCode).status, 200);
    // The offsets add up to 60 minutes and the real clock runs on beneath them, so the code has
    // reached its full lifetime.
    advanceClock(std::chrono::minutes(1));
    auto page = openLink(defaultCode);
    EXPECT_EQ(page.status, 400);
    EXPECT_TRUE(contains(page.body, "Enlace caducado"));
    // The API tells an expired code from an unknown or spent one, which gets INVALID_OOB_CODE.
    EXPECT_EQ(call("resetPassword", {{"oobCode", defaultCode}, {"newPassword", "nueva123"}}).errorMessage(),
              "EXPIRED_OOB_CODE");

    settings.passwordResetLifetime = std::chrono::minutes(10);
    // The new lifetime is given to a rebuilt service, and the code is asked for afterwards so that
    // it gets the ten minutes.
    startService();
    askForReset("ana@example.com");
    EXPECT_TRUE(contains(newestMailText(), "El enlace caduca en 10 minutos."));
    const std::string shortCode = newestMailCode();
    advanceClock(std::chrono::minutes(10));
    // Here the form is sent without opening the link first: expiry is checked on sending too, not
    // just when the page is shown.
    EXPECT_EQ(sendForm(shortCode, "nueva123", "nueva123").status, 400);
}

TEST_F(PasswordResetTest, TheAnswerNeverTellsWhetherAnAddressHasAnAccount)
{
    signUp("ana@example.com");
    signUp("luis@example.com");
    ASSERT_TRUE(service->disableAccount("luis@example.com"));
    // Counted beforehand so that the check below measures just the mails of the three requests.
    const std::size_t mailsBefore = mailCount();

    Reply known = askForReset("ana@example.com");
    Reply unknown = askForReset("nadie@example.com");
    Reply disabled = askForReset("luis@example.com");
    ASSERT_EQ(known.status, 200);
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(disabled.status, 200);
    // The reply repeats the address asked for, so that field differs by nature. With it blanked
    // the whole bodies must be equal, and a field present in just one of them would fail the test.
    known.body["email"] = unknown.body["email"] = disabled.body["email"] = "";
    EXPECT_EQ(unknown.body, known.body);
    EXPECT_EQ(disabled.body, known.body);
    EXPECT_EQ(mailCount(), mailsBefore + 1); // only ana's

    // Malformed input is still refused openly, because that depends on the text alone and tells
    // nothing about accounts.
    EXPECT_EQ(askForReset("").errorMessage(), "MISSING_EMAIL");
    EXPECT_EQ(askForReset("no es un correo").errorMessage(), "INVALID_EMAIL");

    // With the protection off the same two requests name their reason, which shows that the
    // setting was what hid it above.
    settings.emailEnumerationProtection = false;
    startService();
    EXPECT_EQ(askForReset("nadie@example.com").errorMessage(), "EMAIL_NOT_FOUND");
    EXPECT_TRUE(askForReset("luis@example.com").errorMessage().starts_with("USER_DISABLED"));
}

TEST_F(PasswordResetTest, MailsAreThrottledPerAddressKnownOrNot)
{
    signUp("ana@example.com");
    // The address without an account must reach the same limit with the same message; otherwise
    // the throttle would tell the two apart.
    for (const std::string email : {"ana@example.com", "nadie@example.com"}) {
        for (int i = 0; i < settings.maxMailsPerAccount; ++i)
            ASSERT_EQ(askForReset(email, "10.0.0." + std::to_string(i + 10)).status, 200) << email << " " << i;
        Reply refused = askForReset(email, "10.0.1.1");
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.errorMessage(), kTooMany) << email;
    }
    // Once a whole window has passed the earlier mails no longer count.
    advanceClock(settings.mailWindow);
    EXPECT_EQ(askForReset("ana@example.com").status, 200);
}

TEST_F(PasswordResetTest, MailsAskedForFromOnePeerAreThrottled)
{
    // `maxMailsPerAddress` counts by network address, `maxMailsPerAccount` by mail address. Each
    // request below names another mail address, so the second limit stays out of the way.
    settings.maxMailsPerAddress = 3;
    startService();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(askForReset("persona" + std::to_string(i) + "@example.com", "2001:db8::1").status, 200);
    // The same /64 is the same subscriber.
    EXPECT_EQ(askForReset("otra@example.com", "2001:db8::2").errorMessage(), kTooMany);
    // The second group differs, so this is another /64. The same mail address now passes, which
    // shows the refusal was about the sender.
    EXPECT_EQ(askForReset("otra@example.com", "2001:db9::1").status, 200);
}

TEST_F(PasswordResetTest, VerificationMailsAreThrottledToo)
{
    auto created = signUp("ana@example.com");
    const nlohmann::json request = {{"requestType", "VERIFY_EMAIL"}, {"idToken", created["idToken"]}};
    for (int i = 0; i < settings.maxMailsPerAccount; ++i)
        ASSERT_EQ(call("sendOobCode", request).status, 200) << i;
    // Taken after the last accepted request, to show that the refused one leaves no mail behind.
    const std::size_t mails = mailCount();
    EXPECT_EQ(call("sendOobCode", request).errorMessage(), kTooMany);
    EXPECT_EQ(mailCount(), mails);
    // A reset mail is counted apart.
    EXPECT_EQ(askForReset("ana@example.com").status, 200);
    advanceClock(settings.mailWindow);
    Reply again = signIn("ana@example.com", "secreto1"); // the first token has expired meanwhile
    EXPECT_EQ(call("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", again.body["idToken"]}}).status, 200);
}

TEST_F(PasswordResetTest, AResetLiftsTheBlockOnFailedSignIns)
{
    signUp("ana@example.com", "antigua1");
    // One wrong password after another, up to the limit for the account.
    for (int i = 0; i < settings.maxFailuresPerAccount; ++i)
        signIn("ana@example.com", "mala" + std::to_string(i) + "xx");
    // The right password is refused too, with the throttle's message, so the block is really in
    // force before the reset.
    ASSERT_EQ(signIn("ana@example.com", "antigua1").errorMessage(), kTooMany);
    askForReset("ana@example.com");
    ASSERT_EQ(sendForm(newestMailCode(), "nueva123", "nueva123").status, 200);
    // The clock was not moved, so the block ended because of the reset and not because its time
    // ran out.
    EXPECT_EQ(signIn("ana@example.com", "nueva123").status, 200);
}

TEST_F(PasswordResetTest, ThePageEchoesNothingUnescaped)
{
    // An apostrophe and an ampersand are allowed in a mail address but have a meaning in HTML, so
    // this address shows whether the page escapes what it prints.
    signUp("o'neil&co@example.com");
    askForReset("o'neil&co@example.com");
    auto form = openLink(newestMailCode());
    ASSERT_EQ(form.status, 200);
    EXPECT_TRUE(contains(form.body, "<strong>o&#39;neil&amp;co@example.com</strong>"));
    // Looks for the raw form anywhere in the page, not just in the element checked above.
    EXPECT_FALSE(contains(form.body, "o'neil&co"));

    // Starts with a quote and a bracket, which would close the attribute of the form's hidden
    // `oobCode` field if printed as it is.
    const std::string hostile = "\"><script>alert(1)</script>";
    for (const auto& page : {openLink(hostile), sendForm(hostile, "nueva123", "nueva123")}) {
        EXPECT_EQ(page.status, 400);
        EXPECT_FALSE(contains(page.body, "<script>"));
        // Escaping the brackets would still leave this text, so its absence means the refused code
        // is not repeated in the page in any form.
        EXPECT_FALSE(contains(page.body, "alert(1)"));
    }
}

} // namespace
} // namespace quorrel::test
