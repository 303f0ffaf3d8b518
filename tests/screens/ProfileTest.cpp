// The profile panel from the main menu, and changing the name there.
#include "ScreenFixture.h"

namespace quorrel::test {
namespace {

// Every test starts from the home view of a signed-in user who already has a name, so sign-in
// doesn't stop at the name panel.
class ProfileTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        (void)server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
        startUp();
        typeCredentials("ana@example.com", "secreto1");
        screen.login->BtLogin->click();
        // The clock has to move here as well as the network, because Manager notices the sign-in
        // outcome through its own timed wait.
        driveUntil([this] { return isHomeView(); }, "the home view");
    }
};

TEST_F(ProfileTest, ShowsTheSignedInUserAndReturnsHome)
{
    EXPECT_FALSE(screen.home->PanelMenu->visible());
    screen.home->BtMenu->click();
    EXPECT_TRUE(screen.home->PanelMenu->visible());
    screen.home->BtProfile->click();
    EXPECT_FALSE(screen.home->PanelMenu->visible());
    EXPECT_FALSE(screen.home->PanelGroups->visible());
    EXPECT_TRUE(screen.profile->PanelDisplayName->visible());
    EXPECT_TRUE(screen.profile->PanelInfoDisplayName->visible());
    EXPECT_FALSE(screen.profile->PanelChangeDisplayName->visible());
    EXPECT_TRUE(screen.profile->BtBackDisplayName->visible());
    EXPECT_EQ(screen.profile->TextEmail->text(), QString("ana@example.com"));
    EXPECT_EQ(screen.profile->TextDisplayName->text(), QString("Ana"));

    screen.profile->BtBackDisplayName->click();
    EXPECT_TRUE(isHomeView());
}

// The return home follows the test clock while the new name is stored in real time, so the two are
// checked separately.
TEST_F(ProfileTest, ANewNameReturnsHomeOneSecondLater)
{
    screen.home->BtMenu->click();
    screen.home->BtProfile->click();
    screen.profile->BtChangeDisplayName->click();
    EXPECT_TRUE(screen.profile->PanelChangeDisplayName->visible());
    EXPECT_EQ(screen.profile->InputFieldDisplayName->text(), QString()) << "neither cleared nor prefilled";
    screen.profile->InputFieldDisplayName->setText("Ana María");
    // Drops what sign-in logged, so the ShowGroups check below concerns only the change of name.
    logs.clear();
    screen.profile->BtAddDisplayName->click();
    // The steps bracket the one-second wait: at 0.9 s the panel is still open, and the last 0.1 s
    // completes the second and closes it.
    clock.advance(0.9);
    EXPECT_TRUE(screen.profile->PanelDisplayName->visible());
    clock.advance(0.1);
    EXPECT_TRUE(isHomeView());
    EXPECT_FALSE(logs.has("ShowGroups")) << "back home, not a new list";
    // Returning home doesn't prove that the name was stored; the answer may still be on its way,
    // so it is awaited without moving the clock.
    waitFor([this] { return backend->userApp.DisplayName == "Ana María"; }, "the stored name");

    screen.home->BtMenu->click();
    screen.home->BtProfile->click();
    // Opening the profile a second time must show the new name, not the text left from the first
    // visit.
    EXPECT_EQ(screen.profile->TextDisplayName->text(), QString("Ana María"));
}

} // namespace
} // namespace quorrel::test
