// The guards the network layer applies to client input before anything else touches it.

#include "server/net/JsonNesting.h"
#include "server/net/SharedState.h"

#include <gtest/gtest.h>

using namespace quorrel::server::net;

// maxDepth is the deepest nesting still accepted. {"a":{"b":[1]}} reaches 3, so it is too deep for
// 2 but would pass with 3.
TEST(JsonNesting, CountsOnlyBracketsOutsideStrings)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxDepth;
        bool tooDeep;
    };
    const std::vector<Case> cases = {
        {"flat", R"({"a":1,"b":[1,2]})", 2, false},
        {"one too deep", R"({"a":{"b":[1]}})", 2, true},
        {"exactly the limit", R"({"a":{"b":[]}})", 3, false},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, false},
        {"escaped quote inside a string", R"({"a":"\"[[[[","b":1})", 1, false},
        {"escaped backslash ends the string", R"({"a":"\\",  "b":[[1]]})", 2, true},
        {"siblings do not add up", "[[],[],[],[]]", 2, false},
        {"unbalanced closers", "]]]]}}}}[[", 1, true},
        {"a string never closed", R"(["[[[[)", 1, false},
        {"deep lists", std::string(100000, '[') + std::string(100000, ']'), kMaxJsonNesting, true},
        {"as deep as a valid message gets", std::string(40, '[') + std::string(40, ']'), kMaxJsonNesting, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonNestsDeeperThan(c.text, c.maxDepth), c.tooDeep) << c.name;
    }
}

// IPv4 addresses are kept whole, also when written as mapped IPv6. Other IPv6 addresses are cut to
// their first 64 bits, and text that is no address comes back unchanged.
TEST(ConnectionAddressKey, OneHostOneKey)
{
    EXPECT_EQ(connectionAddressKey("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(connectionAddressKey("::ffff:203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(connectionAddressKey("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    // Both share the first four groups, 2001:db8:1:2, and differ only in the half that is dropped.
    EXPECT_EQ(connectionAddressKey("2001:db8:1:2::9"), connectionAddressKey("2001:db8:1:2:ffff::1"));
    EXPECT_NE(connectionAddressKey("2001:db8:1:2::9"), connectionAddressKey("2001:db8:1:3::9"));
    EXPECT_EQ(connectionAddressKey("not an address"), "not an address");
}
