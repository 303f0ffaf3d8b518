// Users and groups: group creation with its group chat, the group listener and the lookups.
#include "BackendFixture.h"

#include <algorithm>
#include <set>

namespace quorrel::test {
namespace {

// Creates, edits and looks up groups through one or more signed-in people's backends, then
// compares the results with the records in the store. CreateGroup is the usual start: it yields
// the group as created, and tests change a copy of it to build the record they expect, so a field
// altered by mistake shows up too. ListenForGroups collects the ids a listener reports in a shared
// vector, which tests poll with WaitFor because reports arrive later. Where an operation must do
// nothing, the store, the log or a flag serves as evidence.
class GroupsTest : public BackendTest {
protected:
    // Group ids reported by a group listener on `person`.
    std::shared_ptr<std::vector<std::string>> ListenForGroups(Person& person)
    {
        // Owned jointly by the listener and the test, since the listener goes on reporting after
        // this method has returned.
        auto reported = std::make_shared<std::vector<std::string>>();
        person.backend->ListenForGroups(
            {.listed = [reported](const Group& group) { reported->push_back(group.IdGroup); },
             .failed =
                 [](const FirebaseController::BackendError& error) {
                     // Marks the test as failed without ending it, as this runs inside a callback
                     // and not in the test body.
                     ADD_FAILURE() << "group listener failed: " << error.message;
                 }});
        return reported;
    }
};

TEST_F(GroupsTest, CreateGroupWritesTheGroupItsChatAndEveryMembersRecord)
{
    Person& carla = SignedIn("Carla");
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    // Carla comes first on purpose: the members keep the order given, not an alphabetical one, and
    // the first becomes administrator.
    const Group group = CreateGroup({&carla, &ana, &bea});

    EXPECT_EQ(group.Members, (std::vector<std::string>{carla.id(), ana.id(), bea.id()}));
    EXPECT_EQ(group.AdminUser, carla.id());
    EXPECT_EQ(group.State, Group::GroupType::abierto);
    ASSERT_EQ(group.Chats.size(), 1u);
    const auto chat = StoredChat(group.Chats.front());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->Type, "All");
    EXPECT_EQ(chat->IdGroup, group.IdGroup);
    // In the group chat every member's flag is true, unlike a personal chat, where the lookup by
    // visible member relies on one being false.
    EXPECT_EQ(chat->Members, (std::vector<Beans::MemberChat>{{carla.id(), true}, {ana.id(), true}, {bea.id(), true}}));
    for (const Person* member : {&carla, &ana, &bea})
        EXPECT_EQ(StoredUser(member->id())->Groups, std::vector<std::string>{group.IdGroup}) << member->name;
    // The creator's backend updates its own copy of the user as well as the stored record.
    EXPECT_EQ(carla.backend->userApp.Groups, std::vector<std::string>{group.IdGroup});

    const auto reported = ListenForGroups(carla);
    ASSERT_TRUE(WaitFor([&] { return reported->size() == 1; }));
    EXPECT_EQ(reported->front(), group.IdGroup);
}

TEST_F(GroupsTest, ListenForGroupsReportsExistingGroupsThenEachAddedOne)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group alone = CreateGroup({&ana}, "Solo");
    const Group second = CreateGroup({&ana}, "Dos");
    const auto soloChat = StoredChat(alone.Chats.front());
    ASSERT_TRUE(soloChat);
    EXPECT_EQ(soloChat->Members, (std::vector<Beans::MemberChat>{{ana.id(), true}}));

    const auto reported = ListenForGroups(ana);
    ASSERT_TRUE(WaitFor([&] { return reported->size() == 2; }));
    // Compared as sets because the order in which existing groups are reported is not part of what
    // is tested; the ones added later are checked by position.
    EXPECT_EQ(std::set<std::string>(reported->begin(), reported->end()),
              (std::set<std::string>{alone.IdGroup, second.IdGroup}));

    // Added by another user's device: the listener reports it too.
    const Group fromBea = CreateGroup({&bea, &ana}, "De Bea");
    ASSERT_TRUE(WaitFor([&] { return reported->size() == 3; }));
    EXPECT_EQ(reported->back(), fromBea.IdGroup);
    const Group fourth = CreateGroup({&ana}, "Cuatro");
    ASSERT_TRUE(WaitFor([&] { return reported->size() == 4; }));
    EXPECT_EQ(reported->back(), fourth.IdGroup);
}

TEST_F(GroupsTest, GroupStateAndUserRecordsChangeOnlyWhatTheyName)
{
    Person& ana = SignedIn("Ana");
    const Group group = CreateGroup({&ana});
    ana.backend->UpdateGroupState(group.IdGroup, Group::GroupType::publicado);
    ASSERT_TRUE(WaitFor([&] { return Stored("groups/" + group.IdGroup + "/State") == nlohmann::json(2); }));
    // The original group with only its state changed: comparing whole records shows that the
    // update left the other fields alone. The state is stored as a number, 2 for publicado.
    Group expected = group;
    expected.State = Group::GroupType::publicado;
    EXPECT_EQ(StoredGroup(group.IdGroup), expected);

    // A user without a stored record gets none.
    Await(ana.backend->AddGroupToUser("nobodyHere", group.IdGroup));
    EXPECT_FALSE(Stored("users/nobodyHere"));
    // A user who already has the group keeps the record as it was.
    Await(ana.backend->AddGroupToUser(ana.id(), group.IdGroup));
    // The id is listed once, so adding a group the user already has does not append it again.
    EXPECT_EQ(StoredUser(ana.id())->Groups, std::vector<std::string>{group.IdGroup});
}

TEST_F(GroupsTest, LookupsByIdPhoneNumberAndVisibleMember)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Write("users/" + ana.id() + "/PhoneNumber", "600111222");
    // Shares Ana's phone number under a key chosen to sort after hers, which the check on
    // GetIdUser below depends on.
    Write("users/zzzLast", {{"Id", "zzzLast"}, {"DisplayName", "Otra"}, {"PhoneNumber", "600111222"}});
    FirebaseController& backend = *ana.backend;

    EXPECT_EQ(Await(backend.GetDisplayName(bea.id())), "Bea");
    EXPECT_EQ(Await(backend.GetDisplayName(std::string("nobodyHere"))), "");
    EXPECT_EQ(Await(backend.GetIdUser("600111222")), "zzzLast") << "the last key of the result wins";
    EXPECT_EQ(Await(backend.GetIdUser("699999999")), "");

    // This chat is never stored: the lookup works from the member list in the object, passes over
    // Ana, whose flag is false, and fetches Bea's name.
    const Chat personal("c1", "g1", {{ana.id(), false}, {bea.id(), true}}, "Personal");
    EXPECT_EQ(Await(backend.GetDisplayNameVisiblePlayer(personal)), "Bea");
    // Starts after the two-person lookup, so the check for a missing query covers the larger chat
    // alone.
    log::Capture capture;
    const Chat large("c2", "g1", {{ana.id(), true}, {bea.id(), true}, {"zzzLast", true}});
    EXPECT_EQ(Await(backend.GetDisplayNameVisiblePlayer(large)), "");
    EXPECT_TRUE(capture.has(log::Level::Error, "Chat con más de 2 personas"));
    EXPECT_FALSE(capture.contains("USERJSON OBTENIDO")) << "no query for a larger chat";
}

// The editor's copy was read before a join and the draw; saving the edit changes what the editor
// edits and keeps the member and the draw.
TEST_F(GroupsTest, AnEditKeepsAJoinAndADrawMadeSinceItsCopyWasRead)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    Group edited = CreateGroup({&ana, &bea, &carla});
    ASSERT_EQ(Join(dani, edited.IdGroup), "OK:Bienvenido al grupo 'Amigos'");
    ASSERT_EQ(RunRaffle(ana, edited.IdGroup), "OK");
    // Taken after the join and the draw, so it holds Dani, the pairings and the new state, none of
    // which are in the edited copy.
    const Group meanwhile = *StoredGroup(edited.IdGroup);

    edited.GroupName = "Amigos del barrio";
    edited.DrawDate = "20/12/2026";
    edited.GiftDate = "06/01/2027";
    edited.Presupuesto = "30 €";
    bool updated = false;
    ana.backend->UpdateGroup(edited, [&updated] { updated = true; });
    ASSERT_TRUE(WaitFor([&] { return updated; }));

    // Starts from the stored group and takes just the four edited fields. Starting from the edited
    // copy would expect the join and the draw to be undone.
    Group expected = meanwhile;
    expected.GroupName = edited.GroupName;
    expected.DrawDate = edited.DrawDate;
    expected.GiftDate = edited.GiftDate;
    expected.Presupuesto = edited.Presupuesto;
    EXPECT_EQ(StoredGroup(edited.IdGroup), expected);
}

TEST_F(GroupsTest, AnEditOfAGroupThatIsGoneStoresNothingAndIsNotConfirmed)
{
    Person& ana = SignedIn("Ana");
    Group edited = CreateGroup({&ana});
    // Writing null removes the record.
    Write("groups/" + edited.IdGroup, nullptr);
    edited.GroupName = "Otra";
    bool updated = false;
    log::Capture capture;
    ana.backend->UpdateGroup(edited, [&updated] { updated = true; });
    // The success callback must not run, so the log line is the sign that the update has ended.
    // Checking the flag without this wait would pass too early.
    ASSERT_TRUE(WaitFor([&] { return capture.contains("UpdateGroup failed"); }));
    EXPECT_FALSE(updated);
    EXPECT_FALSE(Stored("groups/" + edited.IdGroup));
}

} // namespace
} // namespace quorrel::test
