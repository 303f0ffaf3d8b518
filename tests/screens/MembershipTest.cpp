// The membership screens: joining by code, leaving, the participants list and removing members.
#include "GroupsFixture.h"

#include "screens/items/ContactEmailUI.h"
#include "screens/items/GroupUI.h"

#include <algorithm>

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Plays the joining, leaving, listing and removing of group members through the widgets of two
// signed-in people, Ana and Bea. In a typical test one person makes a group, the other clicks
// through the panels, and the outcome is read from notices, the group list, Manager's current
// group or the stored Members. Outcomes arrive later than the click, so a check right after a
// click covers only what the screen does at once, and waitFor stands before whatever depends on
// the answer. ShowPlayers has to run before Participants, which reads the rows as they are at that
// moment.
class MembershipTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        // The addresses are kept for the whole test. One test signs in three more people and goes
        // on using ana and bea, so SignedIn must not move a Person it has already returned.
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
    }
    // Runs one join from the home view to the closed dialog. It suits only codes whose outcome
    // closes the panel: a welcome, or the refusal of someone already in the group. A code of no
    // group leaves the panel open and would use up the wait, so the test for that case clicks
    // through the steps itself.
    void TypeCodeAndJoin(Person& person, const QString& code)
    {
        person.screen.home->BtMenu->click();
        person.screen.groupList->BtJoinGroup->click();
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(person.screen.joinGroup->PanelJoinGroup->visible());
        EXPECT_FALSE(person.screen.home->PanelMenu->visible());
        // Holds on a second opening too, so nothing typed for an earlier join may remain.
        EXPECT_TRUE(person.screen.joinGroup->IFCodeJoinGroup->text().isEmpty());
        person.screen.joinGroup->IFCodeJoinGroup->setText(code);
        person.screen.joinGroup->BtRealJoinGroup->click();
        // Has to be checked before waitFor lets the answer in, because the outcome ends the busy
        // state.
        EXPECT_TRUE(person.screen.joinGroup->BtRealJoinGroup->busy()) << "the button shows the join running";
        waitFor([&] { return !person.screen.joinGroup->PanelJoinGroup->visible(); }, "the join's outcome");
        // Only the panel's closing was waited for, so the button and the field must be back to
        // rest by the time it closes.
        EXPECT_FALSE(person.screen.joinGroup->BtRealJoinGroup->busy());
        EXPECT_TRUE(person.screen.joinGroup->IFCodeJoinGroup->text().isEmpty());
    }
    // The defaulted comparison covers all three values, so one EXPECT_EQ on two vectors checks
    // names, emails, delete buttons and row order together.
    struct Listed {
        QString name;
        QString email;
        bool deletable;
        bool operator==(const Listed&) const = default;
    };
    // Reads the rows from top to bottom. The three widgets are found by their object names, so
    // these strings must follow a renaming in the item.
    std::vector<Listed> Participants(Person& person)
    {
        std::vector<Listed> listed;
        auto& grid = *person.screen.players->GridPlayers;
        for (int row = 0; row < grid.count(); ++row) {
            auto* item = grid.itemAt<ContactEmailUI>(row);
            listed.push_back({item->findChild<ui::Text*>("_textName")->text(),
                              item->findChild<ui::Text*>("_textEmail")->text(),
                              item->findChild<ui::Button*>("_btDelete")->visible()});
        }
        return listed;
    }
    // Needs a group open on the person's screen, since the way to the list goes through that
    // group's menu.
    void ShowPlayers(Person& person)
    {
        // Hidden first, so that a panel still open from before cannot end the wait below at once.
        person.screen.players->PanelPlayers->setVisible(false);
        person.screen.groupScreen->BtMenuGroup->click();
        person.screen.menuGroup->BtShowPlayers->click();
        waitFor([&] { return person.screen.players->PanelPlayers->visible(); }, "the participants list");
        EXPECT_FALSE(person.screen.menuGroup->PanelMenuGroup->visible());
    }

    Person* ana = nullptr;
    Person* bea = nullptr;
};

TEST_F(MembershipTest, JoiningByCodeWelcomesAndListsTheGroupInItsPlace)
{
    MakeGroup(*bea, "Amigos");
    MakeGroup(*bea, "Zoo");
    const Group group = MakeGroup(*ana, "Navidad");
    // Bea's own groups must be listed before she joins; otherwise a count of 3 further down would
    // not point to the joined group.
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "Bea's two groups");

    logs.clear();
    TypeCodeAndJoin(*bea, QString::fromStdString(group.IdGroup));
    EXPECT_TRUE(logs.has("Nos intentamos unir al grupo:" + group.IdGroup));
    EXPECT_TRUE(bea->noticeShown("Bienvenido al grupo 'Navidad'"));
    // The welcome and the closed dialog do not prove that the list has been refreshed, so the
    // third row gets its own wait.
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 3; }, "the joined group in the list");
    // Navidad was joined last but belongs between Amigos and Zoo: the list is in name order, not
    // in order of joining.
    EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups),
              (std::vector<std::string>{"Amigos", "Navidad", "Zoo"}));

    // Again, in the form people pass it on: the Parts' refusal, the dialog closed.
    for (const QString& code : {QString::fromStdString(group.IdGroup), QString::fromStdString(group.IdGroup).mid(1),
                                " " + QString::fromStdString(group.IdGroup).insert(5, "  ") + " "}) {
        clock.advance(1.5); // the banner hides, so the same text shows anew
        // All three rounds expect the same text, so a notice left from the round before would
        // satisfy the check.
        bea->notices.clear();
        // The three forms are the whole id, the id without its first character, and the id with
        // two blanks put in at position 5 and one at each end. The "already in the group" refusal
        // shows that each was resolved to the same group.
        TypeCodeAndJoin(*bea, code);
        EXPECT_TRUE(bea->noticeShown("No añadido. Usuario ya estaba en el grupo")) << code.toStdString();
    }
    // After one join and three repeats Bea still stands in Members once, behind Ana, who made the
    // group.
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->Members, (std::vector<std::string>{ana->id, bea->id}));
}

TEST_F(MembershipTest, ACodeOfNoGroupStaysInTheOpenDialog)
{
    const Group group = MakeGroup(*ana, "Navidad");
    for (const QString& code : {QString("-NoExisteEsteGrupo"), QString("no existe"), QString("../users")}) {
        clock.advance(1.5);
        bea->notices.clear();
        // From the second round on, the dialog is still open from the refusal before; the same
        // clicks must work from there as well.
        bea->screen.home->BtMenu->click();
        bea->screen.groupList->BtJoinGroup->click();
        bea->screen.joinGroup->IFCodeJoinGroup->setText(code);
        bea->screen.joinGroup->BtRealJoinGroup->click();
        // The dialog stays open on this outcome, so the notice is the only sign that the answer
        // has come.
        waitFor([&] { return bea->noticeShown("No existe ningún grupo con ese código"); }, "the refusal");
        EXPECT_TRUE(bea->screen.joinGroup->PanelJoinGroup->visible()) << code.toStdString();
        // The text must be exactly what was typed, blanks and dots included, so that the person
        // can correct it.
        EXPECT_EQ(bea->screen.joinGroup->IFCodeJoinGroup->text(), code);
    }
    // Mended in the same dialog, the code joins.
    bea->screen.joinGroup->IFCodeJoinGroup->setText(QString::fromStdString(group.IdGroup));
    bea->screen.joinGroup->BtRealJoinGroup->click();
    waitFor([&] { return bea->noticeShown("Bienvenido al grupo 'Navidad'"); }, "the join");
    // Checked without a further wait: the dialog must be closed by the time the welcome shows.
    EXPECT_FALSE(bea->screen.joinGroup->PanelJoinGroup->visible());
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->Members, (std::vector<std::string>{ana->id, bea->id}));
}

TEST_F(MembershipTest, TheJoinPanelGoesBackHome)
{
    bea->screen.home->BtMenu->click();
    bea->screen.groupList->BtJoinGroup->click();
    // Some text has to be typed before going back; without it, the empty field at the end would
    // prove nothing.
    bea->screen.joinGroup->IFCodeJoinGroup->setText("algo");
    bea->screen.joinGroup->BtBackJoinGroup->click();
    EXPECT_FALSE(bea->screen.joinGroup->PanelJoinGroup->visible());
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());

    // The empty home view's own button opens the same panel.
    bea->screen.home->BtEmptyJoinGroup->click();
    EXPECT_TRUE(bea->screen.joinGroup->PanelJoinGroup->visible());
    EXPECT_TRUE(bea->screen.joinGroup->IFCodeJoinGroup->text().isEmpty());
}

// The parameter is an index into the test's list of three names, so each run leaves a group at a
// different position.
class LeavingFrom : public MembershipTest, public testing::WithParamInterface<int> {};

TEST_P(LeavingFrom, AnyPlaceOfTheList)
{
    // Written in alphabetical order, so that an index here is also the row in Bea's list and the
    // remaining names can be compared in order.
    const std::vector<std::string> names{"Alfa", "Beta", "Gamma"};
    for (const std::string& name : names)
        MakeGroup(*ana, name, {bea});
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 3; }, "three groups");
    const std::string& leaving = names[GetParam()];
    OpenGroup(*bea, leaving);
    bea->screen.groupScreen->BtMenuGroup->click();
    bea->screen.menuGroup->BtLeaveGroup->click();
    EXPECT_FALSE(bea->screen.menuGroup->PanelMenuGroup->visible());
    EXPECT_EQ(bea->screen.confirmation->TextAction->text(), QString::fromStdString("Abandonando grupo:" + leaving));
    bea->screen.confirmation->BtConfirm->click();
    waitFor([&] { return bea->noticeShown(QString::fromStdString("Has abandonado el grupo: " + leaving)); },
            "the leave");
    // The expected list is the full one without the group left: for parameter 1, Beta goes and
    // Alfa, Gamma remain.
    std::vector<std::string> rest = names;
    rest.erase(rest.begin() + GetParam());
    // Read straight after the notice, so the row must be gone by the time the person is told.
    EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups), rest);
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
    EXPECT_FALSE(bea->screen.groupScreen->PanelChats->visible());
    EXPECT_FALSE(bea->manager->GetCurrentGroup().has_value());
}

// Turns the parameter into the last part of the test's name, 1 giving "Middle". The value itself
// is the index, so another value in the suite below needs another entry here.
std::string PlaceName(const testing::TestParamInfo<int>& info)
{
    const char* const places[] = {"First", "Middle", "Last"};
    return places[info.param];
}

INSTANTIATE_TEST_SUITE_P(Membership, LeavingFrom, testing::Values(0, 1, 2), PlaceName);

TEST_F(MembershipTest, AFailedLeaveSaysSoInReadableSpanish)
{
    // A copy without its group chat cannot be left: the backend reports the failure.
    Group broken("Roto", {ana->id, bea->id}, "24/12/2026", "06/01/2027", "10 €", ana->id);
    broken.IdGroup = "roto";
    // Opened through Manager because this group was never made with MakeGroup and has no row to
    // click.
    bea->manager->ClickGroup(broken);
    bea->screen.menuGroup->BtLeaveGroup->click();
    bea->screen.confirmation->BtConfirm->click();
    // Waits for any notice, not the expected one, so that a wrong text fails the comparison below
    // and is printed, instead of running into the time limit.
    waitFor([&] { return !bea->notices.empty(); }, "the outcome");
    EXPECT_EQ(bea->notices.back(), QString("Ha habido un problema al abandonar el grupo. Inténtalo más tarde"));
    EXPECT_TRUE(bea->screen.groupScreen->PanelChats->visible()) << "nothing else changes";
    EXPECT_TRUE(bea->manager->GetCurrentGroup().has_value());
}

TEST_F(MembershipTest, ParticipantsInMembersOrderWithDeleteButtonsOnlyWhereAllowed)
{
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    Person& eva = SignedIn("Eva");
    const Group group = MakeGroup(*ana, "Navidad", {bea, &carla, &dani, &eva});
    // Builds the rows expected for one viewer, in the order the members were given to MakeGroup.
    // With true, Bea, Carla, Dani and Eva are deletable and Ana is not, since the administrator
    // cannot remove herself; with false nobody is.
    const auto everyone = [&](bool othersDeletable) {
        std::vector<Listed> listed;
        for (Person* person : {ana, bea, &carla, &dani, &eva})
            listed.push_back({person->name, person->email, othersDeletable && person != ana});
        return listed;
    };

    OpenGroup(*ana, "Navidad");
    ShowPlayers(*ana);
    EXPECT_EQ(ana->screen.players->PlayerTitle->text(), QString("Navidad - Participantes"));
    EXPECT_EQ(Participants(*ana), everyone(true));

    OpenGroup(*bea, "Navidad");
    ShowPlayers(*bea);
    EXPECT_EQ(Participants(*bea), everyone(false)) << "a member sees no delete button";

    // The administrator removes Eva after a question whose answer looks destructive; declined first.
    auto* evaItem = ana->screen.players->GridPlayers->itemAt<ContactEmailUI>(4);
    // Row 4 is the fifth member, Eva. The pointer is used again after the declined question, so
    // declining must leave the row in place; once the removal is confirmed it must not be used any
    // more.
    auto* removeEva = evaItem->findChild<ui::Button*>("_btDelete");
    removeEva->click();
    const auto& question = *ana->screen.confirmation;
    ASSERT_TRUE(question.PanelConfirmation->visible());
    EXPECT_EQ(question.TextAction->text(), QString("Quitar a Eva del grupo «Navidad»"));
    EXPECT_TRUE(question.destructive());
    question.BtCancel->click();
    EXPECT_FALSE(question.PanelConfirmation->visible());
    // The stored group is checked as well as the screen, because a removal sent in spite of the
    // refusal would show there.
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->Members.size(), 5u);
    EXPECT_TRUE(removeEva->interactable());
    removeEva->click();
    question.BtConfirm->click();
    waitFor([&] { return ana->screen.players->GridPlayers->count() == 4; }, "Eva's item removed");
    // The others keep their order when one is taken out.
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->Members,
              (std::vector<std::string>{ana->id, bea->id, carla.id, dani.id}));

    // Once drawn (closed), nobody can be removed.
    ana->screen.players->BtBackPlayers->click();
    Draw(*ana, group.IdGroup);
    // The group is opened again after the draw, so the rows are built from its closed state.
    OpenGroup(*ana, "Navidad");
    ShowPlayers(*ana);
    auto listed = Participants(*ana);
    // Stops the test on a wrong count; with an empty list the loop below would pass without
    // checking anyone.
    ASSERT_EQ(listed.size(), 4u);
    for (const Listed& member : listed)
        EXPECT_FALSE(member.deletable) << member.name.toStdString();
}

TEST_F(MembershipTest, TwoLeavesUnderWayEachSpeakOfTheirOwnGroup)
{
    MakeGroup(*ana, "Alfa", {bea});
    MakeGroup(*ana, "Beta", {bea});
    MakeGroup(*ana, "Gamma", {bea});
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 3; }, "three groups");
    // The second leave is confirmed without waiting for the first one's notice, so both can be
    // under way together. Each must remember its own group rather than ask for the current one
    // when it ends.
    for (const char* name : {"Alfa", "Beta"}) {
        OpenGroup(*bea, name);
        bea->screen.menuGroup->BtLeaveGroup->click();
        bea->screen.confirmation->BtConfirm->click();
    }
    // Counts by the common beginning of the text, so the two outcomes may arrive in either order.
    const auto leaves = [&] {
        return std::count_if(bea->notices.begin(), bea->notices.end(),
                             [](const QString& notice) { return notice.startsWith("Has abandonado el grupo"); });
    };
    waitFor([&] { return leaves() == 2; }, "both outcomes");
    EXPECT_TRUE(bea->noticeShown("Has abandonado el grupo: Alfa"));
    EXPECT_TRUE(bea->noticeShown("Has abandonado el grupo: Beta"));
    EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups), std::vector<std::string>{"Gamma"});
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
}

TEST_F(MembershipTest, ALateLeaveLeavesTheScreenOfAnotherGroupOpen)
{
    MakeGroup(*ana, "Alfa", {bea});
    MakeGroup(*ana, "Beta", {bea});
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "two groups");
    OpenGroup(*bea, "Alfa");
    bea->screen.menuGroup->BtLeaveGroup->click();
    bea->screen.confirmation->BtConfirm->click();
    // Going back before the leave has ended lets Beta become the current group while Alfa's
    // outcome is still due.
    bea->screen.groupScreen->BtBackGroup->click();
    OpenGroup(*bea, "Beta");
    waitFor([&] { return bea->noticeShown("Has abandonado el grupo: Alfa"); }, "the leave");
    EXPECT_TRUE(bea->screen.groupScreen->PanelChats->visible()) << "Beta's screen stays";
    EXPECT_EQ(bea->manager->GetCurrentGroup()->GroupName, "Beta");
    // Alfa's late outcome must still update the list, although it may not touch the open screen.
    EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups), std::vector<std::string>{"Beta"});
}

TEST_F(MembershipTest, ParticipantsReadAfterTheScreenClosedAreNotShown)
{
    MakeGroup(*ana, "Alfa", {bea});
    OpenGroup(*bea, "Alfa");
    bea->screen.menuGroup->BtShowPlayers->click();
    // Clicked right after asking for the participants, with no wait between, so the answer finds
    // the screen already closed.
    bea->screen.groupScreen->BtBackGroup->click();
    auto& panel = *bea->screen.players->PanelPlayers;
    // Either result ends the wait: the log line for a dropped answer, or the panel wrongly
    // opening. The wrong one then fails at the next check instead of at the time limit.
    waitFor([&] { return logs.contains("read after their list was left: not shown") || panel.visible(); },
            "the participants' read");
    EXPECT_FALSE(panel.visible()) << "the participants list over the home view";
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
}

} // namespace
} // namespace quorrel::test
