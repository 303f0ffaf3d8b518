/*
 * Checks the one form in which tree values are kept: scalars, or objects without nulls, empty
 * children or lists. normalizedTreeValue brings a written value into that form, and treeValueError
 * reports keys and depths that are not allowed. writeTreeValue changes a tree in place and must
 * leave it in the same form, and findTreeValue reads nodes back by path.
 */
#include "common/TreeValue.h"

#include <gtest/gtest.h>

namespace quorrel::common {
namespace {

using nlohmann::json;

TEST(TreeValue, NormalizesToStoredForm)
{
    struct Case {
        const char* name;
        json written;
        json stored;
    };
    // Dropping works from the inside out: in {"a":{"b":{}},"c":1}, b is nothing, which leaves a
    // empty, so a vanishes too. List items keep their index as key, so a null in the middle leaves
    // a gap: "0" and "2".
    const std::vector<Case> cases{
        {"scalar", 5, 5},
        {"null children dropped", {{"a", 1}, {"b", nullptr}}, {{"a", 1}}},
        {"empty object is nothing", json::object(), nullptr},
        {"empty list is nothing", json::array(), nullptr},
        {"objects left empty vanish", {{"a", {{"b", json::object()}}}, {"c", 1}}, {{"c", 1}}},
        {"list becomes numbered children", json::array({"x", nullptr, "z"}), {{"0", "x"}, {"2", "z"}}},
        {"nested lists", {{"l", json::array({json::array({1})})}}, {{"l", {{"0", {{"0", 1}}}}}}},
        {"priority wrapper unwrapped", {{".value", 3}, {".priority", 1}}, 3},
        {"priority dropped", {{"a", 1}, {".priority", 1}}, {{"a", 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizedTreeValue(c.written), c.stored) << c.name;
}

TEST(TreeValue, ReportsBadKeysAndDepth)
{
    EXPECT_EQ(treeValueError({{"a", {{"b", 1}}}}, 32), "");
    EXPECT_NE(treeValueError({{"a", {{"b.c", 1}}}}, 32), "");
    EXPECT_NE(treeValueError({{"", 1}}, 32), "");
    // The loop wraps the scalar three times, giving {"k":{"k":{"k":1}}}. Depth counts the keys
    // above the leaf, so a limit of 3 accepts it and 2 does not.
    json deep = 1;
    for (int i = 0; i < 3; ++i)
        deep = json{{"k", deep}};
    EXPECT_EQ(treeValueError(deep, 3), "");
    EXPECT_EQ(treeValueError(deep, 2), "value is nested deeper than 32 keys");
}

TEST(TreeValue, WritesKeepTheStoredForm)
{
    struct Case {
        const char* name;
        json before;
        const char* path;
        json value;
        json after;
    };
    // Writing null removes. Taking /a/b/c out of {"a":{"b":{"c":1}},"d":1} empties b and then a,
    // so both go and only d stays. A removal must not create parents or replace a leaf on its way,
    // whereas writing a real value below a leaf turns that leaf into an object.
    const std::vector<Case> cases{
        {"set into nothing", nullptr, "/a/b", 1, {{"a", {{"b", 1}}}}},
        {"leaf on the way becomes an object", {{"a", 5}}, "/a/b", 1, {{"a", {{"b", 1}}}}},
        {"replace a subtree", {{"a", {{"b", 1}, {"c", 2}}}}, "/a", "x", {{"a", "x"}}},
        {"remove prunes empty parents", json::parse(R"({"a":{"b":{"c":1}},"d":1})"), "/a/b/c", nullptr, {{"d", 1}}},
        {"remove the last child leaves nothing", {{"a", {{"b", 1}}}}, "/a/b", nullptr, nullptr},
        {"remove keeps siblings", {{"a", {{"b", 1}, {"c", 2}}}}, "/a/b", nullptr, {{"a", {{"c", 2}}}}},
        {"remove something absent", {{"a", 1}}, "/x/y", nullptr, {{"a", 1}}},
        {"remove below a leaf", {{"a", 1}}, "/a/b", nullptr, {{"a", 1}}},
        {"root", {{"a", 1}}, "/", {{"b", 2}}, {{"b", 2}}},
    };
    for (const auto& c : cases) {
        // The write works in place, so each case gets its own copy of the starting tree.
        json root = c.before;
        writeTreeValue(root, *TreePath::parse(c.path), c.value);
        EXPECT_EQ(root, c.after) << c.name;
    }
}

TEST(TreeValue, FindsNodes)
{
    const json root = {{"a", {{"b", 1}}}};
    ASSERT_NE(findTreeValue(root, *TreePath::parse("/a/b")), nullptr);
    EXPECT_EQ(*findTreeValue(root, *TreePath::parse("/a/b")), 1);
    EXPECT_EQ(findTreeValue(root, *TreePath::parse("/a/x")), nullptr);
    EXPECT_EQ(findTreeValue(root, *TreePath::parse("/a/b/c")), nullptr);
    // A null tree holds nothing, so even the root path finds no node.
    EXPECT_EQ(findTreeValue(json(), TreePath()), nullptr);
}

} // namespace
} // namespace quorrel::common
