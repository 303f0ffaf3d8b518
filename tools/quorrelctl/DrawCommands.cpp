// quorrelctl draw: one draw result for N members, one giver position per line.

#include "CommandGroup.h"

#include "backend/draw/RealRaffle.h"

#include <charconv>

namespace quorrel::ctl {
namespace {

// Far above any gift exchange among friends; keeps a typo from running for minutes.
constexpr std::int32_t MaxMembers = 100000;

template <typename Number>
Number parseNumber(const std::string& text, const char* what)
{
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    return value;
}

} // namespace

int DrawMain(const Args& arguments)
{
    Args args = arguments;
    auto seed = TakeOption(args, "--seed");
    ExpectAtMost(args, 1, "draw N [--seed S]");
    if (args.empty())
        throw UsageError("the number of members is missing");
    auto count = parseNumber<std::int32_t>(args[0], "N");
    if (count < 0 || count == 1 || count > MaxMembers)
        throw UsageError("N must be 0 or between 2 and " + std::to_string(MaxMembers));

    std::vector<std::int32_t> result;
    if (seed) {
        draw::SeededRandom random(parseNumber<std::uint64_t>(*seed, "the seed"));
        RealRaffle(count, result, random);
    } else {
        RealRaffle(count, result);
    }
    std::string lines;
    for (auto giver : result)
        lines += std::to_string(giver) + "\n";
    WriteOutput(std::nullopt, lines);
    return 0;
}

} // namespace quorrel::ctl
