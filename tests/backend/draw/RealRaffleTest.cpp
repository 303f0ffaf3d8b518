// The draw's invariants over many seeded draws, and the attempt-restart rule.
#include "backend/draw/RealRaffle.h"
#include "common/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

using quorrel::draw::DrawRandom;
using quorrel::draw::SeededRandom;

namespace {

// Plays back fixed picks, to follow the algorithm step by step.
class ScriptedRandom final : public DrawRandom {
public:
    explicit ScriptedRandom(std::deque<std::int32_t> picks) : _picks(std::move(picks)) {}
    // The bounds are ignored, so a script must hold picks that fit each call. It must also be at
    // least as long as the number of calls, since front() on an empty deque is undefined.
    std::int32_t Range(std::int32_t, std::int32_t) override
    {
        std::int32_t next = _picks.front();
        _picks.pop_front();
        return next;
    }

private:
    std::deque<std::int32_t> _picks;
};

} // namespace

TEST(RealRaffleTest, WorkedExampleRestartsWholeAttempt)
{
    quorrel::log::Capture log;
    // Attempt 1: 1, 0, then 2 for position 2 (abandoned). Attempt 2: 2, 0, 1.
    ScriptedRandom random({1, 0, 0, 2, 0, 0});
    // The old content has the wrong length and values, so the comparison below also shows that the
    // draw replaces whatever the vector held.
    std::vector<std::int32_t> result{9, 9};
    // Each pick is an index into the members still left. In attempt 1, pick 1 of {0,1,2} gives 1,
    // pick 0 of {0,2} gives 0, and the last pick can only give 2. In attempt 2, pick 2 gives 2,
    // then pick 0 of {0,1} gives 0, and 1 remains.
    RealRaffle(3, result, random);
    EXPECT_EQ(result, (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_TRUE(log.has("REPETIMOS SORTEO:2 == 2"));
    EXPECT_TRUE(log.has("0:2"));
}

TEST(RealRaffleTest, ThreeMembersGiveOnlyTheTwoDerangementsAndBoth)
{
    quorrel::log::Capture quiet;
    SeededRandom random(42);
    std::map<std::vector<std::int32_t>, int> seen;
    std::vector<std::int32_t> result;
    for (int draw = 0; draw < 2000; ++draw) {
        RealRaffle(3, result, random);
        ++seen[result];
    }
    ASSERT_EQ(seen.size(), 2u);
    using Result = std::vector<std::int32_t>;
    // Each of the two results is expected about 1000 times in 2000 draws, with a standard
    // deviation near 22, so 800 leaves a wide margin. The fixed seed makes the counts repeatable.
    EXPECT_GT((seen[Result{1, 2, 0}]), 800);
    EXPECT_GT((seen[Result{2, 0, 1}]), 800);
}

TEST(RealRaffleTest, EveryDrawIsAPermutationWithoutFixedPoints)
{
    quorrel::log::Capture quiet;
    SeededRandom random(7);
    std::vector<std::int32_t> result;
    for (std::int32_t count : {2, 4, 5, 8, 13, 30}) {
        for (int draw = 0; draw < 200; ++draw) {
            RealRaffle(count, result, random);
            ASSERT_EQ(result.size(), static_cast<std::size_t>(count));
            // The set drops duplicates, so equal sizes mean that no giver repeats. With 0 as the
            // lowest and count - 1 as the highest, the count distinct values must then be exactly
            // 0 to count - 1.
            std::set<std::int32_t> givers(result.begin(), result.end());
            EXPECT_EQ(givers.size(), result.size());
            EXPECT_EQ(*givers.begin(), 0);
            EXPECT_EQ(*givers.rbegin(), count - 1);
            for (std::int32_t i = 0; i < count; ++i)
                EXPECT_NE(result[static_cast<std::size_t>(i)], i);
        }
    }
}

TEST(RealRaffleTest, FourMembersAreUniformOverTheNineDerangements)
{
    quorrel::log::Capture quiet;
    SeededRandom random(2026);
    std::map<std::vector<std::int32_t>, int> seen;
    std::vector<std::int32_t> result;
    for (int draw = 0; draw < 9000; ++draw) {
        RealRaffle(4, result, random);
        ++seen[result];
    }
    ASSERT_EQ(seen.size(), 9u);
    // 9000 draws over nine results give 1000 each, with a standard deviation near 30. Redrawing
    // only the clashing pick, rather than the whole attempt, would skew these counts.
    for (const auto& [permutation, times] : seen)
        EXPECT_NEAR(times, 1000, 150);
}

TEST(RealRaffleTest, SameSeedSameDraw)
{
    quorrel::log::Capture quiet;
    std::vector<std::int32_t> first, second;
    SeededRandom a(99), b(99);
    RealRaffle(10, first, a);
    RealRaffle(10, second, b);
    EXPECT_EQ(first, second);
}

TEST(RealRaffleTest, NoMembersOrOneMemberGiveEmptyResult)
{
    quorrel::log::Capture log;
    // Starting with one element proves that the call for zero members clears the vector. A lone
    // member could only draw itself, so no attempt could succeed; that case ends with a logged
    // error instead of restarting.
    std::vector<std::int32_t> result{1};
    RealRaffle(0, result);
    EXPECT_TRUE(result.empty());
    RealRaffle(-2, result);
    EXPECT_TRUE(result.empty());
    RealRaffle(1, result);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(log.has(quorrel::log::Level::Error, "SORTEO IMPOSIBLE: un solo participante"));
}

TEST(RealRaffleTest, CheckExceptionsAcceptsEveryResult) { EXPECT_TRUE(CheckExceptions()); }
