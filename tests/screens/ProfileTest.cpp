// The profile panel from the main menu, and changing the name there.
#include "ScreenFixture.h"

namespace quorrel::test {
namespace {

class ProfileTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        server.createVerifiedAccount("ana@example.com", "secreto1", "Ana");
        startUp();
        typeCredentials("ana@example.com", "secreto1");
        screen.login->BtLogin->click();
        driveUntil([this] { return isHomeView(); }, "the home view");
    }
};

TEST_F(ProfileTest, ShowsTheSignedInUserAndReturnsHome)
{
    EXPECT_FALSE(screen.PanelMenu->visible());
    screen.BtMenu->click();
    EXPECT_TRUE(screen.PanelMenu->visible());
    screen.BtProfile->click();
    EXPECT_FALSE(screen.PanelMenu->visible());
    EXPECT_FALSE(screen.PanelGroups->visible());
    EXPECT_TRUE(screen.PanelDisplayName->visible());
    EXPECT_TRUE(screen.PanelInfoDisplayName->visible());
    EXPECT_FALSE(screen.PanelChangeDisplayName->visible());
    EXPECT_TRUE(screen.BtBackDisplayName->visible());
    EXPECT_EQ(screen.TextEmail->text(), QString("ana@example.com"));
    EXPECT_EQ(screen.TextDisplayName->text(), QString("Ana"));

    screen.BtBackDisplayName->click();
    EXPECT_TRUE(isHomeView());
}

TEST_F(ProfileTest, ANewNameReturnsHomeOneSecondLater)
{
    screen.BtMenu->click();
    screen.BtProfile->click();
    screen.BtChangeDisplayName->click();
    EXPECT_TRUE(screen.PanelChangeDisplayName->visible());
    EXPECT_EQ(screen.InputFieldDisplayName->text(), QString()) << "neither cleared nor prefilled";
    screen.InputFieldDisplayName->setText("Ana María");
    logs.clear();
    screen.BtAddDisplayName->click();
    clock.advance(0.9);
    EXPECT_TRUE(screen.PanelDisplayName->visible());
    clock.advance(0.1);
    EXPECT_TRUE(isHomeView());
    EXPECT_FALSE(logs.has("ShowGroups")) << "back home, not a new list";
    waitFor([this] { return backend->userApp.DisplayName == "Ana María"; }, "the stored name");

    screen.BtMenu->click();
    screen.BtProfile->click();
    EXPECT_EQ(screen.TextDisplayName->text(), QString("Ana María"));
}

} // namespace
} // namespace quorrel::test
