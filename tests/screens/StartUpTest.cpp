// Start-up: waiting for the backend, and the choice between the saved sign-in and the sign-in panel.
#include "ScreenFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorrel::test {
namespace {

using platform::credentials::kPasswordKey;
using platform::credentials::kUserKey;

class StartUpTest : public ScreenFixture {};

TEST_F(StartUpTest, TitleStaysWhileTheBackendIsNotReady)
{
    // The backend is never started here, so the app can only poll for a connection while the test
    // moves the clock by hand.
    createApp(/*startBackend=*/false);
    EXPECT_FALSE(screen.login->PanelLogin->visible()); // hidden by the start
    clock.advance(30);
    EXPECT_TRUE(screen.title->PanelTitle->visible());
    EXPECT_FALSE(screen.login->PanelLogin->visible());
    // Exactly one pending entry means two things: the poll renews itself after each try, and
    // repeated tries do not pile up.
    EXPECT_EQ(clock.pending(), 1u) << "the connection poll keeps going";
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(preferences->text(preferences::kThemeKey), QString("christmas")) << "the theme default is stored";
}

// Without both credentials the sign-in panel shows, with its buttons working.
class MissingCredentialsTest : public StartUpTest, public testing::WithParamInterface<std::optional<QString>> {};

TEST_P(MissingCredentialsTest, ShowsTheSignInPanel)
{
    // The None case stores nothing. The other two store a single key, and the value is irrelevant,
    // because the branch under test depends on one of the pair being absent.
    if (GetParam())
        storeCredential(*GetParam(), "ana@example.com");
    startUp();
    EXPECT_TRUE(logs.has("No tenemos guardado user && password"));
    EXPECT_TRUE(logs.has("ShowLogin"));
    EXPECT_FALSE(logs.has("Haciendo LOGIN!!"));
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    EXPECT_FALSE(screen.home->PanelGroups->visible());
    // A count of one shows that the panel wired its button once. With two listeners a single click
    // would start two sign-ins.
    EXPECT_EQ(screen.login->BtLogin->listenerCount(), 1u);
}

// The key text becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there, so a key with other characters would break the suite.
INSTANTIATE_TEST_SUITE_P(OnlyOneOrNone, MissingCredentialsTest,
                         testing::Values(std::nullopt, std::optional(kUserKey), std::optional(kPasswordKey)),
                         [](const auto& info) { return info.param ? "Only" + info.param->toStdString() : "None"; });

TEST_F(StartUpTest, SavedCredentialsSignInWithoutStoringAgain)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    storeCredential(kUserKey, "ana@example.com");
    storeCredential(kPasswordKey, "secreto1");
    startUp();
    EXPECT_TRUE(logs.has("Tenemos guardados user && password"));
    // The sign-in is still running at this point: neither the panel nor the groups may flash up,
    // and the title covers the wait.
    EXPECT_FALSE(screen.login->PanelLogin->visible());
    EXPECT_FALSE(screen.home->PanelGroups->visible());
    EXPECT_TRUE(screen.title->PanelTitle->visible());

    driveUntil([this] { return isHomeView(); }, "the home view");
    EXPECT_TRUE(logs.has("LoginOK"));
    EXPECT_TRUE(logs.has("DisplayName NO empty:Ana"));
    EXPECT_FALSE(logs.contains("Guardando credenciales:"));
    EXPECT_FALSE(logs.contains("secreto1")) << "no log line holds the password";
    EXPECT_EQ(storedCredential(kUserKey), QString("ana@example.com"));
}

TEST_F(StartUpTest, AFailedSavedSignInShowsTheErrorAndThenTheSignInPanel)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    storeCredential(kUserKey, "ana@example.com");
    // The stored password differs from the account's "secreto1", so the automatic sign-in is
    // refused by the server rather than skipped.
    storeCredential(kPasswordKey, "changed-elsewhere");
    startUp();
    driveUntil([this] { return !notices.empty(); }, "the error notice");
    EXPECT_TRUE(logs.has("LoginKO"));
    EXPECT_EQ(notices.back().background, Controllers::MessageController::Colours{}._panelBackGroundError);
    EXPECT_TRUE(screen.login->PanelLogin->visible());
    // The address is kept for the retry, while the refused password is not put back in its field.
    EXPECT_EQ(screen.login->EmailText->text(), QString("ana@example.com"));
    EXPECT_EQ(screen.login->PasswordText->text(), QString());

    // The panel works: signing in by hand replaces the stale credentials.
    typeCredentials("ana@example.com", "secreto1");
    screen.login->BtLogin->click();
    driveUntil([this] { return isHomeView(); }, "the home view");
    // Storing can finish after the home view appears, so the new password is waited for instead of
    // read once.
    waitFor([this] { return storedCredential(kPasswordKey) == QString("secreto1"); }, "the new stored password");
}

// Each step acts as soon as what it waits for arrives: the clock never moves, only frames end.
TEST_F(StartUpTest, ASavedSignInReachesHomeWithoutWaitingOutAPoll)
{
    (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
    storeCredential(kUserKey, "ana@example.com");
    storeCredential(kPasswordKey, "secreto1");
    createApp();
    const double start = clock.elapsed();
    // This limit runs in real time, apart from the test clock, so a sign-in that gets stuck fails
    // the test after 30 seconds instead of looping for good.
    const QDeadlineTimer deadline(30000);
    while (!isHomeView()) {
        ASSERT_FALSE(deadline.hasExpired()) << "timed out waiting for the home view";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.endFrame();
    }
    // An exact comparison of doubles is right here, since nothing in the loop advances the clock.
    // Any step that needed a timer to expire would have hit the deadline instead.
    EXPECT_EQ(clock.elapsed(), start);
    EXPECT_TRUE(logs.has("DisplayName NO empty:Ana"));
}

} // namespace
} // namespace quorrel::test
