// Several devices acting on the same records at the same moment. Each case repeats its race for
// a number of rounds; nothing may be lost in any round.
#include "BackendFixture.h"

#include <algorithm>
#include <iostream>
#include <set>

namespace quorrel::test {
namespace {

// A multiple of four, so the cases that shift their start by round % 4 use each shift from 0 to 3
// five times.
constexpr int kRounds = 20;

// The races start their actions straight on the backend objects where the fixture's helpers would
// wait for one action to end before the next could begin.
class ConcurrencyTest : public BackendTest {
protected:
    // Starts a join and returns where its outcome will land ("OK:…" / "KO:…").
    static std::shared_ptr<std::optional<std::string>> StartJoin(Person& person, const std::string& groupId)
    {
        // Unlike the fixture's Join(), this returns while the join is still under way. The slot is
        // shared with the callbacks, so the caller can poll it and a late answer still has
        // somewhere to land.
        auto outcome = std::make_shared<std::optional<std::string>>();
        person.backend->JoinToGroup(
            groupId, [outcome](const std::string& text) { *outcome = "OK:" + text; },
            [outcome](const std::string& text) { *outcome = "KO:" + text; });
        return outcome;
    }

    // A set hides both order and duplicates; it answers who is in the chat, not how many entries
    // there are.
    static std::set<std::string> ChatMemberIds(const Chat& chat)
    {
        std::set<std::string> ids;
        for (const auto& member : chat.Members)
            ids.insert(member.idUser);
        return ids;
    }

    // Exactly one entry counts: a group listed twice in the user's record gives false, as does a
    // missing user.
    bool HasGroup(const Person& person, const std::string& groupId)
    {
        const auto user = StoredUser(person.id());
        return user && std::count(user->Groups.begin(), user->Groups.end(), groupId) == 1;
    }
};

TEST_F(ConcurrencyTest, MessagesSentAtOnceAreAllListedInTheChat)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const std::string chatId = CreateGroup({&ana, &bea, &carla}).Chats.front();
    int sent = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // The three sends start back to back, with no wait between them, so their appends to the
        // chat's list overlap. The fixture's Send() would put them one after another.
        for (Person* sender : {&ana, &bea, &carla}) {
            sender->backend->SendMessage(
                Message("ronda " + std::to_string(round), sender->id(), "", "24/12/2026 10:00:00", chatId, "text"),
                [&sent] { ++sent; },
                [](const FirebaseController::BackendError& error) {
                    ADD_FAILURE() << "SendMessage failed: " << error.message;
                });
        }
        // The chat is shared by all rounds, so the count is cumulative: 3 after the first round, 6
        // after the second, 60 at the end.
        const std::size_t expected = static_cast<std::size_t>(3 * round);
        // Waits for at least that many, so that a surplus ends the wait and is then reported by
        // the exact comparison below.
        ASSERT_TRUE(WaitFor([&] { return StoredChat(chatId)->Messages.size() >= expected; }))
            << "round " << round << ": a message id was lost";
        const auto ids = StoredChat(chatId)->Messages;
        EXPECT_EQ(ids.size(), expected) << "round " << round;
        // As many distinct ids as entries means that no id was listed twice; a duplicate could
        // otherwise make up for a lost one in the count.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "round " << round;
    }
    // Success is reported once each sender's client has the listing's acknowledgement, which may
    // come after the inspector already sees the chat.
    EXPECT_TRUE(WaitFor([&] { return sent == 3 * kRounds; })) << sent << " sends reported";
    // The chat record keeps its members through all the appends.
    EXPECT_EQ(ChatMemberIds(*StoredChat(chatId)), (std::set<std::string>{ana.id(), bea.id(), carla.id()}));
}

TEST_F(ConcurrencyTest, TheLastTwoReadersRemovingAtOnceDeleteTheMessage)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const std::string chatId = CreateGroup({&ana, &bea}).Chats.front();
    for (int round = 1; round <= kRounds; ++round) {
        const std::string id = Send(ana, chatId, "ronda " + std::to_string(round));
        // The race needs both readers on the message at the start. With one missing, the removals
        // would not be competing to be the last.
        ASSERT_EQ(Stored("messages/" + id + "/remainingReaders"),
                  nlohmann::json({{ana.id(), ana.id()}, {bea.id(), bea.id()}}));
        // Both under way at once, neither awaited before the other starts.
        auto anaRemoves = ana.backend->RemoveReader(id, ana.id());
        auto beaRemoves = bea.backend->RemoveReader(id, bea.id());
        // Checks for the whole message to be gone, not for an empty reader list: if each removal
        // still saw the other reader, neither would take itself for the last and the record would
        // stay.
        ASSERT_TRUE(WaitFor([&] { return !Stored("messages/" + id); }))
            << "round " << round << ": the message outlived its last readers";
    }
}

TEST_F(ConcurrencyTest, TwoUsersJoiningAtOnceAreBothMembers)
{
    Person& ana = SignedIn("Ana");
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    for (int round = 1; round <= kRounds; ++round) {
        // A new group each round, because Carla and Dani are already members of the earlier ones.
        const Group group = CreateGroup({&ana}, "Ronda " + std::to_string(round));
        const auto carlaJoined = StartJoin(carla, group.IdGroup);
        const auto daniJoined = StartJoin(dani, group.IdGroup);
        ASSERT_TRUE(WaitFor([&] { return carlaJoined->has_value() && daniJoined->has_value(); }));
        const std::string welcome = "OK:Bienvenido al grupo 'Ronda " + std::to_string(round) + "'";
        EXPECT_EQ(**carlaJoined, welcome);
        EXPECT_EQ(**daniJoined, welcome);

        const Group stored = *StoredGroup(group.IdGroup);
        // Either join may land first, so the members are compared as a set. The size check below
        // catches a member added twice, which the set would hide.
        ASSERT_EQ(std::set<std::string>(stored.Members.begin(), stored.Members.end()),
                  (std::set<std::string>{ana.id(), carla.id(), dani.id()}))
            << "round " << round;
        EXPECT_EQ(stored.Members.size(), 3u);
        EXPECT_EQ(ChatMemberIds(*StoredChat(group.Chats.front())),
                  (std::set<std::string>{ana.id(), carla.id(), dani.id()}))
            << "round " << round;
        EXPECT_TRUE(HasGroup(carla, group.IdGroup) && HasGroup(dani, group.IdGroup)) << "round " << round;
    }
}

TEST_F(ConcurrencyTest, AJoinDuringALeaveKeepsTheNewMember)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    for (int round = 1; round <= kRounds; ++round) {
        const Group group = CreateGroup({&ana, &bea, &carla}, "Ronda " + std::to_string(round));
        // Started a varying number of round trips apart, so that their writes interleave in
        // different orders.
        auto left = std::make_shared<std::optional<bool>>();
        // The leave is given the group as it was before Dani joined, so a leave that wrote that
        // copy back would drop the new member.
        bea.backend->LeaveGroup(bea.backend->userApp, group, [left](bool ok) { *left = ok; });
        // Each read waits for a server round trip while the event loop runs, so the leave advances
        // meanwhile. Round 1 waits for one read, round 3 for three, round 4 for none.
        for (int trip = 0; trip < round % 4; ++trip)
            (void)Stored("groups/" + group.IdGroup + "/State");
        const auto joined = StartJoin(dani, group.IdGroup);
        ASSERT_TRUE(WaitFor([&] { return left->has_value() && joined->has_value(); }));
        EXPECT_EQ(**left, true);
        EXPECT_EQ(**joined, "OK:Bienvenido al grupo 'Ronda " + std::to_string(round) + "'");

        const std::set<std::string> remaining = {ana.id(), carla.id(), dani.id()};
        const Group stored = *StoredGroup(group.IdGroup);
        ASSERT_EQ(std::set<std::string>(stored.Members.begin(), stored.Members.end()), remaining) << "round " << round;
        EXPECT_EQ(stored.Members.size(), 3u);
        EXPECT_EQ(ChatMemberIds(*StoredChat(group.Chats.front())), remaining) << "round " << round;
        // The users' own records are checked as well as the group and chat, since a join or a
        // leave has to show in all three.
        EXPECT_TRUE(HasGroup(dani, group.IdGroup)) << "round " << round;
        EXPECT_FALSE(HasGroup(bea, group.IdGroup)) << "round " << round;
    }
}

TEST_F(ConcurrencyTest, AJoinDuringTheDrawLosesNeitherTheMemberNorAPairing)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    Person& dani = SignedIn("Dani");
    // Must be in place before the first draw, as its lines are counted after the last round.
    log::Capture capture;
    int drawnWithDani = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const Group group = CreateGroup({&ana, &bea, &carla}, "Ronda " + std::to_string(round));
        // The join needs more round trips than the draw before it writes: start the draw a
        // varying number of round trips later, so that the join's write lands before, during and
        // after the draw's.
        const auto joined = StartJoin(dani, group.IdGroup);
        for (int trip = 0; trip < round % 4; ++trip)
            (void)Stored("groups/" + group.IdGroup + "/State");
        auto drawn = std::make_shared<std::optional<std::string>>();
        ana.backend->Raffle(
            group.IdGroup, [drawn] { *drawn = "OK"; }, [drawn](const std::string& text) { *drawn = "KO:" + text; });
        ASSERT_TRUE(WaitFor([&] { return drawn->has_value() && joined->has_value(); }));
        ASSERT_EQ(**drawn, "OK") << "round " << round;
        EXPECT_EQ(**joined, "OK:Bienvenido al grupo 'Ronda " + std::to_string(round) + "'");

        const Group stored = *StoredGroup(group.IdGroup);
        // Compared in order this time: a single person joins, so Dani belongs at the end, and the
        // pairing checks below rely on the positions.
        ASSERT_EQ(stored.Members, (std::vector<std::string>{ana.id(), bea.id(), carla.id(), dani.id()}))
            << "round " << round;
        // Either the draw saw Dani and pairs all four, or Dani joined the closed group after it.
        const std::size_t paired = stored.Pairings.size();
        // With 4 pairings the draw included Dani; with 3 it was made among Ana, Bea and Carla. Any
        // other number means that a pairing was lost or added.
        ASSERT_TRUE(paired == 4 || paired == 3) << "round " << round << ": " << paired << " pairings";
        drawnWithDani += paired == 4 ? 1 : 0;
        // The group's own chat comes first and one personal chat per pairing follows: 5 chats for
        // 4 pairings, 4 for 3.
        ASSERT_EQ(stored.Chats.size(), paired + 1) << "round " << round;
        std::set<std::string> givers;
        // Positions tie the records together: pairing i has member i as its Visible side, and its
        // chat is at i + 1, after the group's chat.
        for (std::size_t i = 0; i < paired; ++i) {
            EXPECT_EQ(stored.Pairings[i].Visible, stored.Members[i]);
            givers.insert(stored.Pairings[i].Secret);
            const auto chat = StoredChat(stored.Chats[i + 1]);
            ASSERT_TRUE(chat) << "round " << round;
            // The order and the flags matter too: the Secret side comes first with false, the
            // Visible side second with true.
            EXPECT_EQ(chat->Members,
                      (std::vector<Beans::MemberChat>{{stored.Pairings[i].Secret, false},
                                                      {stored.Pairings[i].Visible, true}}));
        }
        // The Secret sides must be the same people as the first members, each once. With 3
        // pairings that range stops before Dani, so a pairing that names Dani would fail here.
        EXPECT_EQ(givers, std::set<std::string>(stored.Members.begin(), stored.Members.begin() + paired));
    }
    // No personal chat is left behind by a draw that had to start again.
    const nlohmann::json chats = Stored("chats").value_or(nlohmann::json::object());
    // Both trees are read whole, so the totals cover every round and show leftovers that no group
    // refers to.
    const nlohmann::json groups = Stored("groups").value_or(nlohmann::json::object());
    int personalChats = 0;
    for (const auto& chat : chats)
        personalChats += chat.value("Type", "") == "Personal" ? 1 : 0;
    int pairings = 0;
    for (const auto& stored : groups)
        pairings += static_cast<int>(stored.value("Pairings", nlohmann::json::array()).size());
    // If 5 of the 20 rounds paired Dani, there are 5 * 4 + 15 * 3 = 65 pairings and there must be
    // 65 personal chats. A chat left over from an abandoned draw makes the first number larger.
    EXPECT_EQ(personalChats, pairings);
    int redrawn = 0;
    for (const auto& line : capture.lines())
        redrawn += line.text.find("changed during the draw, drawing again") != std::string::npos ? 1 : 0;
    // Printed and not asserted, because timing decides how often each order occurs; the figures
    // show whether the rounds really reached the interleavings.
    std::cout << "draws that paired the member who joined: " << drawnWithDani << " of " << kRounds
              << ", drawn again after the join: " << redrawn << "\n";
}

} // namespace
} // namespace quorrel::test
