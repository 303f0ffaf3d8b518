// Email sign-in from the panel, the stored credentials, retries and the mandatory display name.
#include "ScreenFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

namespace quorrel::test {
namespace {

using platform::credentials::kPasswordKey;
using platform::credentials::kUserKey;

// Signs in by email and Google against the embedded server and follows each attempt to its end:
// the home view, a notice, the stored credentials or the demand for a name. Two kinds of time are
// kept apart. Handling events brings the server's answer and its log line, while Manager acts on
// that answer only when the test moves the clock. Tests therefore call signIn first and advance
// the clock afterwards. DisplayNameEntryTest builds on this for an account that has no name yet.
class SignInTest : public ScreenFixture {
protected:
    void SetUp() override { startUp(); }

    // Returns once the outcome is logged, whether good or bad, and does not move the clock, so the
    // caller decides when it is acted on. The logs are cleared first; otherwise the line of an
    // earlier attempt would end the wait at once.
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
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    EXPECT_TRUE(logs.has("Haciendo LOGIN!!"));
    // One frame is enough for the logged outcome to be acted on; no poll interval has to pass.
    clock.endFrame();
    EXPECT_TRUE(logs.has("Guardando credenciales:ana@example.com")) << "the outcome is acted on once it arrives";
    EXPECT_TRUE(isHomeView());
    EXPECT_TRUE(screen.home->BtMenu->visible());
    // The store answers later, through the event loop. Only the password is waited for, so the
    // user must be stored by then too.
    waitFor([this] { return storedCredential(kPasswordKey).has_value(); }, "the stored password");
    EXPECT_EQ(storedCredential(kUserKey), QString("ana@example.com"));
    EXPECT_EQ(storedCredential(kPasswordKey), QString("secreto1"));
    EXPECT_FALSE(logs.contains("secreto1"));
}

TEST_F(SignInTest, TheButtonShowsTheSignInRunningAndTakesNoSecondTap)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    logs.clear();
    typeCredentials("ana@example.com", "wrong-password");
    screen.login->BtLogin->click();
    EXPECT_TRUE(screen.login->BtLogin->busy());
    EXPECT_FALSE(screen.login->BtLoginGoogle->busy());
    // Tapped before any event is handled, so the first attempt is certainly still running.
    screen.login->BtLogin->click();
    waitFor([this] { return logs.has("LoginKO"); }, "the sign-in outcome");
    const auto lines = logs.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.text == "Haciendo LOGIN!!"; }), 1)
        << "the second tap started nothing";
    // The button stays busy until the outcome is acted on, which takes a frame after the log line.
    clock.endFrame();
    EXPECT_FALSE(screen.login->BtLogin->busy()) << "the outcome ends the progress";

    signIn("ana@example.com", "secreto1");
    clock.endFrame();
    EXPECT_TRUE(isHomeView());
    EXPECT_FALSE(screen.login->BtLogin->busy());
}

TEST_F(SignInTest, AFailedSignInStoresNothingAndARetryIsJudgedByItsOwnOutcome)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "wrong-password");
    clock.advance(2);
    ASSERT_EQ(notices.size(), 1u);
    const QString firstError = notices.front().text;
    EXPECT_FALSE(firstError.isEmpty());
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    EXPECT_EQ(storedCredential(kUserKey), std::nullopt);
    // Lets the banner's 1.5 s run out. The notice stays in the test's own list, which is why the
    // count after the retry is still 1 and not 0.
    clock.advance(1.5);
    EXPECT_FALSE(screen.notice->PanelMessage->visible());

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
    // Registration has left a notice of its own; without clearing it the count below would be 2.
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
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    // Gives the first attempt time to get under way before the second replaces it.
    clock.advance(1);
    signIn("ana@example.com", "secreto1");
    clock.advance(5);
    EXPECT_TRUE(isHomeView());
    const auto lines = logs.lines();
    // The second signIn cleared the logs, so this counts from the start of that attempt. A first
    // routine still running would add another "ShowGroups" within the 5 s.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.text == "ShowGroups"; }), 1)
        << "the earlier routine ended when the newer attempt started";
}

// Ana's sign-in is still on its way when Bea's (with a wrong password) starts: Ana's late success
// is not Bea's, so nobody is signed in and Bea's typed password is never stored.
TEST_F(SignInTest, ALateSuccessOfAnEarlierAttemptIsNotTakenForTheLaterOne)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    (void)server.createVerifiedAccount("bea@example.com", "secreto2", "Bea");
    // Cleared by hand because signIn would wait for Ana's outcome, and Bea's attempt has to start
    // before it.
    logs.clear();
    typeCredentials("ana@example.com", "secreto1");
    screen.login->BtLogin->click();
    // The button is busy meanwhile; another way in (the Google button, a caller) still starts one.
    typeCredentials("bea@example.com", "no-es-la-clave");
    // Called directly, since a tap on the busy button would start nothing.
    manager->Login(Manager::LOGIN_TYPE::Email);
    waitFor(
        [this] {
            // Counts both kinds of outcome together, so it does not matter which attempt is
            // answered first. Stopping at the first line could leave the other still to come when
            // the checks run.
            const auto lines = logs.lines();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const auto& l) { return l.text == "LoginKO" || l.text == "LoginOK"; })
                == 2;
        },
        "both outcomes");
    clock.advance(2);
    EXPECT_FALSE(isHomeView());
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    // Two attempts ended, but only Bea's may speak; the next check makes sure the one notice is
    // not about the replaced attempt.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices.front().text, QString("Se ha empezado otro inicio de sesión. Inténtalo de nuevo"))
        << "the replaced attempt's outcome is not shown";
    EXPECT_FALSE(logs.contains("Guardando credenciales"));
    EXPECT_EQ(storedCredential(kPasswordKey), std::nullopt);
}

TEST_F(SignInTest, TheControllerMayGoWhileTheCredentialsAreBeingStored)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    signIn("ana@example.com", "secreto1");
    clock.advance(2);
    ASSERT_TRUE(logs.has("Guardando credenciales:ana@example.com"));
    // The store answers over D-Bus after both are gone; nothing may touch them then.
    manager.reset();
    credentials.reset();
    // Real time, because the store's answer does not depend on the test clock. There is nothing to
    // compare afterwards: the test passes if the late answer arrives without a crash.
    const QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST_F(SignInTest, GoogleSignInFailuresShowOnTheDebugElementOneALine)
{
    // This installation has no Google client id: the account sign-in fails at its first step.
    const QString failure = QStringLiteral("El inicio de sesión con Google no está configurado en esta versión de "
                                           "la app. -STACKTRACE:reading the Google client id (none configured)");
    ui::Text& debug = *screen.title->TextDebugError;
    EXPECT_FALSE(debug.visible()) << "hidden while it holds nothing";
    EXPECT_FALSE(screen.login->BtLoginGoogle->visible()) << "a button that can only fail is not offered";
    // The click works on the hidden button too, which is how the failing path is reached here.
    screen.login->BtLoginGoogle->click();
    waitFor([&] { return debug.visible(); }, "the debug text");
    EXPECT_EQ(debug.text(), failure);
    // The attempt's end frees the button for the next one.
    driveUntil([&] { return !screen.login->BtLoginGoogle->busy(); }, "the attempt's end");
    screen.login->BtLoginGoogle->click();
    // The failure text has no line break of its own, so one appearing means that a second failure
    // was added below the first.
    waitFor([&] { return debug.text().contains(QLatin1Char('\n')); }, "the second failure");
    EXPECT_EQ(debug.text(), failure + QLatin1Char('\n') + failure);
    EXPECT_TRUE(notices.empty()) << "an account sign-in failure is for the debug element only";
}

// Starts each test at the point where a name is demanded. The account is created without one, and
// the 2 s after signing in leave room for the 1 s name routine to find that out.
class DisplayNameEntryTest : public SignInTest {
protected:
    void SetUp() override
    {
        // Must come first, as it starts the app whose panel signIn types into.
        SignInTest::SetUp();
        (void)server.createVerifiedAccount("nuevo@example.com", "secreto3");
        signIn("nuevo@example.com", "secreto3");
        clock.advance(2);
    }
};

TEST_F(DisplayNameEntryTest, AnAccountWithoutANameMustEnterOne)
{
    EXPECT_TRUE(logs.has("DisplayName empty:"));
    EXPECT_TRUE(screen.profile->PanelDisplayName->visible());
    EXPECT_FALSE(screen.profile->PanelInfoDisplayName->visible());
    EXPECT_TRUE(screen.profile->PanelChangeDisplayName->visible());
    EXPECT_FALSE(screen.profile->BtBackDisplayName->visible()) << "no way around the name";
    EXPECT_FALSE(screen.home->PanelGroups->visible());
}

TEST_F(DisplayNameEntryTest, AnEmptyNameIsRefused)
{
    // Covers a field with nothing in it and one with three blanks; both count as empty.
    for (const QString& empty : {QString(), QString("   ")}) {
        notices.clear();
        screen.profile->InputFieldDisplayName->setText(empty);
        screen.profile->BtAddDisplayName->click();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().text, QString("El NOMBRE NO PUEDE SER VACÍO"));
        // Longer than the second after which an accepted name leads on, so the panel still being
        // there shows that nothing was started.
        clock.advance(2);
        EXPECT_TRUE(screen.profile->PanelDisplayName->visible());
    }
}

TEST_F(DisplayNameEntryTest, ANameLeadsToTheGroupListOneSecondLater)
{
    // Stored as typed: blanks around a name are the person's choice.
    screen.profile->InputFieldDisplayName->setText(" Nuevo ");
    screen.profile->BtAddDisplayName->click();
    // Stops just short of the full second; the 0.1 s that follows completes it, which pins the
    // delay from both sides.
    clock.advance(0.9);
    EXPECT_TRUE(screen.profile->PanelDisplayName->visible());
    clock.advance(0.1);
    EXPECT_TRUE(isHomeView());
    EXPECT_TRUE(logs.has("ShowGroups"));
    // The list appears by the clock, while the name is stored through the backend, so it is waited
    // for separately and compared with its blanks.
    waitFor([this] { return backend->userApp.DisplayName == " Nuevo "; }, "the stored name");
}

} // namespace
} // namespace quorrel::test
