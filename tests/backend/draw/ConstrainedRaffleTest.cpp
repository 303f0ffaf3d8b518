// The draw with forbidden pairs: the same results as the plain draw when nothing is forbidden,
// uniform over the valid results otherwise, and an exact answer to "is any draw possible".
#include "backend/draw/ConstrainedRaffle.h"
#include "common/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

using quorrel::draw::AllowedPairs;
using quorrel::draw::ConstrainedRaffle;
using quorrel::draw::ForbiddenPair;
using quorrel::draw::SeededRandom;
using Result = std::vector<std::int32_t>;

namespace {

// Every valid result, by brute force.
std::vector<Result> allValid(const AllowedPairs& rules)
{
    // In a result the index is the receiver and the value the giver. The start must be sorted,
    // since next_permutation visits all arrangements only from the lowest one. That is n! steps,
    // 120 for five members, so this suits small groups only.
    Result givers(static_cast<std::size_t>(rules.count()));
    std::iota(givers.begin(), givers.end(), 0);
    std::vector<Result> valid;
    do {
        bool ok = true;
        // Stops at the first pair that is not allowed. With a count of 0 the loop does not run,
        // and the one empty arrangement counts as valid.
        for (std::int32_t receiver = 0; receiver < rules.count() && ok; ++receiver)
            ok = rules.allowed(givers[static_cast<std::size_t>(receiver)], receiver);
        if (ok)
            valid.push_back(givers);
    } while (std::next_permutation(givers.begin(), givers.end()));
    return valid;
}

// A result is valid if every member gives exactly once and no giver is paired with a receiver the
// rules exclude.
bool isValid(const AllowedPairs& rules, const Result& result)
{
    // Refuses the empty result of an impossible draw and keeps the indexing below within range.
    if (result.size() != static_cast<std::size_t>(rules.count()))
        return false;
    // Sorts a copy, because the positions in the original say who receives and are still needed.
    Result sorted = result;
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t i = 0; i < rules.count(); ++i)
        if (sorted[static_cast<std::size_t>(i)] != i || !rules.allowed(result[static_cast<std::size_t>(i)], i))
            return false;
    return true;
}

// The chi-square value that a fair sample exceeds with probability 0.001 (Wilson-Hilferty).
double chiSquareCritical(int degrees)
{
    const double z = 3.090; // upper 0.1 % of the normal distribution
    const double k = degrees;
    // For the 23 degrees of freedom used below this gives about 49.8.
    return k * std::pow(1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k)), 3.0);
}

} // namespace

TEST(ConstrainedRaffleTest, WithNothingForbiddenGivesThePlainDrawForTheSameRandomNumbers)
{
    quorrel::log::Capture quiet;
    for (std::int32_t count : {0, 2, 3, 4, 7, 20}) {
        // The same seed for both, and never reset: the draws stay equal over all 50 rounds only if
        // both versions also consume the same random numbers.
        SeededRandom plainRandom(99), constrainedRandom(99);
        for (int draw = 0; draw < 50; ++draw) {
            Result plain, constrained;
            RealRaffle(count, plain, plainRandom);
            // Pairs outside the group and self-pairs forbid nothing more than the plain draw does.
            ConstrainedRaffle(AllowedPairs(count, {{count, 0}, {0, count + 3}, {1, 1}}), constrained,
                              constrainedRandom);
            ASSERT_EQ(plain, constrained) << count << " members, draw " << draw;
        }
    }
}

TEST(ConstrainedRaffleTest, FiveMembersWithTwoExclusionsAreUniformOverTheValidDraws)
{
    quorrel::log::Capture quiet;
    // Of the 44 draws, 11 hold 0 -> 1, 11 hold 1 -> 0 and 2 hold both, so 11 + 11 - 2 = 20 drop
    // out and 24 remain.
    const AllowedPairs rules(5, {{0, 1}, {1, 0}});
    const auto valid = allValid(rules);
    ASSERT_EQ(valid.size(), 24u); // of the 44 draws of five, 20 hold 0 -> 1 or 1 -> 0
    std::map<Result, int> seen;
    // A fixed seed makes the statistical check repeatable, so it cannot fail now and then by
    // chance.
    SeededRandom random(2027);
    constexpr int kDraws = 20000;
    Result result;
    for (int draw = 0; draw < kDraws; ++draw) {
        ConstrainedRaffle(rules, result, random);
        ASSERT_TRUE(isValid(rules, result));
        ++seen[result];
    }
    // Each counted draw passed isValid, so equal sizes mean that every valid result occurred at
    // least once.
    EXPECT_EQ(seen.size(), valid.size());
    // 20000 / 24 is about 833.3 for each result. One seen 900 times would add 66.7² / 833.3, about
    // 5.3, to the sum.
    const double expected = double(kDraws) / double(valid.size());
    double chiSquare = 0;
    // Goes over the valid results, not the seen ones, so a result that never came up counts as 0
    // and weighs in fully.
    for (const Result& each : valid)
        chiSquare += std::pow(seen[each] - expected, 2.0) / expected;
    // One degree fewer than there are results, as the counts must add up to the number of draws.
    EXPECT_LT(chiSquare, chiSquareCritical(static_cast<int>(valid.size()) - 1));
}

TEST(ConstrainedRaffleTest, NoForbiddenPairInAHundredThousandDraws)
{
    quorrel::log::Capture quiet;
    // Two couples both ways, a one-way exclusion and last edition's rotation.
    std::vector<ForbiddenPair> forbidden{{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 5}};
    // Adds i -> i + 1, with 7 -> 0 closing the ring. It repeats 0 -> 1, 2 -> 3 and 4 -> 5 from
    // above, so the rules also have to cope with duplicates: 13 entries, 10 distinct pairs.
    for (std::int32_t i = 0; i < 8; ++i)
        forbidden.push_back({i, (i + 1) % 8});
    const AllowedPairs rules(8, forbidden);
    SeededRandom random(5);
    Result result;
    for (int draw = 0; draw < 100000; ++draw) {
        ConstrainedRaffle(rules, result, random);
        ASSERT_TRUE(isValid(rules, result)) << "draw " << draw;
    }
}

TEST(ConstrainedRaffleTest, PossibleExactlyWhenSomeValidDrawExists)
{
    quorrel::log::Capture quiet;
    struct Case {
        const char* name;
        std::int32_t count;
        std::vector<ForbiddenPair> forbidden;
        bool possible;
    };
    // Looking at members one by one is not enough: in the case with three givers for the fourth
    // member, each still has a receiver, but it is the same one. In the last case 0 -> 2 -> 1 -> 0
    // is what remains.
    const std::vector<Case> cases{
        {"one member", 1, {}, false},
        {"two members, one way excluded", 2, {{0, 1}}, false},
        {"three members, one giver may give to nobody", 3, {{0, 1}, {0, 2}}, false},
        {"three members, one receiver may take from nobody", 3, {{1, 0}, {2, 0}}, false},
        {"three members, a couple both ways", 3, {{0, 1}, {1, 0}}, false},
        {"four members, a couple both ways", 4, {{0, 1}, {1, 0}}, true},
        {"four members, two couples both ways", 4, {{0, 1}, {1, 0}, {2, 3}, {3, 2}}, true},
        {"four members, three may only give to the fourth", 4, {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}, false},
        {"three members, only one rotation left", 3, {{0, 1}}, true},
    };
    for (const Case& each : cases) {
        const AllowedPairs rules(each.count, each.forbidden);
        EXPECT_EQ(quorrel::draw::DrawPossible(rules), each.possible) << each.name;
        SeededRandom random(1);
        // Starts with a leftover value, so an impossible draw must empty the result and not merely
        // leave it untouched.
        Result result{7};
        ConstrainedRaffle(rules, result, random);
        EXPECT_EQ(!result.empty(), each.possible) << each.name;
        if (each.possible) {
            EXPECT_TRUE(isValid(rules, result)) << each.name;
        }
    }
}

TEST(ConstrainedRaffleTest, AnyValidDrawAgreesWithBruteForceOnRandomGroups)
{
    SeededRandom random(11);
    for (int round = 0; round < 400; ++round) {
        const std::int32_t count = random.Range(2, 7);
        std::vector<ForbiddenPair> forbidden;
        const std::int32_t pairs = random.Range(0, count * 2);
        // The random pairs may repeat or name the same member twice, which the rules must accept.
        for (std::int32_t p = 0; p < pairs; ++p)
            forbidden.push_back({random.Range(0, count), random.Range(0, count)});
        const AllowedPairs rules(count, forbidden);
        const Result found = quorrel::draw::AnyValidDraw(rules);
        // Compares only whether a draw exists, since any valid one will do; which one was found is
        // checked separately below.
        ASSERT_EQ(!found.empty(), !allValid(rules).empty()) << "round " << round;
        if (!found.empty()) {
            EXPECT_TRUE(isValid(rules, found)) << "round " << round;
        }
    }
}

TEST(ConstrainedRaffleTest, DrawsWhoseValidResultsAreRareStillVaryAndStayValid)
{
    quorrel::log::Capture quiet;
    // 40 members in ten families of four who may only give inside their own family: random
    // attempts essentially never pass, yet there are 9^10 valid draws.
    constexpr std::int32_t kCount = 40;
    std::vector<ForbiddenPair> forbidden;
    for (std::int32_t giver = 0; giver < kCount; ++giver)
        for (std::int32_t receiver = 0; receiver < kCount; ++receiver)
            if (giver / 4 != receiver / 4)
                forbidden.push_back({giver, receiver});
    const AllowedPairs rules(kCount, forbidden);
    SeededRandom random(3);
    std::map<Result, int> seen;
    Result result;
    for (int draw = 0; draw < 3; ++draw) {
        ConstrainedRaffle(rules, result, random);
        ASSERT_TRUE(isValid(rules, result));
        ++seen[result];
    }
    // A method that fell back on one fixed valid draw would pass the checks above but leave a
    // single entry here.
    EXPECT_GT(seen.size(), 1u);
}
