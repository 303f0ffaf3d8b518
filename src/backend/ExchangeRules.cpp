/*
 * Translates rules written with member ids into pairs of positions in the members list, then asks
 * the draw code whether a draw is left. PlanDraw tries the exclusions together with the past pairs
 * and gives up the past pairs if that leaves no draw.
 */
#include "backend/ExchangeRules.h"

#include <algorithm>

namespace quorrel::backend {
namespace {

std::int32_t positionOf(const std::vector<std::string>& members, const std::string& id)
{
    const auto found = std::find(members.begin(), members.end(), id);
    return found == members.end() ? -1 : static_cast<std::int32_t>(found - members.begin());
}

} // namespace

std::vector<draw::ForbiddenPair> ForbiddenPairs(const std::vector<std::string>& members,
                                                const std::vector<Exclusion>& exclusions)
{
    std::vector<draw::ForbiddenPair> forbidden;
    for (const Exclusion& exclusion : exclusions) {
        // With members A, B, C, an exclusion from A to B becomes {0, 1}; one that names D gets -1
        // and is skipped.
        const std::int32_t giver = positionOf(members, exclusion.Giver);
        const std::int32_t receiver = positionOf(members, exclusion.Receiver);
        if (giver >= 0 && receiver >= 0)
            forbidden.push_back({giver, receiver});
    }
    return forbidden;
}

bool DrawPossibleWith(const std::vector<std::string>& members, const std::vector<Exclusion>& exclusions)
{
    return draw::DrawPossible(
        draw::AllowedPairs(static_cast<std::int32_t>(members.size()), ForbiddenPairs(members, exclusions)));
}

DrawPlan PlanDraw(const std::vector<std::string>& members, const std::vector<Exclusion>& exclusions,
                  const std::vector<Pairing>& previousPairings)
{
    const auto count = static_cast<std::int32_t>(members.size());
    std::vector<draw::ForbiddenPair> excluded = ForbiddenPairs(members, exclusions);
    std::vector<Exclusion> past;
    // A past pair is recast as an exclusion, Secret as giver and Visible as receiver, so the same
    // translation serves both.
    for (const Pairing& pairing : previousPairings)
        past.push_back({pairing.Secret, pairing.Visible});
    std::vector<draw::ForbiddenPair> everything = excluded;
    for (const draw::ForbiddenPair& pair : ForbiddenPairs(members, past))
        everything.push_back(pair);

    DrawPlan plan{.kind = DrawPlan::Kind::Constrained, .rules = draw::AllowedPairs(count, everything)};
    if (plan.rules.onlySelfExcluded()) {
        plan.kind = DrawPlan::Kind::Plain;
        return plan;
    }
    if (draw::DrawPossible(plan.rules))
        return plan;
    // If A may not give to B and gave to C last time, A has nobody left among three. Rebuilding
    // the rules from the exclusions alone frees C again.
    plan.rules = draw::AllowedPairs(count, excluded);
    plan.kind = draw::DrawPossible(plan.rules) ? DrawPlan::Kind::RepeatsHistory : DrawPlan::Kind::Impossible;
    return plan;
}

} // namespace quorrel::backend
