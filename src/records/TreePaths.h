#pragma once
// Every path name of the stored tree, in one place: no other code spells a path by hand.
//
// Ids become path segments, so each builder checks its ids with IsValidKey and throws
// InvalidKeyError for an id that could change which node a path names (empty, "/", ".", "#", "$",
// "[", "]", control characters, or longer than 768 bytes). Callers that take an id from the user
// (a typed group code) check IsValidKey first and report the bad input.
// All functions are pure and thread-safe.

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorrel::records::paths {

class InvalidKeyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The children of the root.
inline constexpr std::string_view Users = "users";
inline constexpr std::string_view Groups = "groups";
inline constexpr std::string_view Chats = "chats";
inline constexpr std::string_view Messages = "messages";
// Data of the exchange rules, kept apart from the group records.
inline constexpr std::string_view Exclusions = "exclusions";
inline constexpr std::string_view History = "history";
// Each member's wish list, kept apart from the group records.
inline constexpr std::string_view WishLists = "wishlists";
// Short invitation codes: codes/{short} = group id, and groupCodes/{groupId} = its short code.
inline constexpr std::string_view Codes = "codes";
inline constexpr std::string_view GroupCodes = "groupCodes";

// Child names inside records.
namespace child {
inline constexpr std::string_view Id = "Id";
inline constexpr std::string_view DisplayName = "DisplayName";
inline constexpr std::string_view Email = "Email";
inline constexpr std::string_view Groups = "Groups";
inline constexpr std::string_view PhoneNumber = "PhoneNumber";
inline constexpr std::string_view State = "State";
inline constexpr std::string_view Members = "Members";
inline constexpr std::string_view Chats = "Chats";
inline constexpr std::string_view Pairings = "Pairings";
inline constexpr std::string_view Messages = "Messages";
inline constexpr std::string_view RemainingReaders = "remainingReaders";
} // namespace child

// Whether `key` may be used as one path segment.
[[nodiscard]] bool IsValidKey(std::string_view key);

// users/{userId} and its children.
[[nodiscard]] std::string userPath(std::string_view userId);
[[nodiscard]] std::string userDisplayNamePath(std::string_view userId);
[[nodiscard]] std::string userGroupsPath(std::string_view userId);

// groups/{groupId} and its children.
[[nodiscard]] std::string groupPath(std::string_view groupId);
[[nodiscard]] std::string groupStatePath(std::string_view groupId);
[[nodiscard]] std::string groupChatsPath(std::string_view groupId);

// exclusions/{groupId} and one exclusion under it; history/{groupId}.
[[nodiscard]] std::string exclusionsPath(std::string_view groupId);
[[nodiscard]] std::string exclusionPath(std::string_view groupId, std::string_view key);
[[nodiscard]] std::string historyPath(std::string_view groupId);

// wishlists/{groupId}/{userId} (one member's list) and one wish under it.
[[nodiscard]] std::string wishListPath(std::string_view groupId, std::string_view userId);
[[nodiscard]] std::string wishPath(std::string_view groupId, std::string_view userId, std::string_view key);

// codes/{shortCode} and groupCodes/{groupId}.
[[nodiscard]] std::string codePath(std::string_view shortCode);
[[nodiscard]] std::string groupCodePath(std::string_view groupId);

// chats/{chatId} and its children.
[[nodiscard]] std::string chatPath(std::string_view chatId);
[[nodiscard]] std::string chatMembersPath(std::string_view chatId);
[[nodiscard]] std::string chatMessagesPath(std::string_view chatId);

// messages/{messageId} and its readers.
[[nodiscard]] std::string messagePath(std::string_view messageId);
[[nodiscard]] std::string messageReadersPath(std::string_view messageId);
[[nodiscard]] std::string messageReaderPath(std::string_view messageId, std::string_view userId);

} // namespace quorrel::records::paths
