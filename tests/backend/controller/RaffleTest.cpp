// The draw as stored: pairings, personal chats, state and date, and its refusals.
#include "BackendFixture.h"

#include "backend/draw/DrawDate.h"

#include <algorithm>
#include <set>

namespace quorrel::test {
namespace {

class RaffleTest : public BackendTest {};

TEST_F(RaffleTest, GroupsOfFewerThanThreeAreRefusedAndLeftAlone)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    for (const std::vector<Person*>& members : {std::vector<Person*>{&ana}, std::vector<Person*>{&ana, &bea}}) {
        const Group group = CreateGroup(members);
        // Taken after the group is stored and before the draw, so the equality below shows that a
        // refused draw wrote nothing, neither to the group nor elsewhere.
        const auto before = Stored("");
        EXPECT_EQ(RunRaffle(ana, group.IdGroup), "KO:El grupo debe tener más de 2 personas") << members.size();
        EXPECT_EQ(Stored(""), before);
    }
}

TEST_F(RaffleTest, DrawStoresPairingsPersonalChatsAndClosesTheGroup)
{
    std::vector<Person*> members;
    for (const char* name : {"Ana", "Bea", "Carla", "Dani"})
        members.push_back(&SignedIn(name));
    const Group group = CreateGroup(members);

    ASSERT_EQ(RunRaffle(*members.front(), group.IdGroup), "OK");
    // Read at once: the draw reports only after its write.
    const Group drawn = *StoredGroup(group.IdGroup);
    EXPECT_EQ(drawn.State, Group::GroupType::cerrado);
    EXPECT_FALSE(drawn.RealDrawDate.empty());
    EXPECT_EQ(drawn.Members, group.Members);
    ASSERT_EQ(drawn.Pairings.size(), 4u);
    // Five chats for four members: the group chat that was there before, then one personal chat
    // for each pairing.
    ASSERT_EQ(drawn.Chats.size(), 5u);
    EXPECT_EQ(drawn.Chats.front(), group.Chats.front());

    std::set<std::string> givers;
    for (std::size_t i = 0; i < drawn.Pairings.size(); ++i) {
        const Pairing& pairing = drawn.Pairings[i];
        EXPECT_EQ(pairing.Visible, group.Members[i]) << "pairings follow the order of Members";
        EXPECT_NE(pairing.Secret, pairing.Visible);
        givers.insert(pairing.Secret);
        // Index 0 is the group chat, so pairing i owns chat i + 1; the last pairing, 3, is checked
        // against Chats[4].
        const auto chat = StoredChat(drawn.Chats[i + 1]);
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->Type, "Personal");
        EXPECT_EQ(chat->IdGroup, group.IdGroup);
        // The order matters as well as the flags: the vectors compare equal only with Secret
        // first, marked false, and Visible second, marked true.
        EXPECT_EQ(chat->Members, (std::vector<Beans::MemberChat>{{pairing.Secret, false}, {pairing.Visible, true}}));
    }
    // Four insertions that give a set of four ids mean no id was repeated, so every member is the
    // Secret of exactly one pairing.
    EXPECT_EQ(givers, std::set<std::string>(group.Members.begin(), group.Members.end()));
    // Everything else is as it was.
    Group rest = drawn;
    // The four fields a draw may change are put back to their old values, so the final comparison
    // fails on a change to any other field that equality covers.
    rest.Pairings = group.Pairings;
    rest.Chats = group.Chats;
    rest.State = group.State;
    rest.RealDrawDate = group.RealDrawDate;
    EXPECT_EQ(rest, group);
}

// The moment of the draw reads in the device culture's general pattern, date and time alike.
TEST_F(RaffleTest, TheDrawDateIsInTheCulturesGeneralPattern)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests in the process don't inherit the last culture.
    const QLocale before;
    for (const char* culture : {"es_ES", "en_US"}) {
        const QLocale locale{QString::fromLatin1(culture)};
        QLocale::setDefault(locale);
        // Each culture needs a new group, because a group that has been drawn refuses a second
        // draw.
        const Group group = CreateGroup({&ana, &bea, &carla});
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_EQ(RunRaffle(ana, group.IdGroup), "OK");
        const QDateTime end = QDateTime::currentDateTime().addSecs(1);
        const std::string text = StoredGroup(group.IdGroup)->RealDrawDate;
        bool within = false;
        // The exact second of the draw is unknown, so each second of the widened span is tried. A
        // draw at 10:00:05 that ends within that second gives the candidates 10:00:04, 10:00:05
        // and 10:00:06.
        for (QDateTime second = start; second <= end && !within; second = second.addSecs(1))
            within = text == draw::GeneralDateTime(second, locale);
        EXPECT_TRUE(within) << culture << ": " << text;
    }
    QLocale::setDefault(before);
}

TEST_F(RaffleTest, ADrawOfAMissingGroupReachesRaffleKO)
{
    Person& ana = SignedIn("Ana");
    EXPECT_EQ(RunRaffle(ana, "-NoSuchGroup"), "KO:No se ha podido leer el grupo. Inténtalo más tarde");
    // No group was created in this test, so any chat found here could only have come from the
    // failed draw.
    EXPECT_FALSE(Stored("chats"));
}

// A second tap, or a device whose copy of the group predates the draw: the stored draw stays.
TEST_F(RaffleTest, AGroupDrawnAlreadyIsNotDrawnAgain)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group group = CreateGroup({&ana, &bea, &carla});
    const std::string alreadyDrawn = "KO:El sorteo de este grupo ya está hecho";

    // Both read the open group before either stores its draw.
    std::vector<std::string> outcomes;
    // The same backend is asked twice with no wait in between, so the second draw starts before
    // the first has reported.
    for (Person* device : {&ana, &ana})
        device->backend->Raffle(
            group.IdGroup, [&] { outcomes.push_back("OK"); },
            [&](const std::string& text) { outcomes.push_back("KO:" + text); });
    ASSERT_TRUE(WaitFor([&] { return outcomes.size() == 2; }));
    // Either call may win, so the outcomes are sorted before comparing; "KO" sorts ahead of "OK".
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{alreadyDrawn, "OK"}));
    const Group drawn = *StoredGroup(group.IdGroup);
    EXPECT_EQ(drawn.Chats.size(), 4u);
    // One group chat and the winner's three personal chats make 4; the loser's three would make it
    // 7 if they stayed.
    EXPECT_EQ(Stored("chats")->size(), 4u) << "the refused draw's chats are taken away";

    EXPECT_EQ(RunRaffle(bea, group.IdGroup), alreadyDrawn);
    EXPECT_EQ(*StoredGroup(group.IdGroup), drawn);
}

} // namespace
} // namespace quorrel::test
