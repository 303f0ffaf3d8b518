// The panel's two modes and registration.
#include "ScreenFixture.h"

namespace quorrel::test {
namespace {

// Checks the login panel's switch between sign-in and registration, and what a registration leaves
// behind. SetUp brings the app to the sign-in panel, so each test starts in sign-in mode and must
// click the link before it registers. The two mode checks read the widgets' visibility, and
// driveUntil carries a registration to its notice.
class RegistrationTest : public ScreenFixture {
protected:
    void SetUp() override { startUp(); }

    // Looks at all eight widgets that differ between the modes. It is not the opposite of
    // inSignInMode: a panel that has switched only halfway fails both.
    [[nodiscard]] bool inRegistrationMode() const
    {
        return screen.login->TextActionRegister->visible() && screen.login->TextInfoRegister->visible()
            && screen.login->BtLinkToLogin->visible() && screen.login->BtRegister->visible()
            && !screen.login->TextActionLogin->visible() && !screen.login->TextInfoLogin->visible()
            && !screen.login->BtLinkToRegister->visible() && !screen.login->BtLogin->visible();
    }
    [[nodiscard]] bool inSignInMode() const
    {
        return !screen.login->TextActionRegister->visible() && !screen.login->TextInfoRegister->visible()
            && !screen.login->BtLinkToLogin->visible() && !screen.login->BtRegister->visible()
            && screen.login->TextActionLogin->visible() && screen.login->TextInfoLogin->visible()
            && screen.login->BtLinkToRegister->visible() && screen.login->BtLogin->visible();
    }
};

TEST_F(RegistrationTest, TheLinksSwitchModesAndKeepTheTypedTexts)
{
    EXPECT_TRUE(inSignInMode()) << "the design opens the panel in sign-in mode";
    typeCredentials("ana@example.com", "secreto1");
    screen.login->BtLinkToRegister->click();
    EXPECT_TRUE(inRegistrationMode());
    screen.login->BtLinkToLogin->click();
    EXPECT_TRUE(inSignInMode());
    // The fields are shared by both modes, so two switches must leave them untouched.
    EXPECT_EQ(screen.login->EmailText->text(), QString("ana@example.com"));
    EXPECT_EQ(screen.login->PasswordText->text(), QString("secreto1"));
}

TEST_F(RegistrationTest, ARegistrationSwitchesToSignInModeWithoutSigningIn)
{
    screen.login->BtLinkToRegister->click();
    typeCredentials("nueva@example.com", "secreto1");
    screen.login->BtRegister->click();
    EXPECT_TRUE(screen.login->BtRegister->busy()) << "the button shows the registration running";
    // Moves the clock as well as handling events, since the app's own polls do not pass in real
    // time.
    driveUntil([this] { return !notices.empty(); }, "the registration notice");
    EXPECT_FALSE(screen.login->BtRegister->busy());
    EXPECT_EQ(notices.front().text,
              QString("Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email"));
    EXPECT_EQ(notices.front().background, Controllers::MessageController::Colours{}._panelBackGroundSuccessfully);
    EXPECT_TRUE(inSignInMode());
    EXPECT_EQ(screen.login->EmailText->text(), QString("nueva@example.com"));
    EXPECT_EQ(screen.login->PasswordText->text(), QString("secreto1"));
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    // The filled fields and the return to sign-in mode must not set off a sign-in; neither its log
    // line nor a stored user may appear.
    EXPECT_FALSE(logs.has("Haciendo LOGIN!!"));
    EXPECT_EQ(storedCredential(platform::credentials::kUserKey), std::nullopt);
}

TEST_F(RegistrationTest, AnAddressInUseIsRefusedAndTheModeStays)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    screen.login->BtLinkToRegister->click();
    // The password differs from the existing account's, so the refusal rests on the address alone.
    typeCredentials("ana@example.com", "otro-secreto");
    screen.login->BtRegister->click();
    EXPECT_TRUE(screen.login->BtRegister->busy());
    driveUntil([this] { return !notices.empty(); }, "the registration notice");
    EXPECT_FALSE(screen.login->BtRegister->busy()) << "a refusal ends the progress too";
    EXPECT_EQ(notices.front().background, Controllers::MessageController::Colours{}._panelBackGroundError);
    // The wording is left open; only the error colour and some text are required.
    EXPECT_FALSE(notices.front().text.isEmpty());
    EXPECT_TRUE(inRegistrationMode());
}

} // namespace
} // namespace quorrel::test
