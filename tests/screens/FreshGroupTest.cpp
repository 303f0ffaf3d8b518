// The administrator's changes after Bea's list reported a group: the list follows them, and the
// group screen opened then shows the stored record (state, details, administrator, the item
// itself); a record that cannot be read leaves the list's copy; a member removed meanwhile loses
// the item.
#include "GroupsFixture.h"

#include "screens/items/ContactEmailUI.h"
#include "screens/items/GroupUI.h"

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

class FreshGroupTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        ana = &SignedIn("Ana");
        bea = &SignedIn("Bea");
        carla = &SignedIn("Carla");
    }

    // Bea's list shows `name` as first reported, before anything below changes it.
    Group ListedForBea(const std::string& name)
    {
        const Group group = MakeGroup(*ana, name, {bea, carla});
        waitFor([&] { return Person::groupItem(*bea->screen.groupList->GridGroups, name) != nullptr; },
                "the group in Bea's list");
        return group;
    }
    void SetStoredState(const std::string& idGroup, GroupType state)
    {
        GroupsFixture::SetStoredState(*ana, idGroup, state);
    }
    std::vector<std::string> ShownEntries(Person& person)
    {
        std::vector<std::string> shown;
        for (ui::Button* entry : person.screen.menuGroup->entries())
            if (entry->visible())
                shown.push_back(entry->objectName().toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // The stored record of `idGroup` has been read back (since the logs were last cleared).
    bool ReadBack(const std::string& idGroup)
    {
        for (const auto& line : logs.lines())
            if (line.text.starts_with("GetGroup:")
                && line.text.find("\"IdGroup\":\"" + idGroup + "\"") != std::string::npos)
                return true;
        return false;
    }

    Person* ana = nullptr;
    Person* bea = nullptr;
    Person* carla = nullptr;
};

// Declared ahead because the two types need each other: LaterChange takes this class by reference,
// and the class has LaterChange as its parameter type.
class AfterTheList;

// One change made behind Bea's list and what she must see after opening: the state, the menu
// entries and the state icon.
struct LaterChange {
    const char* label;
    // What happens to the stored group after Bea's list reported it.
    std::function<void(AfterTheList&, const Group&)> change;
    GroupType state;
    std::vector<std::string> entries; // Bea's group menu, sorted
    const char* icon;
};

void PrintTo(const LaterChange& later, std::ostream* out) { *out << later.label; }

// The changes in the table are lambdas outside the class and cannot reach protected members, so
// the helpers they call are made public here.
class AfterTheList : public FreshGroupTest, public testing::WithParamInterface<LaterChange> {
public:
    using FreshGroupTest::Draw;
    using FreshGroupTest::SetStoredState;
    using FreshGroupTest::waitFor;
    Person& Ana() { return *ana; }
    Person& Bea() { return *bea; }
};

TEST_P(AfterTheList, OpeningShowsTheGroupAsStored)
{
    const LaterChange& later = GetParam();
    const Group group = ListedForBea("Navidad");
    MakeGroup(*ana, "Oficina", {bea});
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "Bea's two groups");
    later.change(*this, group);
    auto& lists = *bea->screen.groupList;
    const bool archived = later.state == GroupType::archivado;
    ui::ItemList& listed = archived ? *lists.GridStoredGroups : *lists.GridGroups;
    waitFor(
        [&] {
            const GroupUI* item = Person::groupItem(listed, "Navidad");
            return item && item->group().State == later.state;
        },
        "Bea's list following the change");
    const std::vector<std::string> active =
        archived ? std::vector<std::string>{"Oficina"} : std::vector<std::string>{"Navidad", "Oficina"};
    EXPECT_EQ(Person::names(*lists.GridGroups), active);
    if (archived)
        return; // an archived group opens its pairs, not the group screen

    OpenGroup(*bea, "Navidad");
    const auto current = [&] { return bea->manager->GetCurrentGroup(); };
    waitFor([&] { return current() && current()->State == later.state && ShownEntries(*bea) == later.entries; },
            "the stored group on the group screen");
    EXPECT_TRUE(bea->screen.groupScreen->PanelChats->visible());
    EXPECT_EQ(current()->AdminUser, StoredGroup(*bea, group.IdGroup)->AdminUser);
    EXPECT_EQ(bea->screen.groupScreen->ImageGroupState->picture().fileName(), QString(later.icon));
}

INSTANTIATE_TEST_SUITE_P(
    FreshGroup, AfterTheList,
    testing::Values(LaterChange{"Published",
                                [](AfterTheList& t, const Group& g) {
                                    t.Draw(t.Ana(), g.IdGroup);
                                    t.SetStoredState(g.IdGroup, GroupType::publicado);
                                },
                                GroupType::publicado,
                                {"BtExclusions", "BtRaffleResult", "BtShowPlayers", "BtShowRaffleResult"},
                                "state-published.svg"},
                    LaterChange{"Archived",
                                [](AfterTheList& t, const Group& g) {
                                    t.Draw(t.Ana(), g.IdGroup);
                                    t.SetStoredState(g.IdGroup, GroupType::archivado);
                                },
                                GroupType::archivado,
                                {"BtExclusions", "BtRaffleResult", "BtShowPlayers", "BtShowRaffleResult"},
                                "state-archived.svg"},
                    // The administrator left: the first remaining member (Bea) took over.
                    LaterChange{
                        "AdministratorLeft",
                        [](AfterTheList& t, const Group& g) {
                            std::optional<bool> left;
                            t.Ana().backend->LeaveGroup(t.Ana().backend->userApp, g, [&](bool ok) { left = ok; });
                            t.waitFor([&] { return left.has_value(); }, "Ana's leave");
                            ASSERT_TRUE(*left);
                        },
                        GroupType::abierto,
                        {"BtEditGroup", "BtExclusions", "BtLeaveGroup", "BtRaffle", "BtShareLink", "BtShowPlayers"},
                        "state-open.svg"}),
    [](const testing::TestParamInfo<LaterChange>& info) { return info.param.label; });

TEST_F(FreshGroupTest, AMemberSeesThePublishedPairsOfAGroupListedBeforeTheDraw)
{
    const Group group = ListedForBea("Navidad");
    Draw(*ana, group.IdGroup);
    SetStoredState(group.IdGroup, GroupType::publicado);
    OpenGroup(*bea, "Navidad");
    // The entry is hidden for the open group Bea has in her list and shows only once the published
    // state was taken over. Clicking before that would prove nothing.
    waitFor([&] { return bea->screen.menuGroup->BtShowRaffleResult->visible(); }, "the all-pairs entry");
    bea->screen.groupScreen->BtMenuGroup->click();
    bea->screen.menuGroup->BtShowRaffleResult->click();
    auto& pairs = *bea->screen.raffleResult->_gridPairings;
    // Three members, three pairs. The item's copy was made before the draw and has none, so they
    // must come from the stored record.
    waitFor([&] { return pairs.count() == 3; }, "the three pairs");
}

TEST_F(FreshGroupTest, AnEditShowsTheNewDetailsAndPutsTheItemInItsNewPlace)
{
    MakeGroup(*ana, "Boda", {bea});
    MakeGroup(*ana, "Cena", {bea});
    const Group group = ListedForBea("Amigos");
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 3; }, "Bea's three groups");
    Group edited = group;
    edited.GroupName = "Zoo";
    edited.DrawDate = "20/12/2026";
    edited.GiftDate = "25/12/2026";
    edited.Presupuesto = "50 €";
    bool stored = false;
    ana->backend->UpdateGroup(edited, [&] { stored = true; });
    waitFor([&] { return stored; }, "the edit stored");

    OpenGroup(*bea, "Zoo");
    auto& view = *bea->screen.groupScreen;
    waitFor([&] { return view.TextGroupName->text() == "Zoo"; }, "the new name");
    EXPECT_EQ(view.TextGroupDrawDate->text(), QString("20/12/2026"));
    EXPECT_EQ(view.TextGroupGiftDate->text(), QString("25/12/2026"));
    EXPECT_EQ(view.TextGroupPresupuesto->text(), QString("50 €"));
    EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups), (std::vector<std::string>{"Boda", "Cena", "Zoo"}));
    GroupUI* item = Person::groupItem(*bea->screen.groupList->GridGroups, "Zoo");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->findChild<ui::Text*>("_textDrawDate")->text(), QString("20/12/2026"));

    // The item opens the group once per touch after being set again.
    view.BtBackGroup->click();
    logs.clear();
    item->findChild<ui::Button*>("_button")->click();
    int openings = 0;
    for (const auto& line : logs.lines())
        openings += line.text.starts_with("Manager - ClickGroup:") ? 1 : 0;
    EXPECT_EQ(openings, 1);
}

TEST_F(FreshGroupTest, ARecordThatCannotBeReadLeavesTheListsCopyShowing)
{
    const Group group = ListedForBea("Navidad");
    // A state this app does not know (the rules let no app write it): the stored record no
    // longer reads as a group.
    WriteAsOperator("groups/" + group.IdGroup + "/State", 9);
    waitFor([&] { return !StoredGroup(*ana, group.IdGroup).has_value(); }, "the record spoilt");
    logs.clear();
    OpenGroup(*bea, "Navidad");
    waitFor([&] { return logs.contains("could not be read again"); }, "the failed read");
    EXPECT_TRUE(bea->screen.groupScreen->PanelChats->visible());
    ASSERT_TRUE(bea->manager->GetCurrentGroup().has_value());
    EXPECT_EQ(bea->manager->GetCurrentGroup()->State, GroupType::abierto);
    EXPECT_NE(Person::groupItem(*bea->screen.groupList->GridGroups, "Navidad"), nullptr);
    EXPECT_FALSE(bea->noticeShown("Ya no formas parte de este grupo"));
}

// The participants list reads the group again; a stored state that lags the administrator's
// publishing (here written back to "cerrado" after it) must not undo it on his screen.
TEST_F(FreshGroupTest, TheParticipantsListKeepsAStateJustPublished)
{
    const Group group = MakeGroup(*ana, "Navidad", {bea, carla});
    Draw(*ana, group.IdGroup);
    waitFor([&] { return Person::groupItem(*ana->screen.groupList->GridGroups, "Navidad") != nullptr; },
            "the group in Ana's list");
    logs.clear();
    OpenGroup(*ana, "Navidad");
    waitFor([&] { return ReadBack(group.IdGroup); }, "the group read again");
    waitFor([&] { return ana->manager->GetCurrentGroup()->State == GroupType::cerrado; }, "the drawn group");

    ana->manager->PublishRaffleConfirmed(true);
    waitFor([&] { return StoredGroup(*ana, group.IdGroup)->State == GroupType::publicado; }, "publishing stored");
    SetStoredState(group.IdGroup, GroupType::cerrado);

    logs.clear();
    ana->screen.groupScreen->BtMenuGroup->click();
    ana->screen.menuGroup->BtShowPlayers->click();
    waitFor([&] { return ana->screen.players->PanelPlayers->visible(); }, "the participants list");
    // The record taken sets the icon and the menu once.
    const auto count = [&](const std::string& start) {
        int n = 0;
        for (const auto& line : logs.lines())
            n += line.text.starts_with(start) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("ConfigureGroupIcon:"), 1);
    EXPECT_EQ(count("SOY ADMIN:"), 1);
    EXPECT_EQ(ana->manager->GetCurrentGroup()->State, GroupType::publicado);
    EXPECT_EQ(ShownEntries(*ana),
              (std::vector<std::string>{"BtExclusions", "BtRaffleResult", "BtRepeatExchange", "BtShowPlayers",
                                        "BtShowRaffleResult", "BtStoreGroup"}));
    // Not "cerrado": the administrator may remove the other two.
    int crosses = 0;
    auto& players = *ana->screen.players->GridPlayers;
    for (int row = 0; row < players.count(); ++row)
        crosses += players.itemAt<ContactEmailUI>(row)->findChild<ui::Button*>("_btDelete")->visible() ? 1 : 0;
    EXPECT_EQ(crosses, 2);
}

// Bea was removed by the administrator, or the group is gone: the item leaves her list while she is
// at home, without a notice about a screen she is not on.
class NoLongerAMember : public FreshGroupTest, public testing::WithParamInterface<bool> {};

TEST_P(NoLongerAMember, TheItemLeavesTheList)
{
    const bool groupGone = GetParam();
    const Group group = ListedForBea("Navidad");
    MakeGroup(*ana, "Oficina", {bea});
    waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "Bea's two groups");
    const auto leave = [&](Person& who, Person& by) {
        const auto user = QCoro::waitFor(by.backend->GetUser(who.id));
        ASSERT_TRUE(user.has_value());
        std::optional<bool> left;
        by.backend->LeaveGroup(*user, *StoredGroup(by, group.IdGroup), [&](bool ok) { left = ok; });
        waitFor([&] { return left.has_value(); }, "the leave");
        ASSERT_TRUE(*left);
    };
    if (groupGone) {
        // Everyone else leaves, then Bea's backend takes her out too (as another device of hers
        // would): the last leave removes the group.
        leave(*ana, *ana);
        leave(*carla, *carla);
        leave(*bea, *bea);
        ASSERT_FALSE(StoredGroup(*ana, group.IdGroup).has_value());
    } else {
        leave(*bea, *ana);
    }
    waitFor([&] { return Person::names(*bea->screen.groupList->GridGroups) == std::vector<std::string>{"Oficina"}; },
            "the item gone");
    EXPECT_TRUE(bea->screen.home->PanelGroups->visible());
    EXPECT_FALSE(bea->noticeShown("Ya no formas parte de este grupo"));

    // Joining again lists it once more, once.
    if (!groupGone) {
        bea->backend->JoinToGroup(
            group.IdGroup, [](const std::string&) {}, [](const std::string& error) { ADD_FAILURE() << error; });
        waitFor([&] { return bea->screen.groupList->GridGroups->count() == 2; }, "the group listed again");
        EXPECT_EQ(Person::names(*bea->screen.groupList->GridGroups), (std::vector<std::string>{"Navidad", "Oficina"}));
    }
}

INSTANTIATE_TEST_SUITE_P(FreshGroup, NoLongerAMember, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "GroupGone" : "RemovedByTheAdministrator";
});

} // namespace
} // namespace quorrel::test
