/*
 * Checks how path texts become lists of keys and how such paths relate to each other. Parsing
 * either yields a path, whose text form is normalized, or refuses the input and explains why in an
 * optional error string. Ancestry, relative paths and parents are then worked out on whole keys,
 * not on the text.
 */
#include "common/TreePath.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorrel::common {
namespace {

TEST(TreePath, ParsesAndRefusesPaths)
{
    struct Case {
        std::string text;
        std::optional<std::string> normalized; // nullopt: refused
    };
    // Empty keys between slashes are dropped, so "a//b/" becomes "/a/b" and both "" and "//" mean
    // the root. Forbidden characters, control characters and malformed UTF-8 refuse the whole
    // path. A single key may be 768 long, but not 769.
    const std::vector<Case> cases{
        {"", "/"},
        {"//", "/"},
        {"/users/u1/Groups/0", "/users/u1/Groups/0"},
        {"a//b/", "/a/b"},
        {"/a b/\xC3\xB1", "/a b/\xC3\xB1"},
        {"/-P9UYeaAtX0ChCxC6AY3", "/-P9UYeaAtX0ChCxC6AY3"},
        {"/a.b", std::nullopt},
        {"/a$", std::nullopt},
        {"/a#", std::nullopt},
        {"/a[0]", std::nullopt},
        {"/a]", std::nullopt},
        {"/tab\there", std::nullopt},
        {"/del\x7F", std::nullopt},
        {"/bad\xFF", std::nullopt},      // not UTF-8
        {"/over\xC0\xAF", std::nullopt}, // overlong '/'
        {"/cut\xE2\x82", std::nullopt},  // truncated character
        {"/" + std::string(768, 'k'), "/" + std::string(768, 'k')},
        {"/" + std::string(769, 'k'), std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto path = TreePath::parse(c.text, &error);
        if (c.normalized) {
            ASSERT_TRUE(path) << c.text << ": " << error;
            EXPECT_EQ(path->toString(), *c.normalized);
        } else {
            EXPECT_FALSE(path) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(TreePath, LimitsDepthTo32Keys)
{
    std::string path;
    for (int i = 0; i < 32; ++i)
        path += "/k";
    // The error argument may be left out. Exactly 32 keys are still accepted; the limit refuses
    // the 33rd.
    EXPECT_TRUE(TreePath::parse(path));
    std::string error;
    EXPECT_FALSE(TreePath::parse(path + "/k", &error));
    EXPECT_EQ(error, "path is deeper than 32 keys");
}

// Error texts go back to clients inside JSON, so they must be valid UTF-8 even for bad input.
TEST(TreePath, ErrorTextsStayValidUtf8)
{
    // The two-byte character starts at byte 64 of its key in the second input and at byte 200 of
    // the path in the third. An error text that quoted only that many bytes would cut it in half.
    const std::vector<std::string> inputs{"/bad\xFF.", "/" + std::string(63, 'x') + "\xC3\xA9.",
                                          std::string(199, 'x') + "\xC3\xA9/a.b"};
    for (const auto& input : inputs) {
        std::string error;
        ASSERT_FALSE(TreePath::parse(input, &error));
        // dump() throws on invalid UTF-8, so it serves as the check here.
        EXPECT_NO_THROW((void)nlohmann::json(error).dump()) << error;
    }
}

TEST(TreePath, RelatesPaths)
{
    const TreePath a = *TreePath::parse("/a");
    const TreePath abc = *TreePath::parse("/a/b/c");
    // "/ab" starts with the text "/a" but is not below it, so a plain prefix comparison would give
    // the wrong answer.
    const TreePath ab2 = *TreePath::parse("/ab");
    EXPECT_TRUE(a.isAncestorOrSelf(abc));
    EXPECT_TRUE(a.isAncestorOrSelf(a));
    EXPECT_TRUE(TreePath().isAncestorOrSelf(a));
    EXPECT_FALSE(abc.isAncestorOrSelf(a));
    EXPECT_FALSE(a.isAncestorOrSelf(ab2));
    // The argument is the descendant, and the result leads from this path down to it. concat
    // undoes the step.
    EXPECT_EQ(a.relativeTo(abc).toString(), "/b/c");
    EXPECT_EQ(a.concat(a.relativeTo(abc)), abc);
    EXPECT_EQ(abc.parent().parent(), a);
    // The root is its own parent, so a loop that climbs with parent() must stop at the root by
    // itself.
    EXPECT_EQ(TreePath().parent(), TreePath());
}

} // namespace
} // namespace quorrel::common
