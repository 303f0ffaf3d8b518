// A draw or a join whose write the server refuses reports it with a Spanish text instead of
// going silent. The rules refuse writes to any group or chat listed under "frozen", and to every
// chat while "frozen/chats" is set.
#include "BackendFixture.h"

namespace quorrel::test {
namespace {

// Write permission in these rules cascades downwards and a deeper rule can't take it back. That is
// why "groups" and "chats" carry no ".write" of their own: one there would override the frozen
// check on each child.
nlohmann::json FreezableRules()
{
    const std::string writable = "auth != null";
    // The variable is pasted in without quotes so that the rules evaluate it as the path's
    // wildcard. "$groupId" gives "auth != null && !root.child('frozen').child($groupId).exists()".
    const auto unlessFrozen = [](const std::string& variable) {
        return "auth != null && !root.child('frozen').child(" + variable + ").exists()";
    };
    return {{"rules",
             {{".read", "auth != null"},
              {"users", {{".write", writable}}},
              {"messages", {{".write", writable}}},
              {"groups", {{"$groupId", {{".write", unlessFrozen("$groupId")}}}}},
              {"chats",
               {{"$chatId",
                 {{".write", unlessFrozen("$chatId") + " && !root.child('frozen').child('chats').exists()"}}}}}}}};
}

class RefusedWritesTest : public BackendTest {
protected:
    RefusedWritesTest() : BackendTest(FreezableRules()) {}
    // The rules test only that the entry exists, so its value doesn't matter. Freeze a group or
    // chat after creating it, or its creation is refused too.
    void Freeze(const std::string& id) { Write("frozen/" + id, true); }
};

TEST_F(RefusedWritesTest, ADrawWhoseGroupWriteIsRefusedReachesRaffleKO)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea, &carla});
    Freeze(group.IdGroup);
    EXPECT_EQ(RunRaffle(ana, group.IdGroup), "KO:No se ha podido guardar el sorteo. Inténtalo más tarde");
    // Comparing the whole group covers its pairings, chat list, state and date at once, so a
    // partly stored draw would fail here.
    EXPECT_EQ(StoredGroup(group.IdGroup), group);
}

TEST_F(RefusedWritesTest, ADrawWhosePersonalChatsAreRefusedStoresNothing)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea, &carla});
    // This sets the entry that blocks every chat, while the group itself stays writable. The
    // refusal therefore comes from the personal chats, whose ids the test can't know beforehand.
    Freeze("chats");
    EXPECT_EQ(RunRaffle(ana, group.IdGroup), "KO:No se ha podido guardar el sorteo. Inténtalo más tarde");
    EXPECT_EQ(StoredGroup(group.IdGroup), group) << "the group names no chat that is not stored";
    // The one chat left is the group chat, stored by CreateGroup before the freeze.
    EXPECT_EQ(Stored("chats")->size(), 1u);
}

TEST_F(RefusedWritesTest, AGroupWhoseGroupChatIsRefusedIsNotCreated)
{
    Person& ana = SignedIn("Ana");
    // The new chat's id doesn't exist yet and so can't be frozen by name; all chats are blocked
    // instead.
    Freeze("chats");
    std::optional<std::string> outcome;
    // The backend is called directly because this test expects the error callback and needs its
    // text.
    ana.backend->CreateGroup(
        Group("Amigos", {ana.id()}, "24/12/2026", "25/12/2026", "20 €", ana.id()),
        [&](const std::string& key) { outcome = "OK:" + key; },
        [&](const FirebaseController::BackendError& error) { outcome = "KO:" + error.message; });
    ASSERT_TRUE(WaitFor([&] { return outcome.has_value(); }));
    // Only the start of the message is fixed; whatever follows it is printed if the check fails.
    EXPECT_TRUE(outcome->starts_with("KO:group chat not written")) << *outcome;
    EXPECT_FALSE(Stored("groups"));
    EXPECT_TRUE(StoredUser(ana.id())->Groups.empty());
}

TEST_F(RefusedWritesTest, AJoinWhoseGroupChatWriteIsRefusedReachesJoinKO)
{
    Person& ana = SignedIn("Ana");
    Person& dani = SignedIn("Dani");
    const Group group = CreateGroup({&ana});
    const std::string chatId = group.Chats.front();
    // Only this chat is frozen. The group and Dani's user record still accept writes, which is why
    // the join gets as far as the chat before it fails.
    Freeze(chatId);
    const auto chatBefore = StoredChat(chatId);

    EXPECT_EQ(Join(dani, group.IdGroup), "KO:No se ha podido completar la unión al grupo. Inténtalo más tarde");
    EXPECT_EQ(StoredChat(chatId), chatBefore);
    EXPECT_FALSE(StoredChat(chatId)->ContainsUser(dani.id()));
    // The steps before the refused one keep what they wrote.
    EXPECT_EQ(StoredGroup(group.IdGroup)->Members, (std::vector<std::string>{ana.id(), dani.id()}));
    EXPECT_EQ(StoredUser(dani.id())->Groups, std::vector<std::string>{group.IdGroup});
}

TEST_F(RefusedWritesTest, AJoinWhoseGroupWriteIsRefusedWritesNothing)
{
    Person& ana = SignedIn("Ana");
    Person& dani = SignedIn("Dani");
    const Group group = CreateGroup({&ana});
    Freeze(group.IdGroup);
    EXPECT_EQ(Join(dani, group.IdGroup), "KO:No se ha podido completar la unión al grupo. Inténtalo más tarde");
    EXPECT_EQ(StoredGroup(group.IdGroup), group);
    // The rules still allow writes to user records, so an empty list shows that the join left no
    // trace there although it could have.
    EXPECT_TRUE(StoredUser(dani.id())->Groups.empty());
}

// The chat refuses the new id: the send reports its failure and takes back the record and its
// readers, which no chat would ever list.
TEST_F(RefusedWritesTest, ASendWhoseChatRefusesTheIdFailsAndLeavesNoRecord)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});
    const std::string chatId = group.Chats.front();
    Freeze(chatId);
    // Both callbacks share ownership of the outcome, so it outlives the test body if one of them
    // is called late.
    auto outcome = std::make_shared<std::optional<std::string>>();
    ana.backend->SendMessage(
        Message("hola", ana.id(), "", "24/12/2026 10:00:00", chatId, "text"), [outcome] { *outcome = "OK"; },
        [outcome](const FirebaseController::BackendError& error) { *outcome = "KO:" + error.message; });
    ASSERT_TRUE(WaitFor([&] { return outcome->has_value(); }));
    EXPECT_TRUE((*outcome)->starts_with("KO:")) << **outcome;
    // The rules let any signed-in user write under "messages", so the record's absence comes from
    // the sender's own clean-up and not from a refusal.
    EXPECT_FALSE(Stored("messages"));
    EXPECT_TRUE(StoredChat(chatId)->Messages.empty());
}

} // namespace
} // namespace quorrel::test
