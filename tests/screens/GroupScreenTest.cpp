// The group screen: details, state icon, the group menu's tables, sharing the code onto the
// clipboard, the short code and the invitation, archiving, the known states, and one subscription at a time.
#include "GroupsFixture.h"

#include "platform/clipboard/ClipboardExtension.h"
#include "records/ShortCode.h"
#include "screens/items/GroupUI.h"
#include "server/app/ServerConfig.h"

#include <qcoro/qcorotask.h>

namespace quorrel::test {
namespace {

using GroupType = Group::GroupType;

// Ana is signed in and on the home view before each test body runs, because SetUp goes through the
// whole login. Tests that need only the screen feed it in-memory groups through Local. Tests that
// need lists, chats or codes make real groups on the embedded server.
class GroupScreenTest : public GroupsFixture {
protected:
    void SetUp() override { ana = &SignedIn("Ana"); }

    // Builds a group that exists in memory only, so a test can show any state without a draw or a
    // write to the server. Ana is the first member in every case, and `admin` alone decides
    // whether she is the administrator. The fixed id "grupo" is what the log assertions look for.
    Group Local(const std::string& admin, GroupType state)
    {
        Group group("Navidad", {ana->id, "otro", "otra"}, "24/12/2026", "06/01/2027", "30 €", admin);
        group.IdGroup = "grupo";
        group.State = state;
        return group;
    }
    // Which entries of the group menu show.
    std::vector<std::string> ShownEntries()
    {
        std::vector<std::string> shown;
        // An entry counts as shown by its own flag, even while the menu panel itself is closed:
        // the table tests never open the panel and still find entries here. The sort makes the
        // result independent of the order in which the menu lays out its buttons.
        for (ui::Button* entry : ana->screen.menuGroup->entries())
            if (entry->visible())
                shown.push_back(entry->objectName().toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // Not owned: the fixture's `people` keeps the Person alive until the test ends.
    Person* ana = nullptr;
};

// One row of the menu table: a role and a state, with the entries and the icon they must produce.
// The label becomes part of the test's name, so it has to be unique within the table and made of
// letters, digits or underscores.
struct MenuCase {
    const char* label;
    bool admin;
    GroupType state;
    // Compared as a whole with the sorted result of ShownEntries, so a row written out of order
    // fails even when it names the right buttons. An entry that shows without being listed fails
    // as well.
    std::vector<std::string> shown; // sorted
    const char* icon;
};

// Joins the signed-in fixture with the table. Each row is a test of its own, with a fresh server
// and a fresh Ana, so no menu state carries over from one row to the next.
class MenuTables : public GroupScreenTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTables, EntriesFollowTheStateAndTheAdministrator)
{
    const MenuCase& menu = GetParam();
    // Signing in writes log lines too. Clearing here means the administrator line checked below
    // comes from this click.
    logs.clear();
    // The role follows from comparing ids: the group's administrator is either Ana's own id or
    // "otro", which belongs to no account. In the second case the log line names both sides of the
    // comparison, "otro" first and then Ana's id.
    ana->manager->ClickGroup(Local(menu.admin ? ana->id : "otro", menu.state));
    EXPECT_EQ(ShownEntries(), menu.shown);
    EXPECT_EQ(ana->screen.groupScreen->ImageGroupState->picture().fileName(), QString(menu.icon));
    if (menu.admin)
        EXPECT_TRUE(logs.has("SOY ADMIN:" + ana->id));
    else
        EXPECT_TRUE(logs.has("NO SOY ADMIN:otro != " + ana->id));
}

// Four states for each of two roles. Within a state, the member's entries are a subset of the
// administrator's. For example, a closed group shows both of them BtExclusions, BtRaffleResult and
// BtShowPlayers, and the administrator also gets BtPublishRaffle. For the administrator, archiving
// a published group takes away BtStoreGroup alone; for a member, the two states show the same
// entries.
INSTANTIATE_TEST_SUITE_P(
    GroupScreen, MenuTables,
    testing::Values(
        MenuCase{"AdminOpen",
                 true,
                 GroupType::abierto,
                 {"BtEditGroup", "BtExclusions", "BtLeaveGroup", "BtRaffle", "BtShareLink", "BtShowPlayers"},
                 "state-open.svg"},
        MenuCase{"AdminClosed",
                 true,
                 GroupType::cerrado,
                 {"BtExclusions", "BtPublishRaffle", "BtRaffleResult", "BtShowPlayers"},
                 "state-closed.svg"},
        MenuCase{"AdminPublished",
                 true,
                 GroupType::publicado,
                 {"BtExclusions", "BtRaffleResult", "BtRepeatExchange", "BtShowPlayers", "BtShowRaffleResult",
                  "BtStoreGroup"},
                 "state-published.svg"},
        MenuCase{"AdminArchived",
                 true,
                 GroupType::archivado,
                 {"BtExclusions", "BtRaffleResult", "BtRepeatExchange", "BtShowPlayers", "BtShowRaffleResult"},
                 "state-archived.svg"},
        MenuCase{"MemberOpen",
                 false,
                 GroupType::abierto,
                 {"BtExclusions", "BtLeaveGroup", "BtShareLink", "BtShowPlayers"},
                 "state-open.svg"},
        MenuCase{"MemberClosed",
                 false,
                 GroupType::cerrado,
                 {"BtExclusions", "BtRaffleResult", "BtShowPlayers"},
                 "state-closed.svg"},
        MenuCase{"MemberPublished",
                 false,
                 GroupType::publicado,
                 {"BtExclusions", "BtRaffleResult", "BtShowPlayers", "BtShowRaffleResult"},
                 "state-published.svg"},
        MenuCase{"MemberArchived",
                 false,
                 GroupType::archivado,
                 {"BtExclusions", "BtRaffleResult", "BtShowPlayers", "BtShowRaffleResult"},
                 "state-archived.svg"}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.label; });

TEST_F(GroupScreenTest, OpeningShowsTheDetailsAsStoredAndTheMenuToggles)
{
    Group group = Local(ana->id, GroupType::abierto);
    // The real draw date is a field apart from the planned one and carries a time. Setting the two
    // to different days shows that each label reads its own field and that the text appears
    // without being reformatted.
    group.RealDrawDate = "20/12/2026 21:30:00";
    logs.clear();
    ana->manager->ClickGroup(group);
    auto& view = *ana->screen.groupScreen;
    EXPECT_TRUE(logs.has("Manager - ClickGroup:grupo,abierto"));
    EXPECT_TRUE(logs.has("ConfigureGroupIcon:abierto"));
    // No wait is needed after ClickGroup: the home panel has to give way to the group's panel
    // within the call. The back button below must undo this just as directly.
    EXPECT_FALSE(ana->screen.home->PanelGroups->visible());
    EXPECT_TRUE(view.PanelChats->visible());
    EXPECT_EQ(view.TextGroupName->text(), QString("Navidad"));
    EXPECT_EQ(view.TextGroupDrawDate->text(), QString("24/12/2026"));
    EXPECT_EQ(view.TextGroupGiftDate->text(), QString("06/01/2027"));
    EXPECT_EQ(view.TextGroupRealDrawDate->text(), QString("20/12/2026 21:30:00"));
    EXPECT_EQ(view.TextGroupPresupuesto->text(), QString("30 €"));

    // Opening a group leaves its menu closed. One button then both opens and closes it, so the
    // second click has to hide the panel again.
    EXPECT_FALSE(ana->screen.menuGroup->PanelMenuGroup->visible());
    view.BtMenuGroup->click();
    EXPECT_TRUE(ana->screen.menuGroup->PanelMenuGroup->visible());
    view.BtMenuGroup->click();
    EXPECT_FALSE(ana->screen.menuGroup->PanelMenuGroup->visible());

    view.BtBackGroup->click();
    EXPECT_TRUE(ana->screen.home->PanelGroups->visible());
    EXPECT_FALSE(view.PanelChats->visible());
}

// The closed state can arrive after the group has already moved on. The rule is that `cerrado`
// applies to an open group but must not take a published or archived one backwards.
TEST_F(GroupScreenTest, ALateClosedStateNeverOverwritesPublishedOrArchived)
{
    for (GroupType later : {GroupType::publicado, GroupType::archivado}) {
        ana->manager->ClickGroup(Local(ana->id, later));
        // Cleared after the click and inside the loop, so the message found below belongs to this
        // state and not to the previous pass.
        logs.clear();
        ana->manager->ChangeCurrentGroupState(GroupType::cerrado);
        EXPECT_TRUE(logs.has("Nos llega estado cerrado pero está publicado o archivado -> No hacemos nada"));
        EXPECT_EQ(ana->manager->GetCurrentGroup()->State, later);
    }
    // The counterpart: from `abierto` the same call must go through and refresh the icon and the
    // menu. Without this part, a method that ignored every change would pass the test.
    ana->manager->ClickGroup(Local(ana->id, GroupType::abierto));
    ana->manager->ChangeCurrentGroupState(GroupType::cerrado);
    EXPECT_EQ(ana->manager->GetCurrentGroup()->State, GroupType::cerrado);
    EXPECT_EQ(ana->screen.groupScreen->ImageGroupState->picture().fileName(), QString("state-closed.svg"));
    EXPECT_TRUE(ana->screen.menuGroup->BtPublishRaffle->visible());
}

TEST_F(GroupScreenTest, SharingPutsExactlyTheCodeOnTheClipboard)
{
    const Group group = MakeGroup(*ana, "Navidad");
    OpenGroup(*ana, "Navidad");
    // Other text goes in first, so the comparison below can succeed only if the click really wrote
    // the code.
    Utils::ClipboardExtension::CopyToClipboard("something else");
    // The menu is opened so that its closing can be observed. BtShareLink must hide the panel
    // after copying, and that check would hold trivially if the panel had never been shown.
    ana->screen.groupScreen->BtMenuGroup->click();
    logs.clear();
    ana->screen.menuGroup->BtShareLink->click();
    EXPECT_EQ(Utils::ClipboardExtension::Text(), QString::fromStdString(group.IdGroup));
    EXPECT_TRUE(ana->noticeShown("Código del grupo copiado en el portapapeles"));
    EXPECT_TRUE(logs.has("SHARE LINK FOR GROUP: " + group.IdGroup));
    EXPECT_FALSE(ana->screen.menuGroup->PanelMenuGroup->visible());

    // The group screen shows the code itself, with its own button.
    const auto& view = *ana->screen.groupScreen;
    EXPECT_EQ(view.TextGroupCode->text(), QString::fromStdString(group.IdGroup));
    EXPECT_TRUE(view.TextGroupCode->visible());
    EXPECT_EQ(view.BtCopyGroupCode->label()->text(), QString("Copiar código"));
    // The clipboard already holds the code from the menu entry, so it is overwritten again before
    // the second button is tried.
    Utils::ClipboardExtension::CopyToClipboard("something else");
    view.BtCopyGroupCode->click();
    EXPECT_EQ(Utils::ClipboardExtension::Text(), QString::fromStdString(group.IdGroup));

    // After the draw it invites nobody: no code, no button.
    ana->manager->ChangeCurrentGroupState(GroupType::cerrado);
    EXPECT_FALSE(view.TextGroupCode->visible());
    EXPECT_FALSE(view.BtCopyGroupCode->visible());
}

TEST_F(GroupScreenTest, TheCardShowsTheShortCodeAndSharesAReadyInvitation)
{
    Person& bea = SignedIn("Bea");
    const Group group = MakeGroup(*ana, "Navidad", {&bea});
    // QCoro::waitFor runs the event loop until the task finishes and hands back its result, unlike
    // the fixture's waitFor, which polls a condition. The code is read through the backend so that
    // the screen is compared with what is stored.
    const std::string code = QCoro::waitFor(ana->backend->ShortCodeOf(group.IdGroup, false)).code;
    ASSERT_TRUE(records::IsShortCode(code)) << code;
    // Two forms of one code are in play. The stored form is checked by IsShortCode and used as a
    // key under "codes/", while ShownShortCode gives the form people read on the card and in the
    // invitation.
    const QString shown = QString::fromStdString(records::ShownShortCode(code));
    // The complete expected text, compared character by character: the group's name, the short
    // code as shown, and the long id as the alternative.
    const QString invitation = QString::fromStdString("¡Únete a «Navidad», mi grupo de amigo invisible en Quorrel!\n\n"
                                                      "Abre Quorrel, toca «Unirse a un grupo» y escribe este código: ")
        + shown + QString::fromStdString("\nTambién vale el código largo: " + group.IdGroup);

    // A member sees the code the group was made with, and shares it.
    OpenGroup(bea, "Navidad");
    const auto& view = *bea.screen.groupScreen;
    // The short code arrives after the screen has opened, so the label must become visible before
    // its text is read.
    waitFor([&] { return view.TextGroupShortCode->visible(); }, "the short code");
    EXPECT_EQ(view.TextGroupShortCode->text(), shown);
    EXPECT_TRUE(view.TextLabelGroupLongCode->visible());
    EXPECT_EQ(view.TextGroupCode->text(), QString::fromStdString(group.IdGroup));
    EXPECT_EQ(view.BtShareGroupCode->label()->text(), QString("Compartir"));
    Utils::ClipboardExtension::CopyToClipboard("something else");
    view.BtShareGroupCode->click();
    // Polled rather than checked at once, since the text may reach the clipboard after the click
    // returns. The text placed there beforehand cannot match, so the wait ends only with the real
    // invitation.
    waitFor([&] { return Utils::ClipboardExtension::Text() == invitation; }, "the invitation on the clipboard");
    EXPECT_TRUE(bea.noticeShown("Invitación copiada en el portapapeles: pégala donde quieras enviarla"));

    // A group from before short codes gets one when its administrator opens it.
    WriteAsOperator("codes/" + code, nullptr);
    // The link is stored in both directions, one record keyed by the code and one by the group's
    // id. Both are set to null, so neither side still leads to the old code.
    WriteAsOperator("groupCodes/" + group.IdGroup, nullptr);
    OpenGroup(*ana, "Navidad");
    const auto& admins = *ana->screen.groupScreen;
    waitFor([&] { return admins.TextGroupShortCode->visible(); }, "a new short code");
    // The new code is made while the screen opens, so the test cannot know it beforehand and reads
    // it back to form the expected label.
    const std::string made = QCoro::waitFor(ana->backend->ShortCodeOf(group.IdGroup, false)).code;
    EXPECT_EQ(admins.TextGroupShortCode->text(), QString::fromStdString(records::ShownShortCode(made)));

    // After the draw nobody is invited any more.
    ana->manager->ChangeCurrentGroupState(GroupType::cerrado);
    // The element type is spelled out because the list mixes a button with text elements, and a
    // braced list of different pointer types cannot be deduced.
    for (const ui::Element* element : std::initializer_list<const ui::Element*>{
             admins.TextGroupShortCode, admins.TextLabelGroupLongCode, admins.BtShareGroupCode})
        EXPECT_FALSE(element->visible());
}

TEST_F(GroupScreenTest, ArchivingAPublishedGroupMovesItToTheArchivedList)
{
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = MakeGroup(*ana, "Navidad", {&bea, &carla});
    // A second group that is not archived. It shows that the active list keeps its other rows when
    // "Navidad" leaves.
    MakeGroup(*ana, "Oficina");
    Draw(*ana, group.IdGroup);
    OpenGroup(*ana, "Navidad");
    // The draw ran through the backend and not through this screen, so the screen has to learn of
    // the closed state before the publish entry appears.
    waitFor([&] { return ana->screen.menuGroup->BtPublishRaffle->visible(); }, "the closed state from the chats");

    ana->screen.menuGroup->BtPublishRaffle->click();
    EXPECT_EQ(ana->screen.confirmation->TextAction->text(), QString("Publicar resultado del sorteo: Navidad"));
    ana->screen.confirmation->BtConfirm->click();
    // There is no wait after the confirmation: the notice and the entries of the published state
    // must be in place by the time the click returns.
    EXPECT_TRUE(ana->noticeShown("Sorteo publicado"));
    EXPECT_TRUE(ana->screen.menuGroup->BtStoreGroup->visible());
    EXPECT_TRUE(ana->screen.menuGroup->BtShowRaffleResult->visible());

    // Archiving is tried twice. The first attempt is cancelled and must leave the state at
    // `publicado`; the second is confirmed, which also proves that cancelling did not block a
    // later try.
    ana->screen.menuGroup->BtStoreGroup->click();
    EXPECT_EQ(ana->screen.confirmation->TextAction->text(), QString("Archivar el grupo: Navidad"));
    ana->screen.confirmation->BtCancel->click();
    EXPECT_EQ(ana->manager->GetCurrentGroup()->State, GroupType::publicado) << "declined: nothing changes";

    ana->screen.menuGroup->BtStoreGroup->click();
    ana->screen.confirmation->BtConfirm->click();
    EXPECT_TRUE(ana->noticeShown("Grupo Navidad archivado"));
    EXPECT_TRUE(ana->screen.home->PanelGroups->visible());
    auto& lists = *ana->screen.groupList;
    // Both counts are tested in one condition, so the wait cannot end halfway, with "Navidad" in
    // both lists or in neither.
    waitFor([&] { return lists.GridStoredGroups->count() == 1 && lists.GridGroups->count() == 1; },
            "the lists rebuilt");
    EXPECT_EQ(Person::names(*lists.GridStoredGroups), std::vector<std::string>{"Navidad"});
    EXPECT_EQ(Person::names(*lists.GridGroups), std::vector<std::string>{"Oficina"});
    EXPECT_EQ(StoredGroup(*ana, group.IdGroup)->State, GroupType::archivado);
}

// The server refuses listens beyond a few per connection: enough for the group list's own (the
// user's list of groups, then a record and a group chat per group), one group screen and one
// spare (a transaction listens while it runs), so piled-up subscriptions show as refused listens.
constexpr int kGroups = 3;
// With three groups the limit is 1 + 2 * 3 + 1 + 1 = 9. An app that kept one extra listener per
// opening would pass it within the first few of the twenty openings below.
server::app::ServerConfig FewListeners()
{
    server::app::ServerConfig config;
    config.engineLimits.maxListensPerConnection = 1 + 2 * kGroups + 1 + 1;
    return config;
}

// The limit has to reach the server when it is constructed, so it goes through the fixture's
// constructor and not through SetUp.
class OneSubscriptionTest : public GroupsFixture {
protected:
    OneSubscriptionTest() : GroupsFixture(FewListeners()) {}
};

TEST_F(OneSubscriptionTest, OpeningsListsAndLeavesHoldOneBoundedSetOfListeners)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    // Two of Bea's groups with Ana, one of Ana's own.
    const Group beas = MakeGroup(bea, "Grupo 0", {&ana});
    const Group renamedLater = MakeGroup(bea, "Grupo 1", {&ana});
    MakeGroup(ana, "Grupo 2");
    auto& list = *ana.screen.groupList->GridGroups;
    waitFor([&] { return list.count() == kGroups; }, "the groups");
    logs.clear();
    // The openings cycle through the three groups, since `opening % kGroups` gives 0, 1, 2, 0 and
    // so on. ShowGroups is called as well at 4, 9, 14 and 19, which brings the list's own
    // listeners into the test.
    for (int opening = 0; opening < 20; ++opening) {
        OpenGroup(ana, "Grupo " + std::to_string(opening % kGroups));
        // Leaving before the chat has arrived could skip the very subscription under test, so each
        // pass waits for it before going back.
        waitFor([&] { return ana.screen.groupScreen->GlobalSlot->count() == 1; }, "the group chat of the open group");
        ana.screen.groupScreen->BtBackGroup->click();
        if (opening % 5 == 4)
            ana.manager->ShowGroups();
        waitFor([&] { return list.count() == kGroups; }, "the list filled");
    }

    // A group that leaves the list gives its listeners back: a new one takes their places.
    std::optional<bool> left;
    // The optional tells an unanswered request from a refused one: the wait ends on any answer,
    // and the assertion then requires success.
    ana.backend->LeaveGroup(ana.backend->userApp, *StoredGroup(ana, beas.IdGroup), [&](bool ok) { left = ok; });
    waitFor([&] { return left.has_value() && list.count() == kGroups - 1; }, "Ana's leave");
    ASSERT_TRUE(*left);
    // The count returns to three groups, which fits the limit only if the group she left has
    // released its two listeners. Had it kept them, four groups and an open screen would need 1 +
    // 2 * 4 + 1 = 10 of the 9 allowed.
    MakeGroup(ana, "Nuevo");
    waitFor([&] { return list.count() == kGroups; }, "the new group listed");
    OpenGroup(ana, "Nuevo");
    waitFor([&] { return ana.screen.groupScreen->GlobalSlot->count() == 1; }, "the new group's chat");
    ana.screen.groupScreen->BtBackGroup->click();

    // Every group is still followed: Bea's rename reaches Ana's list.
    Group renamed = renamedLater;
    renamed.GroupName = "Zeta";
    // The callback is empty because the result is awaited where it matters, in Ana's list. Bea
    // sends the rename because she administers this group.
    bea.backend->UpdateGroup(renamed, [] {});
    waitFor([&] { return Person::groupItem(list, "Zeta") != nullptr; }, "the rename followed");
    // A refused listen reaches the screens as a subscription failure, written as an error line.
    for (const auto& line : logs.lines())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

} // namespace
} // namespace quorrel::test
