// Joining and leaving: the three records that name a member, the system notices, the
// administrator handover and the removal of a group by its last member.
#include "BackendFixture.h"

namespace quorrel::test {
namespace {

// Lets people join and leave groups and checks that the group, its group chat and the user's own
// record still agree about who is a member. Join and Leave give the outcome of the call, but the
// system notice is awaited separately: tests call WaitForMessages before they read Notices. Cases
// that must change nothing take a snapshot of the whole store and compare it afterwards. The tests
// read the group again after a change and before passing it on, because the copy from CreateGroup
// does not follow the store.
const std::string kNotAdded = "KO:No añadido. Usuario ya estaba en el grupo";
const std::string kNoSuchGroup = "KO:No existe ningún grupo con ese código";

class MembershipTest : public BackendTest {
protected:
    // The plain texts of the system notices in `chatId`, in order.
    std::vector<std::string> Notices(const std::string& chatId)
    {
        std::vector<std::string> texts;
        for (const std::string& id : StoredChat(chatId).value_or(Chat()).Messages) {
            const auto value = Stored("messages/" + id);
            // An id may be listed with no message stored under it; such entries are skipped.
            if (!value)
                continue;
            const Message message = records::MessageFromJsonValue(*value);
            // Messages written by people are left out, so tests can compare the notices alone.
            if (message.senderid == "SYSTEM")
                texts.push_back(message.GetContent());
        }
        return texts;
    }

    // Waits until `chatId` lists `count` messages.
    bool WaitForMessages(const std::string& chatId, std::size_t count)
    {
        // Asks for an exact count, not a minimum, and counts people's messages as well as notices.
        return WaitFor([&] { return StoredChat(chatId).value_or(Chat()).Messages.size() == count; });
    }
};

TEST_F(MembershipTest, JoinAddsTheMemberLastToEachRecordAndPostsTheNotice)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea});
    const std::string chatId = group.Chats.front();

    EXPECT_EQ(Join(carla, group.IdGroup), "OK:Bienvenido al grupo 'Amigos'");
    EXPECT_EQ(StoredGroup(group.IdGroup)->Members, (std::vector<std::string>{ana.id(), bea.id(), carla.id()}));
    EXPECT_EQ(StoredChat(chatId)->Members.back(), Beans::MemberChat(carla.id(), true));
    EXPECT_EQ(StoredUser(carla.id())->Groups, std::vector<std::string>{group.IdGroup});
    EXPECT_EQ(carla.backend->userApp.Groups, std::vector<std::string>{group.IdGroup});

    ASSERT_TRUE(WaitForMessages(chatId, 1));
    EXPECT_EQ(Notices(chatId), std::vector<std::string>{"Carla se ha unido al grupo"});
    const std::string noticeId = StoredChat(chatId)->Messages.front();
    // The map has each reader's id as both key and value. Carla is in it too, so the notice about
    // her own joining is also waiting for her to read it.
    EXPECT_EQ(Stored("messages/" + noticeId + "/remainingReaders"),
              nlohmann::json({{ana.id(), ana.id()}, {bea.id(), bea.id()}, {carla.id(), carla.id()}}));
}

TEST_F(MembershipTest, RefusedJoinsGiveTheirTextAndWriteNothing)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});
    Group withoutGroupChat = CreateGroup({&ana}, "Sin chat");
    // Points the group at a chat that does not exist, while the group record itself stays
    // readable.
    Write("groups/" + withoutGroupChat.IdGroup + "/Chats", nlohmann::json::array({"-NoSuchChat"}));
    withoutGroupChat.Chats = {"-NoSuchChat"};
    // A group listing first another group's chat, as a member could have stored it: its own chat
    // is not joined through that one.
    const Group listingAnother = CreateGroup({&ana}, "Ajeno");
    // Its own chat is still listed, but second. The join goes by the first entry and is refused
    // rather than moving on to the next one.
    Write("groups/" + listingAnother.IdGroup + "/Chats",
          nlohmann::json::array({group.Chats.front(), listingAnother.Chats.front()}));
    // ... and one whose chat is stored with another id than its key.
    const Group misnamedChat = CreateGroup({&ana}, "Mal nombrado");
    Write("chats/" + misnamedChat.Chats.front() + "/IdChat", "no/es/una/clave");

    struct Case {
        std::string code;
        std::string outcome;
    };
    // The group's id without its first character gives "already a member" and not "no such group",
    // so a code typed without that character still finds the group. Codes with slashes and the
    // empty code are answered like unknown ones.
    const std::vector<Case> cases = {
        {"-NoSuchGroup", kNoSuchGroup},
        {"NoSuchGroup", kNoSuchGroup},
        {"no/es/un/codigo", kNoSuchGroup},
        {"", kNoSuchGroup},
        {group.IdGroup.substr(1), kNotAdded},
        {group.IdGroup, kNotAdded}, // Bea is a member already
        {withoutGroupChat.IdGroup, "KO:ERROR: No se ha podido encontrar el chat global"},
        {listingAnother.IdGroup, "KO:ERROR: No se ha podido encontrar el chat global"},
        {misnamedChat.IdGroup, "KO:ERROR: No se ha podido encontrar el chat global"},
    };
    // Taken after the broken groups have been set up, so one comparison at the end covers all nine
    // refused joins.
    const auto before = Stored("");
    for (const Case& c : cases)
        EXPECT_EQ(Join(bea, c.code), c.outcome) << c.code;
    EXPECT_EQ(Stored(""), before);
}

TEST_F(MembershipTest, JoiningAClosedGroupKeepsItsPairings)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    const Group group = CreateGroup({&ana, &bea, &carla});
    ASSERT_EQ(RunRaffle(ana, group.IdGroup), "OK");
    const Group drawn = *StoredGroup(group.IdGroup);

    EXPECT_EQ(Join(dani, group.IdGroup), "OK:Bienvenido al grupo 'Amigos'");
    const Group joined = *StoredGroup(group.IdGroup);
    EXPECT_EQ(joined.Members.back(), dani.id());
    // The group now has four members but still the three pairings of the draw: Dani neither gives
    // nor receives.
    EXPECT_EQ(joined.Pairings, drawn.Pairings);
    EXPECT_EQ(joined.Chats, drawn.Chats);
    EXPECT_EQ(joined.State, Group::GroupType::cerrado);
}

TEST_F(MembershipTest, AdministratorLeavingHandsOverToTheFirstRemainingMember)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea, &carla});
    const std::string chatId = group.Chats.front();

    EXPECT_EQ(Leave(*ana.backend, ana.backend->userApp, group), true);
    // Read again because the second leave below needs the group without Ana and with Bea as
    // administrator; the copy from CreateGroup still has Ana in both places.
    Group stored = *StoredGroup(group.IdGroup);
    EXPECT_EQ(stored.Members, (std::vector<std::string>{bea.id(), carla.id()}));
    EXPECT_EQ(stored.AdminUser, bea.id());
    EXPECT_TRUE(ana.backend->userApp.Groups.empty());
    EXPECT_TRUE(StoredUser(ana.id())->Groups.empty());
    EXPECT_FALSE(StoredChat(chatId)->ContainsUser(ana.id()));
    // Waiting for Ana's notice before Carla leaves fixes the order of the two notices compared at
    // the end.
    ASSERT_TRUE(WaitForMessages(chatId, 1));

    // A member who is not the administrator leaves it where it is.
    EXPECT_EQ(Leave(*carla.backend, carla.backend->userApp, stored), true);
    stored = *StoredGroup(group.IdGroup);
    EXPECT_EQ(stored.Members, std::vector<std::string>{bea.id()});
    EXPECT_EQ(stored.AdminUser, bea.id());
    ASSERT_TRUE(WaitForMessages(chatId, 2));
    EXPECT_EQ(Notices(chatId),
              (std::vector<std::string>{"Ana ha abandonado el grupo", "Carla ha abandonado el grupo"}));
    EXPECT_EQ(StoredChat(chatId)->Members, (std::vector<Beans::MemberChat>{{bea.id(), true}}));
}

TEST_F(MembershipTest, MemberRemovedAfterTheDrawKeepsPairingsAndPersonalChats)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea, &carla});
    ASSERT_EQ(RunRaffle(ana, group.IdGroup), "OK");
    const Group drawn = *StoredGroup(group.IdGroup);

    // The administrator removes Bea with her record as the member list read it.
    const auto beaRecord = Await(ana.backend->GetUser(bea.id()));
    ASSERT_TRUE(beaRecord);
    EXPECT_EQ(Leave(*ana.backend, *beaRecord, drawn), true);

    const Group after = *StoredGroup(group.IdGroup);
    EXPECT_EQ(after.Members, (std::vector<std::string>{ana.id(), carla.id()}));
    EXPECT_EQ(after.Pairings, drawn.Pairings);
    // The list of chats stays whole, personal chats included; Bea is taken out of the group chat
    // only.
    EXPECT_EQ(after.Chats, drawn.Chats);
    EXPECT_TRUE(StoredUser(bea.id())->Groups.empty());
    EXPECT_FALSE(StoredChat(drawn.Chats.front())->ContainsUser(bea.id()));
    int personalChatsOfBea = 0;
    // Starts at 1 because the first entry is the group chat. With three members there are three
    // pairings, and Bea is in two of them, once as giver and once as receiver.
    for (std::size_t i = 1; i < drawn.Chats.size(); ++i)
        personalChatsOfBea += StoredChat(drawn.Chats[i])->ContainsUser(bea.id()) ? 1 : 0;
    EXPECT_EQ(personalChatsOfBea, 2) << "giver in one personal chat, receiver in another";
    ASSERT_TRUE(WaitForMessages(drawn.Chats.front(), 1));
    EXPECT_EQ(Notices(drawn.Chats.front()), std::vector<std::string>{"Bea ha abandonado el grupo"});
}

TEST_F(MembershipTest, LastMemberLeavingRemovesGroupChatAndItsMessages)
{
    Person& ana = SignedIn("Ana");
    const Group group = CreateGroup({&ana});
    const std::string chatId = group.Chats.front();
    // Two messages, so that the removal has something to delete and the count in its log line, 2,
    // can be checked.
    const std::string first = Send(ana, chatId, "uno");
    const std::string second = Send(ana, chatId, "dos");
    ASSERT_TRUE(Stored("messages/" + first));

    log::Capture capture;
    EXPECT_EQ(Leave(*ana.backend, ana.backend->userApp, group), true);
    EXPECT_FALSE(Stored("groups/" + group.IdGroup));
    EXPECT_FALSE(Stored("chats/" + chatId));
    // The whole branch is gone, not just the two messages, so no notice about Ana leaving has been
    // left behind either.
    EXPECT_FALSE(Stored("messages"));
    EXPECT_TRUE(capture.has("VAMOS A BORRAR LOS MENSAJES DEL CHAT. HAY:2"));
    // Her user record outlives the group and simply lists no groups.
    EXPECT_TRUE(StoredUser(ana.id())->Groups.empty());
}

// A step that throws half-way (here a stored group chat whose own id cannot name a path) ends
// the join with JoinKO instead of leaving the screen waiting for ever.
// Leaving a group whose stored record cannot be read changes nothing and says so.
TEST_F(MembershipTest, ALeaveWhoseGroupCannotBeReadReportsFalseAndChangesNothing)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});
    // Text where a list of members is expected: the record exists but cannot be read as a group.
    Write("groups/" + group.IdGroup + "/Members", "roto");
    const auto before = Stored("");
    // Bea passes the intact copy from CreateGroup, so the false result comes from the stored
    // record and not from the argument.
    EXPECT_EQ(Leave(*bea.backend, bea.backend->userApp, group), false);
    EXPECT_EQ(Stored(""), before);
}

} // namespace
} // namespace quorrel::test
