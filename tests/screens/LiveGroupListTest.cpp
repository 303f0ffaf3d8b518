// The home and archived lists follow, while the app runs, what another person (the administrator,
// with an app of her own) changes in Bea's groups; each group row marks unread messages.
#include "GroupsFixture.h"

#include "screens/items/ChatUI.h"
#include "screens/items/GroupUI.h"

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Ana acts through her own app and the checks look at Bea's, so every change has to travel through
// the server to be seen.
class LiveGroupListTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
    }
    // A group of Ana's with Bea and Carla, in Bea's list beside "Oficina".
    Group ListedForBea(const std::string& name)
    {
        // Carla is the third member, which is why a draw gives three pairings further down. She is
        // signed in here, so a test can call this helper only once.
        Person& carla = SignedIn("Carla");
        const Group group = MakeGroup(*ana, name, {bea, &carla});
        // A second row that the changes do not touch. It shows that following one group leaves the
        // other in place.
        MakeGroup(*ana, "Oficina", {bea});
        // Both rows must be there before a test changes anything. Otherwise the new values could
        // arrive with the first load and prove nothing about following.
        waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "Bea's two groups");
        return group;
    }
    // Takes a complete group, so callers change a copy of the stored one. It returns once the
    // server has the edit; Bea's app may still be behind, and tests wait for that separately.
    void Edit(Group edited)
    {
        bool stored = false;
        ana->backend->UpdateGroup(std::move(edited), [&] { stored = true; });
        waitFor([&] { return stored; }, "the edit stored");
    }
    void SetStoredState(const std::string& idGroup, GroupType state)
    {
        // This overload hides the fixture's, so the base class has to be named; without that, the
        // call would not find the version that takes a Person.
        GroupsFixture::SetStoredState(*ana, idGroup, state);
    }
    void RemoveBea(const Group& group)
    {
        // The removal is a leave made through Ana's backend with Bea's user record. The record and
        // the group are both read fresh, so the call works on the current data and not on the copy
        // from when the group was made.
        const auto user = QCoro::waitFor(ana->backend->GetUser(bea->id));
        ASSERT_TRUE(user.has_value());
        std::optional<bool> left;
        ana->backend->LeaveGroup(*user, *StoredGroup(*ana, group.IdGroup), [&](bool ok) { left = ok; });
        waitFor([&] { return left.has_value(); }, "Bea's removal");
        ASSERT_TRUE(*left);
    }
    // Bea's item of the group, in whichever list holds it.
    GroupUI* BeasItem(const std::string& idGroup)
    {
        // Searches by id, so a rename does not lose the row. Both lists are searched, so a null
        // result means the group is listed nowhere.
        for (ui::ItemList* list : {bea->screen.groupList->GridGroups, bea->screen.groupList->GridStoredGroups})
            for (int row = 0; row < list->count(); ++row)
                if (auto* item = list->itemAt<GroupUI>(row); item->GetIdGroup() == idGroup)
                    return item;
        return nullptr;
    }
    // A missing row counts as unmarked. A check that a mark is absent therefore says something
    // only once the row is known to be listed.
    static bool Marked(const GroupUI* item) { return item && item->findChild<ui::Text*>("TextUnread")->visible(); }

    Person* ana = nullptr;
    Person* bea = nullptr;
};

// Each row pairs an action with the condition that ends the wait for it. FollowsAChange is only
// declared inside the function types, because that class takes this struct as its parameter and so
// has to be defined after it.
struct OthersChange {
    const char* label;
    std::function<void(class FollowsAChange&, const Group&)> change;
    // What Bea's lists show once they followed it.
    std::function<bool(class FollowsAChange&, const Group&)> followed;
};

// googletest calls this to print a parameter. Without it, a failure would show the struct's raw
// bytes instead of the label.
void PrintTo(const OthersChange& change, std::ostream* out) { *out << change.label; }

// The rows' lambdas are not members of the fixture, so the using declarations and the two
// accessors open up the protected helpers they need.
class FollowsAChange : public LiveGroupListTest, public testing::WithParamInterface<OthersChange> {
public:
    using LiveGroupListTest::BeasItem;
    using LiveGroupListTest::Draw;
    using LiveGroupListTest::Edit;
    using LiveGroupListTest::RemoveBea;
    using LiveGroupListTest::SetStoredState;
    Person& Ana() { return *ana; }
    Person& Bea() { return *bea; }
};

TEST_P(FollowsAChange, WithoutOpeningTheGroup)
{
    const Group group = ListedForBea("Navidad");
    logs.clear();
    GetParam().change(*this, group);
    // The condition is evaluated again on each pass and looks its rows up anew, so it holds up
    // when the list replaces its items in the meantime.
    waitFor([&] { return GetParam().followed(*this, group); }, "Bea's lists following the change");
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
    // The list covers everything since Bea's app started, so the sign-in and the filling of the
    // lists must not have shown a notice either.
    EXPECT_TRUE(bea->notices.empty()) << "nothing to tell while the group's screen is not shown";
    for (const auto& line : logs.lines())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

std::vector<std::string> Names(Person& person, bool archived)
{
    return Person::names(archived ? *person.screen.groupList->GridStoredGroups : *person.screen.groupList->GridGroups);
}

// Each condition describes the final state as a whole. In the archived row, for example, Bea's
// active list goes from "Navidad" and "Oficina" to "Oficina" alone while the archived one goes
// from empty to "Navidad"; a group shown in both lists would not pass.
INSTANTIATE_TEST_SUITE_P(
    LiveGroupList, FollowsAChange,
    testing::Values(OthersChange{"Renamed",
                                 [](FollowsAChange& t, const Group& stored) {
                                     Group g = stored;
                                     g.GroupName = "Amigos";
                                     t.Edit(g);
                                 },
                                 // Back in name order.
                                 [](FollowsAChange& t, const Group&) {
                                     return Names(t.Bea(), false) == std::vector<std::string>{"Amigos", "Oficina"};
                                 }},
                    OthersChange{"DatesAndBudget",
                                 [](FollowsAChange& t, const Group& stored) {
                                     Group g = stored;
                                     g.DrawDate = "20/12/2026";
                                     g.GiftDate = "25/12/2026";
                                     g.Presupuesto = "50 €";
                                     t.Edit(g);
                                 },
                                 [](FollowsAChange& t, const Group& g) {
                                     const GroupUI* item = t.BeasItem(g.IdGroup);
                                     // The draw date is checked as text on the row, while the gift
                                     // date and the budget are checked on the group the row holds.
                                     return item && item->findChild<ui::Text*>("_textDrawDate")->text() == "20/12/2026"
                                         && item->group().GiftDate == "25/12/2026"
                                         && item->group().Presupuesto == "50 €";
                                 }},
                    OthersChange{"Drawn", [](FollowsAChange& t, const Group& g) { t.Draw(t.Ana(), g.IdGroup); },
                                 [](FollowsAChange& t, const Group& g) {
                                     const GroupUI* item = t.BeasItem(g.IdGroup);
                                     // Data and picture are both required: the state and the three
                                     // pairings, one for each member, must have arrived, and the
                                     // icon must have been redrawn to match.
                                     return item && item->group().State == GroupType::cerrado
                                         && item->group().Pairings.size() == 3
                                         && item->findChild<ui::Image*>("_imageState")->picture().fileName()
                                         == "state-closed.svg";
                                 }},
                    OthersChange{"Archived",
                                 [](FollowsAChange& t, const Group& g) {
                                     // The draw closes the group, and the archived state is then
                                     // stored directly, without the publishing step in between.
                                     t.Draw(t.Ana(), g.IdGroup);
                                     t.SetStoredState(g.IdGroup, GroupType::archivado);
                                 },
                                 [](FollowsAChange& t, const Group&) {
                                     return Names(t.Bea(), true) == std::vector<std::string>{"Navidad"}
                                     && Names(t.Bea(), false) == std::vector<std::string>{"Oficina"};
                                 }},
                    OthersChange{"BeaRemoved", [](FollowsAChange& t, const Group& g) { t.RemoveBea(g); },
                                 [](FollowsAChange& t, const Group& g) {
                                     // BeasItem looks in both lists, so this also rules out that
                                     // the removed group moved to the archived one.
                                     return !t.BeasItem(g.IdGroup)
                                         && Names(t.Bea(), false) == std::vector<std::string>{"Oficina"};
                                 }}),
    [](const testing::TestParamInfo<OthersChange>& info) { return info.param.label; });

// With the group's screen open, the screen follows too; a removal sends Bea home with a notice.
TEST_F(LiveGroupListTest, TheOpenGroupsScreenFollowsAndARemovalSendsHome)
{
    const Group group = ListedForBea("Navidad");
    OpenGroup(*bea, "Navidad");
    Group renamed = group;
    renamed.GroupName = "Amigos";
    renamed.Presupuesto = "50 €";
    // The edit is stored when this returns, but Bea's screen learns of it later, hence the wait on
    // the label. Once the name is there, the budget must be there too, as both came with one edit.
    Edit(renamed);
    auto& view = *bea->screen.groupScreen;
    waitFor([&] { return view.TextGroupName->text() == "Amigos"; }, "the new name on the screen");
    EXPECT_EQ(view.TextGroupPresupuesto->text(), QString("50 €"));
    EXPECT_TRUE(view.PanelChats->visible());

    RemoveBea(group);
    waitFor([&] { return bea->noticeShown("Ya no formas parte de este grupo"); }, "the notice");
    // Checked without another wait: by the time the notice is up, Bea has to be home, with the
    // group's panel closed and the row gone.
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
    EXPECT_FALSE(view.PanelChats->visible());
    EXPECT_EQ(Names(*bea, false), std::vector<std::string>{"Oficina"});

    // Joining again lists it once more, and follows it again.
    bea->backend->JoinToGroup(
        group.IdGroup, [](const std::string&) {}, [](const std::string& error) { ADD_FAILURE() << error; });
    // The row returns under "Amigos", the name stored before the removal, so it comes from current
    // data and not from the group as first listed.
    waitFor(
        [&] {
            return Names(*bea, false) == std::vector<std::string>{"Amigos", "Oficina"};
        },
        "the group listed again");
    // The second rename proves that joining again also follows the group again, beyond listing it
    // once. "Zoo" sorts after "Oficina", so the expected order turns round as well.
    renamed.GroupName = "Zoo";
    Edit(renamed);
    waitFor([&] { return Names(*bea, false) == std::vector<std::string>{"Oficina", "Zoo"}; }, "the rename followed");
}

// Another group's change leaves the screen Bea has open alone.
TEST_F(LiveGroupListTest, AnotherGroupsArchivingLeavesTheOpenScreenAlone)
{
    const Group group = ListedForBea("Navidad");
    OpenGroup(*bea, "Oficina");
    Draw(*ana, group.IdGroup);
    SetStoredState(group.IdGroup, GroupType::archivado);
    // Waits until the archiving has reached Bea's app. Checking the open screen earlier would pass
    // simply because nothing had arrived yet.
    waitFor([&] { return Names(*bea, true) == std::vector<std::string>{"Navidad"}; }, "Navidad archived");
    EXPECT_TRUE(bea->screen.groupScreen->PanelChats->visible());
    EXPECT_EQ(bea->manager->GetCurrentGroup()->GroupName, "Oficina");
    EXPECT_EQ(bea->screen.groupScreen->TextGroupName->text(), QString("Oficina"));
    // "Oficina" has not been drawn, so this entry must stay hidden. It would show if the archived
    // state of "Navidad" had been applied to the open group.
    EXPECT_FALSE(bea->screen.menuGroup->BtShowRaffleResult->visible());
}

TEST_F(LiveGroupListTest, AGroupRowMarksUnreadMessagesUntilItsChatsAreOpenedAlsoAfterARestart)
{
    const Group group = ListedForBea("Navidad");
    // The first chat listed in the new group is taken as its group chat; `at` throws if there is
    // none, so the test stops here instead of writing to a wrong id.
    const std::string groupChat = group.Chats.at(0);
    EXPECT_FALSE(Marked(BeasItem(group.IdGroup)));
    SendText(*ana, groupChat);
    waitFor([&] { return Marked(BeasItem(group.IdGroup)); }, "the mark on Navidad's row");
    // The mark belongs to one group's row and must not spread to the others.
    EXPECT_FALSE(Marked(Person::groupItem(*bea->screen.groupList->GridGroups, "Oficina")));

    // The old Person is gone after this call, so the pointer is replaced. The message is still
    // unread, and the new app has to find that out without having seen it arrive.
    bea = &Restarted(*bea);
    waitFor([&] { return Marked(BeasItem(group.IdGroup)); }, "the mark after a restart");

    // Read: the chat opened, back home the mark is gone, and stays gone after a restart.
    OpenGroup(*bea, "Navidad");
    auto& chats = *bea->screen.groupScreen->GlobalSlot;
    waitFor([&] { return chats.count() == 1; }, "the group chat");
    // Opening the group is not enough to read a message; the chat itself is opened. Two steps back
    // then lead home, first from the chat and then from the group.
    chats.itemAt<ChatUI>(0)->Button->click();
    bea->screen.chat->BtBackMessages->click();
    bea->screen.groupScreen->BtBackGroup->click();
    EXPECT_FALSE(Marked(BeasItem(group.IdGroup)));
    bea = &Restarted(*bea);
    // The row has to be listed before the mark is judged further down, because Marked also returns
    // false for a row that is not there.
    waitFor([&] { return BeasItem(group.IdGroup) != nullptr; }, "Navidad listed");

    // After the draw the personal chats count too: Ana writes in hers with Bea.
    Draw(*ana, group.IdGroup);
    const Group drawn = *StoredGroup(*ana, group.IdGroup);
    std::string shared;
    // Looks for a personal chat that has both Ana and Bea in it. Ids that give no chat are
    // skipped, and if several match, the last one is kept.
    for (const std::string& idChat : drawn.Chats) {
        const auto chat = QCoro::waitFor(ana->backend->GetChat(idChat));
        if (chat && chat->ContainsUser(ana->id) && chat->ContainsUser(bea->id) && chat->Type == "Personal")
            shared = idChat;
    }
    EXPECT_FALSE(Marked(BeasItem(group.IdGroup))) << "the draw's chats list no message yet";
    // If no personal chat joins the two, there is nowhere for Ana to write to Bea and this last
    // step is left out.
    if (!shared.empty()) {
        SendText(*ana, shared);
        waitFor([&] { return Marked(BeasItem(group.IdGroup)); }, "the mark from a personal chat");
    }
}

} // namespace
} // namespace quorrel::test
