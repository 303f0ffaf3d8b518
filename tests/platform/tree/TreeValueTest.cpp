/*
 * Checks the JSON helpers behind the tree on literal values, with no server or event loop: how
 * stored nodes are shown, how a write at a path reshapes them, and in which order children are
 * listed.
 */
#include "platform/tree/TreeValue.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace quorrel::tree::detail;

// A gap becomes null when enough positions are filled: keys 0 and 2 fill two of three, while 0 and
// 5 fill two of six and stay an object.
TEST(ExportedValue, ListPositionsBecomeArraysLikeTheSdk)
{
    struct Case {
        json stored;
        json shown;
    };
    const Case cases[] = {
        {json::parse(R"({"0":"a","1":"b"})"), json::parse(R"(["a","b"])")},
        {json::parse(R"({"0":"a","2":"c"})"), json::parse(R"(["a",null,"c"])")},
        {json::parse(R"({"0":"a","5":"f"})"), json::parse(R"({"0":"a","5":"f"})")}, // too sparse
        {json::parse(R"({"00":"a"})"), json::parse(R"({"00":"a"})")},               // not a position
        {json::parse(R"({"Members":{"0":{"idUser":"u"}},"Name":"x"})"),
         json::parse(R"({"Members":[{"idUser":"u"}],"Name":"x"})")},
        {json("text"), json("text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exported(c.stored), c.shown) << c.stored.dump();
}

TEST(TreeEdits, SetAtCreatesAndPrunes)
{
    json root = json::parse(R"({"a":{"b":1},"c":2})");
    setAt(root, {"a", "d", "e"}, json::parse(R"(["x"])"));
    EXPECT_EQ(root, json::parse(R"({"a":{"b":1,"d":{"e":{"0":"x"}}},"c":2})"));
    // Removing the last child empties e and then d, so both go; a survives until b is removed too.
    setAt(root, {"a", "d", "e", "0"}, nullptr);
    setAt(root, {"a", "b"}, nullptr);
    EXPECT_EQ(root, json::parse(R"({"c":2})"));
    setAt(root, {"c"}, nullptr);
    EXPECT_TRUE(root.is_null());
    EXPECT_EQ(valueAt(json::parse(R"({"a":{"b":1}})"), {"a", "b"}), json(1));
    EXPECT_TRUE(valueAt(json::parse(R"({"a":1})"), {"a", "b"}).is_null());
}

TEST(TreeEdits, ChildKeysInDatabaseOrder)
{
    // Integer keys come first by value, so 9 precedes 10; the rest follow as text.
    const json node = json::parse(R"({"b":1,"10":1,"9":1,"-1":1,"a":1,"-P9U":1})");
    EXPECT_EQ(childKeysInOrder(node), (std::vector<std::string>{"-1", "9", "10", "-P9U", "a", "b"}));
}
