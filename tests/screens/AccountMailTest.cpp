// The mails a person asks for from the sign-in panel, through a real server and its mail folder:
// a forgotten password's reset link, and the verification mail again.
#include "ScreenFixture.h"

#include "server/net/client/RestClient.h"

namespace quorrel::test {
namespace {

// Taps the sign-in and reset panels' widgets against a running server and reads the outcome from
// the notices shown. The helpers tap, wait for an outcome, take the latest notice's text and clear
// the list, so that the next wait cannot end on an old notice. The server object gives the code
// from a mail, which the tests then use to set a new password or verify an address. Further checks
// cover how often mails may be asked for and when the note about an unverified address comes and
// goes.
const QString kTooManyMails = "Ya te hemos enviado varios correos hace poco. Espera un rato antes de pedir otro";
const QString kVerifyText = "Por favor, revisa tu bandeja de entrada y verifica tu email";

// Both suite names used below are aliases of this class, so they share its helpers while
// GoogleTest lists their tests apart.
class AccountMailTest : public ScreenFixture {
protected:
    void SetUp() override { startUp(); }

    // The notice that answers the latest tap, once it shows; the banner is cleared for the next one.
    QString nextNotice(const char* what)
    {
        // A notice left over from an earlier step would end this wait at once and be taken for the
        // answer, so a test that reads notices directly has to clear them itself.
        driveUntil([this] { return !notices.empty(); }, what);
        const QString text = notices.back().text;
        clock.advance(1.5);
        notices.clear();
        return text;
    }

    // Opens the panel first, so it can be called again after a success, which closes the panel.
    QString askForReset(const QString& email)
    {
        screen.login->BtForgotPassword->click();
        screen.passwordReset->IFEmailPasswordReset->setText(email);
        screen.passwordReset->BtSendPasswordReset->click();
        return nextNotice("the reset mail's outcome");
    }

    // Returns the notice's text, or an empty string when the sign-in went on to the home view or
    // the display name panel without a notice. Comparing with QString() therefore checks for
    // success.
    QString signIn(const QString& email, const QString& password)
    {
        typeCredentials(email, password);
        screen.login->BtLogin->click();
        driveUntil([this] { return !notices.empty() || isHomeView() || screen.profile->PanelDisplayName->visible(); },
                   "the sign-in outcome");
        if (notices.empty())
            return {};
        return nextNotice("the sign-in notice");
    }

    // The sentence depends on the address alone and says "if it has an account", so a known and an
    // unknown address get the same answer.
    static QString resetSent(const QString& email)
    {
        return "Si " + email
            + " tiene una cuenta, te hemos enviado un correo con un enlace para elegir una contraseña "
              "nueva";
    }
};

using ForgottenPasswordTest = AccountMailTest;

TEST_F(ForgottenPasswordTest, TheMailedLinkLetsThePersonSignInWithTheNewPassword)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    // The spaces around the address must be gone when the reset panel takes it over, and the empty
    // password must not matter.
    typeCredentials(" ana@example.com ", "");
    EXPECT_FALSE(screen.passwordReset->PanelPasswordReset->visible());
    screen.login->BtForgotPassword->click();
    EXPECT_TRUE(screen.passwordReset->PanelPasswordReset->visible());
    EXPECT_EQ(screen.passwordReset->IFEmailPasswordReset->text(), QString("ana@example.com"));

    screen.passwordReset->BtSendPasswordReset->click();
    // Checked straight after the tap, before the outcome is waited for, so the button has to be
    // disabled by the tap itself.
    EXPECT_FALSE(screen.passwordReset->BtSendPasswordReset->interactable()) << "a second tap sends no second mail";
    // The notice is awaited by hand because its colour is checked too, and nextNotice would have
    // cleared it.
    driveUntil([this] { return !notices.empty(); }, "the reset mail's outcome");
    EXPECT_EQ(notices.back().text, resetSent("ana@example.com"));
    EXPECT_EQ(notices.back().background, Controllers::MessageColours{}._panelBackGroundSuccessfully);
    EXPECT_FALSE(screen.passwordReset->PanelPasswordReset->visible());
    clock.advance(1.5);
    notices.clear();

    server.resetPasswordThroughPage(server.passwordResetCode("ana@example.com"), "nueva123");
    // The old password is tried first, while the sign-in panel is still showing; the second
    // sign-in then leaves it.
    EXPECT_EQ(signIn("ana@example.com", "secreto1"),
              QString("El correo electrónico o la contraseña no son correctos."));
    EXPECT_EQ(signIn("ana@example.com", "nueva123"), QString());
    EXPECT_TRUE(isHomeView());
}

TEST_F(ForgottenPasswordTest, AMistypedAddressKeepsThePanelOpenAndAnUnknownOneGetsTheSameAnswer)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    screen.login->BtForgotPassword->click();
    screen.passwordReset->IFEmailPasswordReset->setText("ana(at)example.com");
    screen.passwordReset->BtSendPasswordReset->click();
    EXPECT_EQ(nextNotice("the refusal"), QString("La dirección de correo electrónico no es válida."));
    // After a refusal the panel, the typed text and the button all stay, so the address can be
    // corrected and sent again.
    EXPECT_TRUE(screen.passwordReset->PanelPasswordReset->visible());
    EXPECT_EQ(screen.passwordReset->IFEmailPasswordReset->text(), QString("ana(at)example.com"));
    EXPECT_TRUE(screen.passwordReset->BtSendPasswordReset->interactable());
    screen.passwordReset->BtBackPasswordReset->click();
    EXPECT_FALSE(screen.passwordReset->PanelPasswordReset->visible());

    EXPECT_EQ(askForReset("nadie@example.com"), resetSent("nadie@example.com"));
    // The screen gives the usual answer, but no mail was written, so there is no code to find.
    EXPECT_THROW((void)server.passwordResetCode("nadie@example.com"), std::runtime_error);

    // An answer that comes after the panel was closed changes nothing on screen.
    logs.clear();
    screen.login->BtForgotPassword->click();
    screen.passwordReset->IFEmailPasswordReset->setText("ana@example.com");
    screen.passwordReset->BtSendPasswordReset->click();
    screen.passwordReset->BtBackPasswordReset->click();
    // The log is awaited because no notice is expected. The frame ended after it gives a late
    // notice its chance to show before the list is checked.
    waitFor([this] { return logs.has("Password reset mail asked for"); }, "the service's answer");
    clock.endFrame();
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(screen.passwordReset->PanelPasswordReset->visible());
}

TEST_F(ForgottenPasswordTest, MailsAskedForTooOftenAreRefusedWithAClearText)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    // Five mails are allowed, so the sixth request is the first to be refused. The refusal leaves
    // the panel open, where each success closed it.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(askForReset("ana@example.com"), resetSent("ana@example.com")) << i;
    EXPECT_EQ(askForReset("ana@example.com"), kTooManyMails);
    EXPECT_TRUE(screen.passwordReset->PanelPasswordReset->visible());
}

using UnverifiedNoticeTest = AccountMailTest;

TEST_F(UnverifiedNoticeTest, TheNoteOffersTheVerificationMailAgainUntilTheNextAttempt)
{
    // The credentials typed in sign-in mode carry over to registration, which uses the same
    // fields.
    typeCredentials("luis@example.com", "secreto2");
    screen.login->BtLinkToRegister->click();
    EXPECT_FALSE(screen.login->BtForgotPassword->visible()) << "sign-in mode only";
    screen.login->BtRegister->click();
    (void)nextNotice("the registration notice");
    EXPECT_TRUE(screen.login->BtForgotPassword->visible());
    EXPECT_FALSE(screen.login->TextUnverified->visible());

    EXPECT_EQ(signIn("luis@example.com", "secreto2"), kVerifyText);
    EXPECT_TRUE(screen.login->TextUnverified->visible());
    EXPECT_TRUE(screen.login->BtResendVerification->visible());

    screen.login->BtResendVerification->click();
    EXPECT_EQ(nextNotice("the resent mail"),
              QString("Te hemos enviado otro correo de verificación a luis@example.com"));
    // Registration, the refused sign-in and the button: three mails so far, five allowed.
    screen.login->BtResendVerification->click();
    (void)nextNotice("the fourth mail");
    screen.login->BtResendVerification->click();
    (void)nextNotice("the fifth mail");
    screen.login->BtResendVerification->click();
    EXPECT_EQ(nextNotice("the refusal"), kTooManyMails);

    // The sign-in's own mail is refused now too, and the sign-in still says only what to do.
    logs.clear();
    // The limit is already reached, so only the log tells of the refused mail; the person sees the
    // same text as before.
    EXPECT_EQ(signIn("luis@example.com", "secreto2"), kVerifyText);
    waitFor([this] { return logs.has("Verification mail not sent again: one went out recently"); }, "the refused mail");
    clock.advance(2);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(screen.login->TextUnverified->visible());

    // The newest link verifies the address; the next sign-in goes on and the note leaves.
    const std::string code = server.verificationCode("luis@example.com");
    // Opens the mailed link as a browser would. The sign-in below depends on it, so another status
    // stops the test.
    ASSERT_EQ(server::client::send({"GET", server.url() + "/__/auth/action?mode=verifyEmail&oobCode=" + code}).status,
              200);
    EXPECT_EQ(signIn("luis@example.com", "secreto2"), QString());
    EXPECT_FALSE(screen.login->TextUnverified->visible());
    EXPECT_FALSE(screen.login->BtResendVerification->visible());
}

TEST_F(UnverifiedNoticeTest, AnotherSignInReplacesTheNote)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    typeCredentials("luis@example.com", "secreto2");
    screen.login->BtLinkToRegister->click();
    screen.login->BtRegister->click();
    (void)nextNotice("the registration notice");
    EXPECT_EQ(signIn("luis@example.com", "secreto2"), kVerifyText);
    ASSERT_TRUE(screen.login->TextUnverified->visible());

    // This attempt fails for another reason, and the note still goes: it belongs to the latest
    // attempt and does not wait for a successful one.
    EXPECT_EQ(signIn("ana@example.com", "equivocada"),
              QString("El correo electrónico o la contraseña no son correctos."));
    EXPECT_FALSE(screen.login->TextUnverified->visible());
    EXPECT_FALSE(screen.login->BtResendVerification->visible());
}

} // namespace
} // namespace quorrel::test
