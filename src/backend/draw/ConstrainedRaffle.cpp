#include "backend/draw/ConstrainedRaffle.h"

#include "common/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorrel::draw {
namespace {

// Picks spent on abandoned attempts before the random walk takes over: far more than any group
// whose valid results are not vanishingly rare needs (200 members with 4 forbidden givers each
// need about 15,000), and a few milliseconds of work.
constexpr std::int64_t kMaxAttemptPicks = 1'000'000;

// One attempt of RealRaffle's walk; false as soon as a pick is not allowed.
bool walkOnce(const AllowedPairs& rules, DrawRandom& random, std::vector<std::int32_t>& result,
              std::vector<std::int32_t>& candidates, std::int64_t& picks)
{
    result.clear();
    candidates.clear();
    for (std::int32_t position = 0; position < rules.count(); ++position)
        candidates.push_back(position);
    for (std::int32_t i = 0; i < rules.count(); ++i) {
        auto r = random.Range(0, static_cast<std::int32_t>(candidates.size()));
        std::int32_t pick = candidates[static_cast<std::size_t>(r)];
        ++picks;
        if (!rules.allowed(pick, i))
            return false;
        result.push_back(pick);
        candidates.erase(candidates.begin() + r);
    }
    return true;
}

// Metropolis walk from a valid result: propose exchanging the givers of two receivers, or
// rotating those of three, and keep the move when the result stays valid. The proposals are
// symmetric, so every reachable valid result is equally likely in the long run.
void randomWalk(const AllowedPairs& rules, DrawRandom& random, std::vector<std::int32_t>& givers)
{
    const std::int32_t n = rules.count();
    if (n < 3)
        return;
    const auto steps = static_cast<std::int64_t>(50.0 * n * (std::log(static_cast<double>(n)) + 1.0));
    auto at = [&](std::int32_t receiver) -> std::int32_t& { return givers[static_cast<std::size_t>(receiver)]; };
    for (std::int64_t step = 0; step < steps; ++step) {
        std::int32_t a = random.Range(0, n);
        std::int32_t b = random.Range(0, n - 1);
        if (b >= a)
            ++b;
        if (random.Range(0, 2) == 0) {
            if (rules.allowed(at(b), a) && rules.allowed(at(a), b))
                std::swap(at(a), at(b));
            continue;
        }
        std::int32_t c = random.Range(0, n - 2);
        for (std::int32_t taken : {std::min(a, b), std::max(a, b)})
            if (c >= taken)
                ++c;
        // a takes b's giver, b takes c's, c takes a's.
        if (rules.allowed(at(b), a) && rules.allowed(at(c), b) && rules.allowed(at(a), c)) {
            const std::int32_t first = at(a);
            at(a) = at(b);
            at(b) = at(c);
            at(c) = first;
        }
    }
}

} // namespace

AllowedPairs::AllowedPairs(std::int32_t count, const std::vector<ForbiddenPair>& forbidden)
    : _count(std::max<std::int32_t>(count, 0)), _forbiddenGivers(static_cast<std::size_t>(_count))
{
    for (const ForbiddenPair& pair : forbidden) {
        if (pair.giver < 0 || pair.giver >= _count || pair.receiver < 0 || pair.receiver >= _count
            || pair.giver == pair.receiver)
            continue;
        _forbiddenGivers[static_cast<std::size_t>(pair.receiver)].push_back(pair.giver);
        _onlySelf = false;
    }
    for (auto& givers : _forbiddenGivers) {
        std::sort(givers.begin(), givers.end());
        givers.erase(std::unique(givers.begin(), givers.end()), givers.end());
    }
}

bool AllowedPairs::allowed(std::int32_t giver, std::int32_t receiver) const
{
    if (giver == receiver)
        return false;
    const auto& forbidden = _forbiddenGivers[static_cast<std::size_t>(receiver)];
    return !std::binary_search(forbidden.begin(), forbidden.end(), giver);
}

std::vector<std::int32_t> AnyValidDraw(const AllowedPairs& rules)
{
    const std::int32_t n = rules.count();
    if (n < 2)
        return {};
    std::vector<std::int32_t> giverOf(static_cast<std::size_t>(n), -1);
    std::vector<std::int32_t> receiverOf(static_cast<std::size_t>(n), -1);
    auto match = [&](std::int32_t giver, std::int32_t receiver) {
        giverOf[static_cast<std::size_t>(receiver)] = giver;
        receiverOf[static_cast<std::size_t>(giver)] = receiver;
    };
    // The rotation by one is valid wherever nothing forbids it; augmenting paths mend the rest.
    for (std::int32_t receiver = 0; receiver < n; ++receiver) {
        const std::int32_t giver = (receiver + 1) % n;
        if (rules.allowed(giver, receiver))
            match(giver, receiver);
    }

    std::vector<std::int32_t> cameFrom(static_cast<std::size_t>(n)); // per giver: the receiver that reached it
    std::vector<char> seenGiver(static_cast<std::size_t>(n));
    std::vector<std::int32_t> queue;
    for (std::int32_t start = 0; start < n; ++start) {
        if (giverOf[static_cast<std::size_t>(start)] >= 0)
            continue;
        std::fill(seenGiver.begin(), seenGiver.end(), 0);
        queue.assign(1, start);
        std::int32_t freeGiver = -1;
        for (std::size_t next = 0; next < queue.size() && freeGiver < 0; ++next) {
            const std::int32_t receiver = queue[next];
            for (std::int32_t giver = 0; giver < n; ++giver) {
                if (seenGiver[static_cast<std::size_t>(giver)] || !rules.allowed(giver, receiver))
                    continue;
                seenGiver[static_cast<std::size_t>(giver)] = 1;
                cameFrom[static_cast<std::size_t>(giver)] = receiver;
                const std::int32_t heldBy = receiverOf[static_cast<std::size_t>(giver)];
                if (heldBy < 0) {
                    freeGiver = giver;
                    break;
                }
                queue.push_back(heldBy);
            }
        }
        if (freeGiver < 0)
            return {}; // `start` can take no giver without leaving another receiver without one
        // Flip the path: each receiver on it takes the giver that reached it from there.
        for (std::int32_t giver = freeGiver; giver >= 0;) {
            const std::int32_t receiver = cameFrom[static_cast<std::size_t>(giver)];
            const std::int32_t previous = giverOf[static_cast<std::size_t>(receiver)];
            match(giver, receiver);
            giver = receiver == start ? -1 : previous;
        }
    }
    return giverOf;
}

bool DrawPossible(const AllowedPairs& rules) { return !AnyValidDraw(rules).empty(); }

void ConstrainedRaffle(const AllowedPairs& rules, std::vector<std::int32_t>& indexList, DrawRandom& random)
{
    if (rules.onlySelfExcluded()) {
        RealRaffle(rules.count(), indexList, random);
        return;
    }
    indexList.clear();
    if (rules.count() <= 1)
        return;
    if (!DrawPossible(rules)) {
        quorrel::log::debug("SORTEO IMPOSIBLE CON EXCLUSIONES");
        return;
    }
    std::vector<std::int32_t> candidates;
    std::int64_t picks = 0;
    std::int64_t attempts = 0;
    while (picks < kMaxAttemptPicks) {
        ++attempts;
        if (walkOnce(rules, random, indexList, candidates, picks)) {
            quorrel::log::debug("SORTEO CON EXCLUSIONES: " + std::to_string(attempts) + " intentos");
            return;
        }
    }
    quorrel::log::debug("SORTEO CON EXCLUSIONES: paseo aleatorio tras " + std::to_string(attempts) + " intentos");
    indexList = AnyValidDraw(rules);
    randomWalk(rules, random, indexList);
}

} // namespace quorrel::draw
