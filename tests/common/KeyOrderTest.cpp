#include "common/KeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorrel::common {
namespace {

TEST(KeyOrder, RecognizesExactlyTheInt32Keys)
{
    struct Case {
        std::string key;
        std::optional<std::int32_t> value;
    };
    // Leading zeros are accepted, so "007" and "7" share a value, but a plus sign or a space is
    // not. The values one past either end of the range show that overflow yields nullopt and does
    // not wrap.
    const std::vector<Case> cases{
        {"0", 0},
        {"7", 7},
        {"-3", -3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1a", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int32Key(c.key), c.value) << c.key;
}

TEST(KeyOrder, SortsIntegersNumericallyThenStringsByUtf16)
{
    // "\xF0\x9F\x98\x80" is U+1F600 (a surrogate pair in UTF-16, lead 0xD83D) and "\xEF\xBD\xA1"
    // is U+FF61: UTF-8 bytes put the emoji last, UTF-16 units put it before U+FF61.
    std::vector<std::string> keys{"b", "\xEF\xBD\xA1", "10", "a", "\xF0\x9F\x98\x80", "-5",
                                  "2", "07",           "7",  "A", "2147483648",       "-P9UY"};
    const std::vector<std::string> expected{
        "-5", "2", "7", "07", "10", "-P9UY", "2147483648", "A", "a", "b", "\xF0\x9F\x98\x80", "\xEF\xBD\xA1"};
    // keyOrder, which parses each key once, gives the same order as a sort by the comparison.
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    std::vector<std::string> byPositions;
    for (const std::size_t i : keyOrder(views))
        byPositions.push_back(keys[i]);
    EXPECT_EQ(byPositions, expected);
    std::sort(keys.begin(), keys.end(), KeyLess{});
    EXPECT_EQ(keys, expected);
}

TEST(KeyOrder, ComparesConsistently)
{
    const std::vector<std::string> keys{"1", "01", "-1", "x", "", "\xC3\xA9", "e"};
    for (const auto& a : keys) {
        EXPECT_EQ(compareKeys(a, a), 0) << a;
        // Swapping the arguments must swap the sign, or sorting with this order would be
        // undefined. The keys mix equal values, negatives, the empty key and non-ASCII text.
        for (const auto& b : keys)
            EXPECT_EQ(compareKeys(a, b) < 0, compareKeys(b, a) > 0) << a << " vs " << b;
    }
}

} // namespace
} // namespace quorrel::common
