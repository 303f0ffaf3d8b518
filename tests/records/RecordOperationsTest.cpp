// The records' own operations and the log lines they write.
#include "common/Log.h"
#include "records/Chat.h"
#include "records/Group.h"
#include "records/ListGroupState.h"
#include "records/Message.h"
#include "records/User.h"

#include <gtest/gtest.h>

using quorrel::log::Capture;
using quorrel::log::Level;

// Exercises the operations that users, groups, chats, group states and messages carry themselves,
// without a backend or a screen. A test builds a record, calls its methods and checks the return
// value together with the fields that changed. Where a refusal is also logged, a Capture declared
// before the call collects the lines, and the test looks for the level and the text.
TEST(UserTest, AddGroupRejectsDuplicateAndLogsOnce)
{
    User user("u1", "Ana");
    Capture log;
    EXPECT_TRUE(user.AddGroup("g1"));
    EXPECT_FALSE(user.AddGroup("g1"));
    EXPECT_EQ(user.Groups, std::vector<std::string>{"g1"});
    // Two calls but one line: the successful add logs nothing, only the refused duplicate does.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.has(Level::Error, "GROUP g1 ALREADY EXISTS FOR USER u1"));
}

TEST(UserTest, RemoveGroupTwiceFailsSecondTime)
{
    User user("u1", "Ana", "ana@example.org");
    user.AddGroup("g1");
    EXPECT_TRUE(user.RemoveGroup("g1"));
    EXPECT_FALSE(user.RemoveGroup("g1"));
}

TEST(GroupTest, ConstructorOpensGroupAndRemoveMemberTakesFirstMatch)
{
    Group group("Navidad", {"a", "b", "a"}, "01/12/2026", "24/12/2026", "20 €", "a");
    EXPECT_EQ(group.State, Group::GroupType::abierto);
    // From a, b, a only the leading a goes, which leaves b, a. A name that is not there, or a
    // group without members, gives false.
    EXPECT_TRUE(group.RemoveMember("a"));
    EXPECT_EQ(group.Members, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(group.RemoveMember("z"));
    EXPECT_FALSE(Group().RemoveMember("a"));
}

TEST(ChatTest, TypeDefaultsToAll)
{
    EXPECT_EQ(Chat("c", "g", {}).Type, "All");
    EXPECT_EQ(Chat("c", "g", {}, "Personal").Type, "Personal");
    EXPECT_EQ(ChatTypeName(ChatType::Personal), "Personal");
}

TEST(ChatTest, VisibilityOfMembers)
{
    Chat personal("c1", "g", {{"giver", false}, {"receiver", true}}, "Personal");
    EXPECT_TRUE(personal.ContainsUser("giver"));
    // A hidden member still belongs to the chat: ContainsUser is true while isUserVisible is
    // false. GetVisibleMember returns the one whose flag is set.
    EXPECT_FALSE(personal.isUserVisible("giver"));
    EXPECT_TRUE(personal.isUserVisible("receiver"));
    EXPECT_EQ(personal.GetVisibleMember(), "receiver");

    Capture log;
    // A stranger gets the same false as a hidden member, so the logged error is what tells the two
    // apart.
    EXPECT_FALSE(personal.isUserVisible("stranger"));
    EXPECT_TRUE(log.has(Level::Error, "GETUSERVISIBILITY: USUARIO NO ENCONTRADO:stranger en chat c1"));
}

TEST(ChatTest, GetVisibleMemberGivesNoneForCrowdsAndHiddenPairs)
{
    Capture log;
    // Three visible members give no answer and an error. The hidden pair below has an allowed size
    // but nobody to return.
    Chat three("c", "g", {{"a", true}, {"b", true}, {"c", true}});
    EXPECT_EQ(three.GetVisibleMember(), std::nullopt);
    EXPECT_TRUE(log.has(Level::Error, "Chat con más de 2 personas"));
    Chat hidden("c", "g", {{"a", false}, {"b", false}}, "Personal");
    EXPECT_EQ(hidden.GetVisibleMember(), std::nullopt);
}

TEST(ChatTest, RemoveMemberTakesFirstMatch)
{
    Chat chat("c", "g", {{"a", true}, {"b", false}, {"a", false}});
    EXPECT_TRUE(chat.RemoveMember("a"));
    // Stops the test here if the size is wrong, since the next line indexes the second element.
    // The flag false shows that the later of the two entries for a survived.
    ASSERT_EQ(chat.Members.size(), 2u);
    EXPECT_EQ(chat.Members[1], Beans::MemberChat("a", false));
    EXPECT_FALSE(Chat().RemoveMember("a"));
}

TEST(ListGroupStateTest, ChangesReplaceEarlierStates)
{
    Beans::ListGroupState states;
    // -1 stands for a group without a recorded state. SetDictionary below empties the record, so
    // the same answer comes back.
    EXPECT_EQ(states.GetState("g"), -1);
    states.ChangeGroupState("g", Group::GroupType::cerrado);
    EXPECT_EQ(states.GetState("g"), 1);
    states.ChangeGroupState("g", Group::GroupType::archivado);
    EXPECT_EQ(states.GetState("g"), 3);
    states.SetDictionary();
    EXPECT_EQ(states.GetState("g"), -1);
}

TEST(MessageTest, ConstructorEnciphersAndGetContentDeciphers)
{
    Message message("¡Sorteo completado!", "u1", "Ana", "24/12/2026 20:15:00", "c1", "text");
    // The public field holds the enciphered text; the readable text comes from GetContent.
    EXPECT_NE(message.content, "¡Sorteo completado!");
    EXPECT_EQ(message.GetContent(), "¡Sorteo completado!");
    EXPECT_TRUE(message.id.empty());
    EXPECT_EQ(message.audioPitch, 0.0f);
    EXPECT_EQ(message.audioFilter, 0);
}

TEST(MessageTest, EmptyContentIsRefused)
{
    // The constructor itself throws, so no message with empty content comes into being this way.
    EXPECT_THROW(Message("", "u1", "Ana", "d", "c", "text"), std::invalid_argument);
}

TEST(MessageTest, ReadersAreKeptOnce)
{
    Message message;
    EXPECT_FALSE(message.isReader("u1"));
    message.AddReader("u1");
    message.AddReader("u1");
    EXPECT_EQ(message.remainingReaders, std::vector<std::string>{"u1"});
    EXPECT_TRUE(message.isReader("u1"));
}
