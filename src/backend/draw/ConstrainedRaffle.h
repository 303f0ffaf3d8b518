#pragma once
// The draw when some givers must not give to some receivers (exclusions, last edition's pairs).
//
// ConstrainedRaffle walks exactly as RealRaffle does and abandons an attempt as soon as a pick is
// not allowed, the same way RealRaffle abandons one when a member would draw themselves. Every
// attempt follows a uniformly random ordering, so an accepted result is uniform over the valid
// results; with nothing forbidden it consumes the same random numbers and gives the same result
// as RealRaffle. When the valid results are so few that attempts keep failing (after a fixed
// amount of work), the result comes from a random walk over valid results instead (swaps and
// rotations of givers, each kept only when still valid), which is close to uniform.
//
// DrawPossible answers whether any valid result exists: a perfect matching of givers to
// receivers in the bipartite graph of allowed pairs.
//
// Thread-safety: pure functions of their arguments; one DrawRandom must not be shared between
// threads without a lock.

#include "backend/draw/RealRaffle.h"

#include <cstdint>
#include <vector>

namespace quorrel::draw {

// One pair that must not be drawn: the member at position `giver` gives to the one at `receiver`.
struct ForbiddenPair {
    std::int32_t giver = 0;
    std::int32_t receiver = 0;
    bool operator==(const ForbiddenPair&) const = default;
};

// Which givers each receiver may take, for `count` members: nobody gives to themselves, and no
// forbidden pair. Pairs naming a position outside 0..count-1 are ignored.
class AllowedPairs {
public:
    AllowedPairs(std::int32_t count, const std::vector<ForbiddenPair>& forbidden);

    [[nodiscard]] std::int32_t count() const { return _count; }
    [[nodiscard]] bool allowed(std::int32_t giver, std::int32_t receiver) const;
    // True when only the rule "nobody gives to themselves" applies.
    [[nodiscard]] bool onlySelfExcluded() const { return _onlySelf; }

private:
    std::int32_t _count;
    bool _onlySelf = true;
    std::vector<std::vector<std::int32_t>> _forbiddenGivers; // per receiver, sorted
};

// A valid result (entry i = giver of member i), or an empty list when there is none.
[[nodiscard]] std::vector<std::int32_t> AnyValidDraw(const AllowedPairs& rules);

[[nodiscard]] bool DrawPossible(const AllowedPairs& rules);

// Writes a random valid result into `indexList`; leaves it empty when none exists (or count <= 1).
void ConstrainedRaffle(const AllowedPairs& rules, std::vector<std::int32_t>& indexList,
                       DrawRandom& random = SystemRandom());

} // namespace quorrel::draw
