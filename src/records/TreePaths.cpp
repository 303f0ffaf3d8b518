/*
 * Builds the slash-separated paths of the stored tree. Each builder lists a fixed root name, the
 * caller's ids and sometimes a fixed child name; the ids pass through checked, which throws on a
 * bad one, and join then puts the segments together. The fixed names go in unchecked.
 */
#include "records/TreePaths.h"

#include <algorithm>

namespace quorrel::records::paths {
namespace {

// The database's own limit on key length.
constexpr std::size_t MaxKeyBytes = 768;

// Hands the same view back, so that it can wrap an id inside a join list. A bad id throws while
// the list is still being made, before any path exists. The view does not own its text, which must
// outlive the join call.
std::string_view checked(std::string_view key)
{
    if (!IsValidKey(key))
        throw InvalidKeyError(
            "not a valid tree key (empty, too long, or holding one of / . # $ [ ] or a control character)");
    return key;
}

// The slash goes in only once there is text before it, so paths have no leading slash: "groups",
// "g1" and "State" give "groups/g1/State".
std::string join(std::initializer_list<std::string_view> segments)
{
    std::string path;
    for (auto segment : segments) {
        if (!path.empty())
            path += '/';
        path += segment;
    }
    return path;
}

} // namespace

bool IsValidKey(std::string_view key)
{
    // The limit counts bytes, not characters: an accented letter takes two in UTF-8. A key of 768
    // bytes passes and one of 769 does not.
    if (key.empty() || key.size() > MaxKeyBytes)
        return false;
    return std::none_of(key.begin(), key.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would fall below
        // 0x20; without the cast, keys with accented letters would be refused.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']';
    });
}

std::string userPath(std::string_view userId) { return join({Users, checked(userId)}); }
std::string userDisplayNamePath(std::string_view userId) { return join({Users, checked(userId), child::DisplayName}); }
std::string userGroupsPath(std::string_view userId) { return join({Users, checked(userId), child::Groups}); }

std::string groupPath(std::string_view groupId) { return join({Groups, checked(groupId)}); }
std::string groupStatePath(std::string_view groupId) { return join({Groups, checked(groupId), child::State}); }
std::string groupChatsPath(std::string_view groupId) { return join({Groups, checked(groupId), child::Chats}); }

std::string exclusionsPath(std::string_view groupId) { return join({Exclusions, checked(groupId)}); }
std::string exclusionPath(std::string_view groupId, std::string_view key)
{
    return join({Exclusions, checked(groupId), checked(key)});
}
std::string historyPath(std::string_view groupId) { return join({History, checked(groupId)}); }
// Only the general key rules are checked here, not the form of a short code: "abc" gives
// "codes/abc". Testing with IsShortCode is up to the caller.
std::string codePath(std::string_view shortCode) { return join({Codes, checked(shortCode)}); }
std::string groupCodePath(std::string_view groupId) { return join({GroupCodes, checked(groupId)}); }
std::string wishListPath(std::string_view groupId, std::string_view userId)
{
    return join({WishLists, checked(groupId), checked(userId)});
}
std::string wishPath(std::string_view groupId, std::string_view userId, std::string_view key)
{
    return join({WishLists, checked(groupId), checked(userId), checked(key)});
}

std::string chatPath(std::string_view chatId) { return join({Chats, checked(chatId)}); }
std::string chatMembersPath(std::string_view chatId) { return join({Chats, checked(chatId), child::Members}); }
std::string chatMessagesPath(std::string_view chatId) { return join({Chats, checked(chatId), child::Messages}); }

std::string messagePath(std::string_view messageId) { return join({Messages, checked(messageId)}); }
std::string messageReadersPath(std::string_view messageId)
{
    return join({Messages, checked(messageId), child::RemainingReaders});
}
std::string messageReaderPath(std::string_view messageId, std::string_view userId)
{
    // The user id is itself the last key, as in "messages/m1/remainingReaders/u1", so the path
    // names one reader and not the whole list.
    return join({Messages, checked(messageId), child::RemainingReaders, checked(userId)});
}

} // namespace quorrel::records::paths
