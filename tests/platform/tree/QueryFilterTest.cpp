/*
 * Checks which children of a JSON node a query selects and in what order, using a small set of
 * records whose ordering field is a string, a number or missing. A table of bounds is run through
 * filterChildren, and a second test pins the order of values across JSON types on which those
 * selections depend.
 */
#include "platform/tree/QueryFilter.h"

#include <gtest/gtest.h>

using nlohmann::json;
using quorrel::common::TreePath;
using namespace quorrel::tree::detail;

namespace {

// Keeps the order in which filterChildren yields the children, since the expected lists check it
// too.
std::vector<std::string> keys(const json& node, const QueryBounds& bounds)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : filterChildren(node, bounds))
        result.push_back(key);
    return result;
}

const json users = json::parse(R"({
    "u1": {"Id": "u1", "PhoneNumber": "600"},
    "u2": {"Id": "u2", "PhoneNumber": "700"},
    "u3": {"Id": "u3", "PhoneNumber": "600"},
    "u4": {"Id": "u4"},
    "u5": {"Id": "u5", "PhoneNumber": 600}
})");

} // namespace

TEST(QueryFilter, BoundsAndLimits)
{
    const TreePath phone = *TreePath::parse("PhoneNumber");
    struct Case {
        QueryBounds bounds;
        std::vector<std::string> expected;
    };
    // Both bounds are inclusive. std::nullopt leaves a side open, whereas nullptr is a JSON null
    // and a real bound. By phone the full order is u4, u5, u1, u3, u2, with equal values ordered
    // by key. A limit of 2 takes u4 and u5; with the last flag it takes the final two, still
    // ascending: u3, u2.
    const Case cases[] = {
        {{phone, json("600"), json("600")}, {"u1", "u3"}}, // equal to a text, not the number
        {{phone, json(600), json(600)}, {"u5"}},
        {{phone, json("nobody"), json("nobody")}, {}},
        {{phone, nullptr, nullptr}, {"u4"}}, // missing orders as null
        {{phone, json("650"), std::nullopt}, {"u2"}},
        {{phone, std::nullopt, std::nullopt, 2}, {"u4", "u5"}}, // null < numbers < strings
        {{phone, std::nullopt, std::nullopt, 2, true}, {"u3", "u2"}},
        {{*TreePath::parse("Id"), json("u2"), json("u2")}, {"u2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(users, c.bounds), c.expected);
}

TEST(QueryFilter, ValueOrder)
{
    // Strings compare by character, so "10" precedes "9".
    const json ordered[] = {nullptr, false, true, -1.5, 2, "10", "9", json::object({{"a", 1}})};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_LT(compareValues(ordered[i], ordered[i + 1]), 0) << ordered[i].dump();
    // Integers and floating-point numbers compare by value, not by how they are stored.
    EXPECT_EQ(compareValues(json(2), json(2.0)), 0);
}
