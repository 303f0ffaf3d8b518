// Path names of the stored tree and the check that keeps ids from reaching other nodes.
#include "records/TreePaths.h"

#include <gtest/gtest.h>

using namespace quorrel::records::paths;

// Compares path builders with literal paths, in which the id stands unchanged between slashes and
// no slash leads or trails. It then checks ids that must be refused: IsValidKey returns false for
// them, and a builder throws InvalidKeyError instead of returning a path.
TEST(TreePathsTest, BuildsEveryPath)
{
    EXPECT_EQ(userPath("u1"), "users/u1");
    EXPECT_EQ(userDisplayNamePath("u1"), "users/u1/DisplayName");
    EXPECT_EQ(userGroupsPath("u1"), "users/u1/Groups");
    EXPECT_EQ(groupPath("-Nabc"), "groups/-Nabc");
    EXPECT_EQ(groupStatePath("g"), "groups/g/State");
    EXPECT_EQ(groupChatsPath("g"), "groups/g/Chats");
    EXPECT_EQ(exclusionsPath("g"), "exclusions/g");
    EXPECT_EQ(exclusionPath("g", "k"), "exclusions/g/k");
    EXPECT_EQ(historyPath("g"), "history/g");
    EXPECT_EQ(chatPath("c"), "chats/c");
    EXPECT_EQ(chatMessagesPath("c"), "chats/c/Messages");
    EXPECT_EQ(messagePath("m"), "messages/m");
    EXPECT_EQ(messageReadersPath("m"), "messages/m/remainingReaders");
    EXPECT_EQ(messageReaderPath("m", "u1"), "messages/m/remainingReaders/u1");
}

TEST(TreePathsTest, RefusesIdsThatWouldNameAnotherNode)
{
    for (const char* bad : {"", "a/b", "..", "a.b", "a#", "$x", "[0]", "a]", "tab\there"}) {
        EXPECT_FALSE(IsValidKey(bad)) << bad;
        EXPECT_THROW((void)groupPath(bad), InvalidKeyError) << bad;
    }
    // The second id is checked as well as the first, valid one.
    EXPECT_THROW((void)messageReaderPath("m", "../users"), InvalidKeyError);
    // Length alone is enough to refuse a key, even when each character is allowed.
    EXPECT_FALSE(IsValidKey(std::string(769, 'a')));
    EXPECT_TRUE(IsValidKey("-NxYz_09-ABC"));
    // Bytes above ASCII are accepted, so the check for control characters must not catch them
    // where char is signed.
    EXPECT_TRUE(IsValidKey("José"));
}
