// quorrelctl draw: one draw result for N members, one giver position per line; with
// `--exclude G:R` (repeatable) member G never gives to member R.

#include "CommandGroup.h"

#include "backend/draw/ConstrainedRaffle.h"

#include <charconv>
#include <stdexcept>

namespace quorrel::ctl {
namespace {

// Far above any gift exchange among friends; keeps a typo from running for minutes.
constexpr std::int32_t MaxMembers = 100000;

// The whole text must be one number that fits the type. from_chars stops at the first character it
// can't use, so "12x" leaves end before the end of the text and is refused, as are a leading space
// or "+" and values out of range.
template <typename Number>
Number parseNumber(const std::string& text, const char* what)
{
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    return value;
}

// "G:R", two member positions below `count`.
draw::ForbiddenPair parsePair(const std::string& text, std::int32_t count)
{
    // Splits at the first colon; in "1:2:3" the receiver part is "2:3", which parseNumber then
    // refuses.
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        throw UsageError("--exclude takes <giver>:<receiver> (member positions), not \"" + text + "\"");
    const draw::ForbiddenPair pair{parseNumber<std::int32_t>(text.substr(0, colon), "GIVER"),
                                   parseNumber<std::int32_t>(text.substr(colon + 1), "RECEIVER")};
    if (pair.giver < 0 || pair.giver >= count || pair.receiver < 0 || pair.receiver >= count)
        throw UsageError("--exclude " + text + ": positions go from 0 to N-1");
    return pair;
}

} // namespace

int DrawMain(const Args& arguments)
{
    Args args = arguments;
    auto seed = TakeOption(args, "--seed");
    std::vector<std::string> excluded;
    // Each TakeOption call removes one pair from args, so the loop ends once none is left. Only
    // the member count may remain afterwards.
    while (auto pair = TakeOption(args, "--exclude"))
        excluded.push_back(*pair);
    ExpectAtMost(args, 1, "draw <count> [--seed <seed>] [--exclude <giver>:<receiver>]...");
    if (args.empty())
        throw UsageError("the number of members is missing");
    auto count = parseNumber<std::int32_t>(args[0], "N");
    // Zero members is accepted and prints nothing; a single member has nobody else to give to.
    if (count < 0 || count == 1 || count > MaxMembers)
        throw UsageError("N must be 0 or between 2 and " + std::to_string(MaxMembers));

    std::vector<draw::ForbiddenPair> forbidden;
    // Pairs are parsed only now because their range depends on count: with 3 members "0:2" passes
    // and "0:3" is refused.
    for (const std::string& pair : excluded)
        forbidden.push_back(parsePair(pair, count));
    const draw::AllowedPairs rules(count, forbidden);

    std::vector<std::int32_t> result;
    if (seed) {
        // The seed is an unsigned 64-bit number, so "-1" is a usage error.
        draw::SeededRandom random(parseNumber<std::uint64_t>(*seed, "the seed"));
        draw::ConstrainedRaffle(rules, result, random);
    } else {
        draw::ConstrainedRaffle(rules, result);
    }
    // An empty result means failure only when there are members. With two members and 0:1
    // excluded, member 0 has no one left to give to.
    if (count > 0 && result.empty())
        throw std::runtime_error("No hay ningún sorteo posible con estas exclusiones");
    std::string lines;
    for (auto giver : result)
        lines += std::to_string(giver) + "\n";
    WriteOutput(std::nullopt, lines);
    return 0;
}

} // namespace quorrel::ctl
