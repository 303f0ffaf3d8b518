// Exclusions and last edition's pairs as stored and as the draw honours them.
#include "BackendFixture.h"

#include <set>

namespace quorrel::test {
namespace {

// Runs the real exclusion and draw calls on small groups and checks both the text each call ends
// with and what the store holds afterwards. Exclude and Draw wait for the callbacks and fold them
// into one string, while StoredPairs and Pairs turn stored exclusions and drawn pairings into sets
// of (giver, receiver), so the order of the records does not matter. Two tests write exclusions
// straight into the store instead of going through Exclude. The groups have three or four members,
// small enough to work out by hand which draws remain.
const std::string kNoDraw = "No hay ningún sorteo posible con estas exclusiones";

using PairSet = std::set<std::pair<std::string, std::string>>;

class ExclusionsTest : public BackendTest {
protected:
    // The vector only points at the people SignedIn hands out. Its order is that of the names, and
    // it matters: the first member given to CreateGroup becomes the administrator.
    std::vector<Person*> People(std::initializer_list<const char*> names)
    {
        std::vector<Person*> people;
        for (const char* name : names)
            people.push_back(&SignedIn(name));
        return people;
    }

    // "OK", or "KO:" and the refusal's text.
    std::string Exclude(Person& admin, const std::string& groupId, const Person& giver, const Person& receiver,
                        bool bothWays)
    {
        // Shared with both callbacks by value, so one that fires after the wait has given up still
        // writes to live memory.
        auto outcome = std::make_shared<std::optional<std::string>>();
        admin.backend->AddExclusion(
            groupId, Exclusion{giver.id(), receiver.id()}, bothWays, [outcome] { *outcome = "OK"; },
            [outcome](const std::string& text) { *outcome = "KO:" + text; });
        // A timeout is recorded but does not stop the test; "none" is then returned, which matches
        // neither "OK" nor a "KO:" text.
        EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the exclusion never ended";
        return outcome->value_or("none");
    }

    // The stored exclusions as (giver, receiver) pairs.
    PairSet StoredPairs(const std::string& groupId)
    {
        PairSet pairs;
        const auto stored = Stored("exclusions/" + groupId);
        // No stored node reads as an empty set, so a group that never had exclusions and one that
        // lost them all compare equal.
        if (!stored)
            return pairs;
        // The keys are ignored, and two entries with the same giver and receiver would count once
        // in the set.
        for (const auto& [key, value] : stored->items()) {
            // The stored form is exactly {"Giver":…,"Receiver":…}.
            EXPECT_EQ(value.size(), 2u) << value.dump();
            pairs.insert({value.at("Giver").get<std::string>(), value.at("Receiver").get<std::string>()});
        }
        return pairs;
    }

    // The draw's outcome as RunRaffle gives it, with "+" and the text of a draw that repeats pairs.
    std::string Draw(Person& admin, const std::string& groupId)
    {
        auto outcome = std::make_shared<std::optional<std::string>>();
        // The success callback appends this text when it runs, so the repeat warning shows in the
        // result only if it was reported before the draw's success.
        auto repeats = std::make_shared<std::string>();
        admin.backend->Raffle(
            groupId, [outcome, repeats] { *outcome = "OK" + *repeats; },
            [outcome](const std::string& text) { *outcome = "KO:" + text; },
            [repeats](const std::string& text) { *repeats = "+" + text; });
        EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the draw never ended";
        return outcome->value_or("none");
    }

    // Secret is the giver and Visible the receiver, which gives the same order as StoredPairs and
    // lets drawn pairs be compared with excluded ones.
    static PairSet Pairs(const Group& group)
    {
        PairSet pairs;
        for (const Pairing& pairing : group.Pairings)
            pairs.insert({pairing.Secret, pairing.Visible});
        return pairs;
    }
};

TEST_F(ExclusionsTest, TheAdministratorAddsBothWaysOrOneWayAndBadOnesAreRefused)
{
    auto people = People({"Ana", "Luis", "Carla", "Dani"});
    Person &ana = *people[0], &luis = *people[1], &carla = *people[2], &dani = *people[3];
    const Group group = CreateGroup(people);

    EXPECT_EQ(Exclude(ana, group.IdGroup, ana, luis, true), "OK");
    EXPECT_EQ(Exclude(ana, group.IdGroup, carla, dani, false), "OK");
    // Both ways stores two entries and one way stores one, so the two calls above leave three.
    const PairSet expected{{ana.id(), luis.id()}, {luis.id(), ana.id()}, {carla.id(), dani.id()}};
    EXPECT_EQ(StoredPairs(group.IdGroup), expected);

    // Luis -> Ana was never asked for by itself: it is the second half of the both-ways exclusion,
    // and it counts as a duplicate all the same.
    EXPECT_EQ(Exclude(ana, group.IdGroup, luis, ana, false), "KO:Esa exclusión ya está en la lista");
    EXPECT_EQ(Exclude(ana, group.IdGroup, carla, carla, false), "KO:Elige dos participantes distintos del grupo");
    EXPECT_EQ(Exclude(luis, group.IdGroup, carla, ana, false),
              "KO:Solo el administrador del grupo puede cambiar las exclusiones");
    // Carla -> Luis leaves Carla only Ana to give to, which still allows a draw; Carla -> Ana then
    // leaves her nobody.
    EXPECT_EQ(Exclude(ana, group.IdGroup, carla, luis, false), "OK");
    EXPECT_EQ(Exclude(ana, group.IdGroup, carla, ana, false), "KO:" + kNoDraw);
    // The three pairs from before plus Carla -> Luis. The refused Carla -> Ana must not be among
    // them.
    EXPECT_EQ(StoredPairs(group.IdGroup).size(), 4u);

    // The draw closes the group. Dani -> Carla is not stored yet and the administrator asks for
    // it, so the group's state is the reason left for refusing it.
    ASSERT_EQ(RunRaffle(ana, group.IdGroup), "OK");
    EXPECT_EQ(Exclude(ana, group.IdGroup, dani, carla, false),
              "KO:Las exclusiones solo se pueden cambiar mientras el grupo está abierto");
}

TEST_F(ExclusionsTest, TheDrawAvoidsEveryExcludedPair)
{
    auto people = People({"Ana", "Luis", "Carla"});
    Person &ana = *people[0], &luis = *people[1], &carla = *people[2];
    const Group group = CreateGroup(people);
    // Of the two draws of three, only Ana -> Carla -> Luis -> Ana avoids Ana -> Luis.
    ASSERT_EQ(Exclude(ana, group.IdGroup, ana, luis, false), "OK");
    ASSERT_EQ(RunRaffle(ana, group.IdGroup), "OK");
    const auto drawn = StoredGroup(group.IdGroup);
    ASSERT_TRUE(drawn);
    // One draw is possible, so the whole set can be compared, not just the absence of Ana -> Luis.
    EXPECT_EQ(Pairs(*drawn), (PairSet{{ana.id(), carla.id()}, {carla.id(), luis.id()}, {luis.id(), ana.id()}}));
}

TEST_F(ExclusionsTest, AnImpossibleDrawWritesNothing)
{
    auto people = People({"Ana", "Luis", "Carla"});
    const Group group = CreateGroup(people);
    // Written behind the screens' back (as an operator could): Ana may give to nobody.
    Write("exclusions/" + group.IdGroup,
          {{"a", {{"Giver", people[0]->id()}, {"Receiver", people[1]->id()}}},
           {"b", {{"Giver", people[0]->id()}, {"Receiver", people[2]->id()}}}});
    // The empty path reads the whole store, so a partial write to the group, its chats or any
    // other record would show in the comparison.
    const auto before = Stored("");
    EXPECT_EQ(Draw(*people[0], group.IdGroup), "KO:" + kNoDraw);
    EXPECT_EQ(Stored(""), before);
}

TEST_F(ExclusionsTest, ANewEditionAvoidsLastEditionsPairsAndRepeatsThemOnlyWhenItMust)
{
    auto people = People({"Ana", "Luis", "Carla", "Dani"});
    Person& ana = *people[0];
    const Group first = CreateGroup(people, "Navidad 2026");
    ASSERT_EQ(RunRaffle(ana, first.IdGroup), "OK");
    // Copied now so that the first edition's pairs are at hand when the second one has been drawn.
    const Group firstDrawn = *StoredGroup(first.IdGroup);

    // The third argument names the previous edition, and its id is what ends up under "history/"
    // for the new group.
    const Group second = CreateGroup(people, "Navidad 2027", first.IdGroup);
    EXPECT_EQ(Stored("history/" + second.IdGroup), (nlohmann::json{{"Previous", first.IdGroup}}));
    // Four members can always avoid last year's pairs: after the ring 1->2->3->4->1 the reversed
    // ring shares none, and after the swaps 1<->2 and 3<->4 the swaps 1<->3 and 2<->4 share none.
    // Hence a plain "OK" without the repeat text.
    ASSERT_EQ(Draw(ana, second.IdGroup), "OK");
    for (const auto& pair : Pairs(*StoredGroup(second.IdGroup)))
        EXPECT_FALSE(Pairs(firstDrawn).count(pair)) << pair.first << " gives to " << pair.second << " again";

    // Three of them again, with an exclusion that rules out the only draw without a repeat.
    std::vector<Person*> three(people.begin(), people.begin() + 3);
    const Group smallFirst = CreateGroup(three, "Reyes 2026");
    ASSERT_EQ(RunRaffle(ana, smallFirst.IdGroup), "OK");
    const Group smallDrawn = *StoredGroup(smallFirst.IdGroup);
    const Group smallSecond = CreateGroup(three, "Reyes 2027", smallFirst.IdGroup);
    // Three members have two draws, a ring and its reverse. If the past ring was
    // Ana->Carla->Luis->Ana and this pair is Ana->Carla, excluding Carla->Ana rules out the
    // reverse ring, so the past one is all that is left.
    const Pairing& past = smallDrawn.Pairings.front();
    Write("exclusions/" + smallSecond.IdGroup, {{"x", {{"Giver", past.Visible}, {"Receiver", past.Secret}}}});
    EXPECT_EQ(Draw(ana, smallSecond.IdGroup),
              "OK+Algunas parejas de la edición anterior se repiten: sin repetirlas no había sorteo posible");
    EXPECT_EQ(Pairs(*StoredGroup(smallSecond.IdGroup)), Pairs(smallDrawn));
}

TEST_F(ExclusionsTest, AMemberWhoLeavesTakesTheirExclusionsAlong)
{
    auto people = People({"Ana", "Luis", "Carla", "Dani"});
    Person &ana = *people[0], &luis = *people[1], &carla = *people[2], &dani = *people[3];
    const Group group = CreateGroup(people);
    ASSERT_EQ(Exclude(ana, group.IdGroup, ana, luis, true), "OK");
    ASSERT_EQ(Exclude(ana, group.IdGroup, carla, dani, false), "OK");

    // Luis is giver in one stored pair and receiver in the other, and both must go. The group is
    // read again for each call, so Leave gets the current member list.
    ASSERT_EQ(Leave(*luis.backend, *StoredUser(luis.id()), *StoredGroup(group.IdGroup)), true);
    EXPECT_EQ(StoredPairs(group.IdGroup), (PairSet{{carla.id(), dani.id()}}));
    // The administrator removing a member does the same.
    ASSERT_EQ(Leave(*ana.backend, *StoredUser(dani.id()), *StoredGroup(group.IdGroup)), true);
    EXPECT_TRUE(StoredPairs(group.IdGroup).empty());

    // After the draw they stay as the draw honoured them, and a removal still goes through.
    const Group drawn = CreateGroup(people, "Reyes");
    ASSERT_EQ(Exclude(ana, drawn.IdGroup, carla, dani, false), "OK");
    ASSERT_EQ(RunRaffle(ana, drawn.IdGroup), "OK");
    ASSERT_EQ(Leave(*ana.backend, *StoredUser(dani.id()), *StoredGroup(drawn.IdGroup)), true);
    EXPECT_EQ(StoredPairs(drawn.IdGroup), (PairSet{{carla.id(), dani.id()}}));
}

} // namespace
} // namespace quorrel::test
