// The group lists: name order (culture-aware, equal names in arrival order), the archived list,
// repeated reports, the home view's second step, and items set again.
#include "GroupsFixture.h"

#include "screens/items/GroupUI.h"

#include <QLocale>

#include <algorithm>

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Builds a report without the server: id, name and state vary, and u1 to u3 are not signed-in
// users. Handed to InstantiateGroup, it lets a test choose the order of arrival.
Group Reported(const std::string& id, const std::string& name, GroupType state = GroupType::abierto)
{
    Group group(name, {"u1", "u2", "u3"}, "24/12/2026", "06/01/2027", "20 €", "u1");
    group.IdGroup = id;
    group.State = state;
    return group;
}

ui::Button* ButtonOf(GroupUI* item) { return item->findChild<ui::Button*>(QStringLiteral("_button")); }

class GroupListTest : public GroupsFixture {
protected:
    void SetUp() override
    {
        // Spanish collation: accents sort beside their letter, "ñ" after "n".
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // A QLocale made without arguments takes the default of that moment, so the default is set
        // before Ana signs in.
        ana = &SignedIn("Ana");
    }
    // The default locale belongs to the whole process, so without this later tests would run under
    // Spanish rules.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    ui::ItemList& Active() { return *ana->screen.groupList->GridGroups; }
    ui::ItemList& Stored() { return *ana->screen.groupList->GridStoredGroups; }

    Person* ana = nullptr;
};

struct OrderCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold nothing but
    // letters, digits or underscores.
    const char* label;
    std::vector<std::string> arrivals;
    std::vector<std::string> expected;
};

class NameOrder : public GroupListTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(NameOrder, EachArrivalTakesItsPlace)
{
    const OrderCase& order = GetParam();
    // Numbers the arrivals g1, g2 and so on, so that they stand as separate groups.
    int id = 0;
    for (const std::string& name : order.arrivals)
        ana->manager->InstantiateGroup(Reported("g" + std::to_string(++id), name));
    // Read with no wait: the item has to be in its place when InstantiateGroup returns.
    EXPECT_EQ(Person::names(Active()), order.expected);
}

// "ñ" sorts between "n" and "o", so "Núñez" comes before "Nuria".
const std::vector<std::string> kSpanish{"ana", "Ángel", "árbol", "Núñez", "Nuria", "Ñandú", "zorro"};

// Each case places one item at a time. In "Mixed", b comes first, c goes after it and a goes
// before both. By character codes "CaseIsNotOrdinal" would give Alfa, Gamma, alfa2, beta, as
// capitals come first there; the expected order puts alfa2 straight after Alfa.
INSTANTIATE_TEST_SUITE_P(
    GroupList, NameOrder,
    testing::Values(
        OrderCase{"InOrder", {"a", "b", "c"}, {"a", "b", "c"}}, OrderCase{"Reversed", {"c", "b", "a"}, {"a", "b", "c"}},
        OrderCase{"Mixed", {"b", "c", "a"}, {"a", "b", "c"}},
        OrderCase{"NewFirst", {"b", "c", "d", "a"}, {"a", "b", "c", "d"}},
        OrderCase{"SpanishShuffled", {"Ñandú", "zorro", "Núñez", "ana", "árbol", "Nuria", "Ángel"}, kSpanish},
        OrderCase{"SpanishReversed", {"zorro", "Ñandú", "Núñez", "Nuria", "árbol", "Ángel", "ana"}, kSpanish},
        OrderCase{"CaseIsNotOrdinal", {"beta", "Alfa", "alfa2", "Gamma"}, {"Alfa", "alfa2", "beta", "Gamma"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.label; });

// A new item goes after the ones with an equal name, not before them. Here "second" lands behind
// "first", and "third" goes between "second" and "last", which is already at the end. The ids are
// compared because the three names look the same.
TEST_F(GroupListTest, EqualNamesKeepTheirOrderOfArrival)
{
    ana->manager->InstantiateGroup(Reported("first", "Navidad"));
    ana->manager->InstantiateGroup(Reported("other", "Amigos"));
    ana->manager->InstantiateGroup(Reported("second", "Navidad"));
    ana->manager->InstantiateGroup(Reported("last", "Zapatos"));
    ana->manager->InstantiateGroup(Reported("third", "Navidad"));
    std::vector<std::string> ids;
    for (int row = 0; row < Active().count(); ++row)
        ids.push_back(Active().itemAt<GroupUI>(row)->GetIdGroup());
    EXPECT_EQ(ids, (std::vector<std::string>{"other", "first", "second", "third", "last"}));
}

TEST_F(GroupListTest, AnArchivedReportGoesToTheArchivedListAndOpensItsPairs)
{
    Group archived = Reported("old", "Navidad 2025", GroupType::archivado);
    archived.Pairings = {{"u1", "u2"}, {"u2", "u3"}, {"u3", "u1"}};
    ana->manager->InstantiateGroup(archived);
    ana->manager->InstantiateGroup(Reported("new", "Navidad 2026"));
    EXPECT_EQ(Person::names(Active()), std::vector<std::string>{"Navidad 2026"});
    EXPECT_EQ(Person::names(Stored()), std::vector<std::string>{"Navidad 2025"});

    ana->screen.home->BtMenu->click();
    ana->screen.groupList->BtStoredGroups->click();
    EXPECT_TRUE(ana->screen.groupList->PanelStoredGroups->visible());
    EXPECT_FALSE(ana->screen.home->PanelMenu->visible());

    // Cleared so that the log checks see this click alone. An open group's item logs "ClickGroup
    // UI:", so its absence shows that the archived way was taken.
    logs.clear();
    ButtonOf(Stored().itemAt<GroupUI>(0))->click();
    EXPECT_TRUE(ana->screen.raffleResult->_panelRaffleResult->visible());
    EXPECT_FALSE(ana->screen.groupScreen->PanelChats->visible()) << "not the group screen";
    EXPECT_TRUE(logs.has("Click Group:old"));
    EXPECT_FALSE(logs.contains("ClickGroup UI:"));
    // Unknown users: the names come back empty, one pair item each, in the order of the pairs.
    waitFor([&] { return ana->screen.raffleResult->_gridPairings->count() == 3; }, "three pair items");

    ana->screen.groupList->BtBackStoredGroups->click();
    EXPECT_FALSE(ana->screen.groupList->PanelStoredGroups->visible());
}

TEST_F(GroupListTest, GroupsOfTheSubscriptionAreListedOnceAlsoAfterShowGroupsAgain)
{
    Person& bea = SignedIn("Bea");
    MakeGroup(*ana, "Oficina");
    MakeGroup(bea, "Familia", {ana});
    MakeGroup(*ana, "Amigos", {&bea});
    waitFor([&] { return Active().count() == 3; }, "three groups listed");
    EXPECT_EQ(Person::names(Active()), (std::vector<std::string>{"Amigos", "Familia", "Oficina"}));

    // With no wait in between, the calls follow each other before their reports are in; a row kept
    // from an earlier one would show as a repeated name.
    for (int again = 0; again < 3; ++again)
        ana->manager->ShowGroups();
    // The rows of before can already satisfy this, so the loop below lets events run on: 50 rounds
    // of at most 10 ms, about half a second.
    waitFor([&] { return Active().count() == 3; }, "the list filled again");
    // Reports of earlier subscriptions would add nothing, but none should arrive at all: give
    // them time, then look.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Person::names(Active()), (std::vector<std::string>{"Amigos", "Familia", "Oficina"}));

    // A group added later arrives by itself, in its place.
    MakeGroup(bea, "Casa", {ana});
    waitFor([&] { return Active().count() == 4; }, "the fourth group");
    EXPECT_EQ(Person::names(Active()), (std::vector<std::string>{"Amigos", "Casa", "Familia", "Oficina"}));
}

TEST_F(GroupListTest, AGroupStoredInAnotherFormIsListedAsUnreadableWithOneNotice)
{
    const Group named = MakeGroup(*ana, "Oficina");
    const Group stated = MakeGroup(*ana, "Familia");
    MakeGroup(*ana, "Amigos");
    waitFor([&] { return Active().count() == 3; }, "three groups listed");
    // What a member can still store: a name that is a number, a state that is a text.
    WriteAsOperator("groups/" + named.IdGroup + "/GroupName", 7);
    WriteAsOperator("groups/" + stated.IdGroup + "/State", "abierto");
    std::vector<QString> published;
    ana->messageController->Published = [&published](const QString& text, auto) { published.push_back(text); };
    const auto rowTexts = [&] {
        std::vector<QString> texts;
        for (int row = 0; row < Active().count(); ++row)
            texts.push_back(Active().itemAt<GroupUI>(row)->findChild<ui::Text*>("_textName")->text());
        // Sorted because the place of the unreadable rows is not under test here.
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const std::vector<QString> expected{"Amigos", "No se puede leer este grupo", "No se puede leer este grupo"};

    for (int shown = 0; shown < 2; ++shown) {
        ana->manager->ShowGroups();
        waitFor([&] { return rowTexts() == expected; }, "the readable group and two unreadable rows");
    }
    // There are two damaged groups and two showings: one notice per showing makes 2, where one per
    // group would make 4.
    EXPECT_EQ(std::count(published.begin(), published.end(),
                         QString("Uno de tus grupos tiene datos dañados y no se puede abrir")),
              2);
    // The row opens nothing.
    logs.clear();
    // Both damaged rows carry the same text, so the row is found by its id.
    for (int row = 0; row < Active().count(); ++row)
        if (Active().itemAt<GroupUI>(row)->GetIdGroup() == named.IdGroup)
            ButtonOf(Active().itemAt<GroupUI>(row))->click();
    EXPECT_FALSE(logs.contains("Manager - ClickGroup:"));
    EXPECT_FALSE(ana->screen.groupScreen->PanelChats->visible());
}

TEST_F(GroupListTest, TheHomeViewMovesEveryArchivedGroupInOnePass)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        ana->manager->InstantiateGroup(Reported(name, name));
    // Archived on arrival, so it is in the archived list before the others move and they must be
    // sorted in ahead of it.
    ana->manager->InstantiateGroup(Reported("z", "z", GroupType::archivado));
    // Neighbours b, c, d and the last one, e, learnt as archived elsewhere during the run.
    for (const char* id : {"b", "c", "d", "e"})
        ana->manager->ChangeGroupState(Reported(id, id), GroupType::archivado);
    // The group passed in still says "abierto"; the new state is the second argument. A closed
    // group stays in the active list.
    ana->manager->ChangeGroupState(Reported("a", "a"), GroupType::cerrado);
    // Neighbours are the hard case for the move. Once b leaves row 1, c slides up into it, and a
    // loop that stepped on to row 2 would miss c.
    ana->manager->ActiveUI();
    EXPECT_EQ(Person::names(Active()), std::vector<std::string>{"a"});
    EXPECT_EQ(Person::names(Stored()), (std::vector<std::string>{"b", "c", "d", "e", "z"}));
    EXPECT_EQ(Active().itemAt<GroupUI>(0)->group().State, GroupType::cerrado);
    EXPECT_EQ(Active().itemAt<GroupUI>(0)->findChild<ui::Image*>("_imageState")->picture().fileName(),
              QString("state-closed.svg"));
    // Row 0 is now b, which arrived as an open group; its button must follow the new state.
    ButtonOf(Stored().itemAt<GroupUI>(0))->click();
    EXPECT_TRUE(ana->screen.raffleResult->_panelRaffleResult->visible()) << "moved items open their pairs";
}

TEST_F(GroupListTest, AnItemSetAgainShowsTheNewTextsAndOpensOncePerTouch)
{
    ana->manager->InstantiateGroup(Reported("g", "Navidad"));
    auto* item = Active().itemAt<GroupUI>(0);
    Group edited = Reported("g", "Navidad en casa");
    edited.DrawDate = "20/12/2026";
    // Set twice on purpose: if each setting added one more click handler, a single touch would
    // open the group several times.
    item->SetGroupUI(edited);
    item->SetGroupUI(edited);
    EXPECT_EQ(item->findChild<ui::Text*>("_textName")->text(), QString("Navidad en casa"));
    EXPECT_EQ(item->findChild<ui::Text*>("_textDrawDate")->text(), QString("20/12/2026"));
    logs.clear();
    ButtonOf(item)->click();
    const auto lines = logs.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const log::Capture::Line& line) { return line.text == "Manager - ClickGroup:g,abierto"; }),
        1);
    EXPECT_TRUE(logs.has("ClickGroup UI:abierto"));
}

} // namespace
} // namespace quorrel::test
