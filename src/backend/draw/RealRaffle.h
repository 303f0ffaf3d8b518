#pragma once
// The draw's pairing algorithm: a uniformly random permutation of member positions without fixed
// points. Entry i of the result is the position of the member who gives a present to member i.
//
// Each attempt walks a random ordering of the positions; an attempt in which some member would draw
// their own position is abandoned whole ("REPETIMOS SORTEO:<pick> == <i>") and started again, which
// keeps the result uniform. A mismatch is never repaired by drawing again for the same position.
//
// Thread-safety: RealRaffle touches only its arguments; one DrawRandom must not be shared between
// threads without a lock.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace quorrel::draw {

// Uniform integers in a half-open range; the test seam of the draw.
class DrawRandom {
public:
    virtual ~DrawRandom() = default;
    // A uniform integer r with minInclusive <= r < maxExclusive (maxExclusive > minInclusive).
    virtual std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive) = 0;
};

// A reproducible source for tests and `quorrelctl draw --seed`.
class SeededRandom final : public DrawRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : _engine(seed) {}
    std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive) override;

private:
    std::mt19937_64 _engine;
};

// A source seeded from the system's random device, one per thread.
[[nodiscard]] DrawRandom& SystemRandom();

} // namespace quorrel::draw

// Writes the draw result for `count` members into `indexList` (replacing its contents).
// `count` <= 0 gives an empty list. `count` == 1 has no result (nobody else to give to): the list
// stays empty and an error line is logged, instead of retrying for ever.
void RealRaffle(std::int32_t count, std::vector<std::int32_t>& indexList,
                quorrel::draw::DrawRandom& random = quorrel::draw::SystemRandom());

// The acceptance test the draw applies to each result of RealRaffle; it accepts every result.
[[nodiscard]] bool CheckExceptions();
