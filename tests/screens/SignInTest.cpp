// Email sign-in from the panel, the stored credentials, retries and the mandatory display name.
#include "ScreenFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorrel::test {
namespace {

using platform::credentials::kPasswordKey;
using platform::credentials::kUserKey;

class SignInTest : public ScreenFixture {
protected:
    void SetUp() override { startUp(); }

    void signIn(const QString& email, const QString& password)
    {
        logs.clear();
        typeCredentials(email, password);
        screen.login->BtLogin->click();
        waitFor([this] { return logs.has("LoginOK") || logs.has("LoginKO"); }, "the sign-in outcome");
    }
};

TEST_F(SignInTest, AnEmailSignInStoresTheCredentials)
{
    server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    EXPECT_TRUE(logs.has("Haciendo LOGIN!!"));
    clock.advance(1.9);
    EXPECT_TRUE(screen.login->PanelLogin->visible()) << "the outcome is looked at after 2 seconds";
    clock.advance(0.1);
    EXPECT_TRUE(logs.has("Guardando credenciales:ana@example.com"));
    EXPECT_TRUE(isHomeView());
    EXPECT_TRUE(screen.BtMenu->visible());
    waitFor([this] { return storedCredential(kPasswordKey).has_value(); }, "the stored password");
    EXPECT_EQ(storedCredential(kUserKey), QString("ana@example.com"));
    EXPECT_EQ(storedCredential(kPasswordKey), QString("secreto1"));
    EXPECT_FALSE(logs.contains("secreto1"));
}

TEST_F(SignInTest, AFailedSignInStoresNothingAndARetryIsJudgedByItsOwnOutcome)
{
    server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "wrong-password");
    clock.advance(2);
    ASSERT_EQ(notices.size(), 1u);
    const QString firstError = notices.front().text;
    EXPECT_FALSE(firstError.isEmpty());
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    EXPECT_EQ(storedCredential(kUserKey), std::nullopt);
    clock.advance(1.5);
    EXPECT_FALSE(screen.PanelMessage->visible());

    signIn("ana@example.com", "secreto1");
    clock.advance(2);
    EXPECT_EQ(notices.size(), 1u) << "the earlier failure is not shown again";
    EXPECT_TRUE(isHomeView());
}

TEST_F(SignInTest, AnUnverifiedAccountIsAskedToVerify)
{
    // Registered through the panel, never verified.
    typeCredentials("luis@example.com", "secreto2");
    screen.login->BtLinkToRegister->click();
    screen.login->BtRegister->click();
    driveUntil([this] { return !notices.empty(); }, "the registration notice");
    clock.advance(1.5);
    notices.clear();

    signIn("luis@example.com", "secreto2");
    clock.advance(2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().text, QString("Por favor, revisa tu bandeja de entrada y verifica tu email"));
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    EXPECT_EQ(storedCredential(kUserKey), std::nullopt);
}

TEST_F(SignInTest, TwoAttemptsInARowLeadOnOnce)
{
    server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    clock.advance(1);
    signIn("ana@example.com", "secreto1");
    clock.advance(5);
    EXPECT_TRUE(isHomeView());
    const auto lines = logs.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.text == "ShowGroups"; }), 1)
        << "the earlier routine ended when the newer attempt started";
}

TEST_F(SignInTest, TheControllerMayGoWhileTheCredentialsAreBeingStored)
{
    server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    clock.advance(2);
    ASSERT_TRUE(logs.has("Guardando credenciales:ana@example.com"));
    // The store answers over D-Bus after both are gone; nothing may touch them then.
    manager.reset();
    credentials.reset();
    const QDeadlineTimer settle(500);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class DisplayNameEntryTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        server.createVerifiedAccount("nuevo@example.com", "secreto3");
        signIn("nuevo@example.com", "secreto3");
        clock.advance(2);
    }
};

TEST_F(DisplayNameEntryTest, AnAccountWithoutANameMustEnterOne)
{
    EXPECT_TRUE(logs.has("DisplayName empty:"));
    EXPECT_TRUE(screen.PanelDisplayName->visible());
    EXPECT_FALSE(screen.PanelInfoDisplayName->visible());
    EXPECT_TRUE(screen.PanelChangeDisplayName->visible());
    EXPECT_FALSE(screen.BtBackDisplayName->visible()) << "no way around the name";
    EXPECT_FALSE(screen.PanelGroups->visible());
}

TEST_F(DisplayNameEntryTest, AnEmptyNameIsRefused)
{
    for (const QString& empty : {QString(), QString("   ")}) {
        notices.clear();
        screen.InputFieldDisplayName->setText(empty);
        screen.BtAddDisplayName->click();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().text, QString("El NOMBRE NO PUEDE SER VACÍO"));
        clock.advance(2);
        EXPECT_TRUE(screen.PanelDisplayName->visible());
    }
}

TEST_F(DisplayNameEntryTest, ANameLeadsToTheGroupListOneSecondLater)
{
    screen.InputFieldDisplayName->setText("Nuevo");
    screen.BtAddDisplayName->click();
    clock.advance(0.9);
    EXPECT_TRUE(screen.PanelDisplayName->visible());
    clock.advance(0.1);
    EXPECT_TRUE(isHomeView());
    EXPECT_TRUE(logs.has("ShowGroups"));
    waitFor([this] { return backend->userApp.DisplayName == "Nuevo"; }, "the stored name");
}

} // namespace
} // namespace quorrel::test
