#pragma once
// A group chat ("All") or the personal chat of one pair ("Personal"), stored whole under chats/{IdChat}.
// Plain record: not synchronised.

#include "records/MemberChat.h"
#include "records/Pairing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Group;

// Only the member names are used, as the text of Chat::Type; the integers are never stored.
enum class ChatType : int { Personal = 0, All = 1 };

// "Personal" or "All".
[[nodiscard]] std::string_view ChatTypeName(ChatType type);

// The name a chat shows for a member it hides (the giver, in the receiver's eyes).
inline constexpr std::string_view kHiddenSenderName = "QUORREL";

struct Chat {
    std::string IdChat;
    std::string IdGroup;
    std::string Type;
    std::vector<Beans::MemberChat> Members;
    std::vector<std::string> Messages; // message ids in sending order

    Chat() = default;
    // An absent (or empty) type gives "All".
    Chat(std::string idChat, std::string idGroup, std::vector<Beans::MemberChat> members,
         std::optional<std::string> type = std::nullopt);

    [[nodiscard]] bool ContainsUser(const std::string& idUser) const;
    // The `visible` flag of the first member with this id. When there is none, logs
    // "GETUSERVISIBILITY: USUARIO NO ENCONTRADO:<id> en chat <IdChat>" as an error and returns false.
    [[nodiscard]] bool isUserVisible(const std::string& idUser) const;
    // For personal chats: the first visible member's id. With more than 2 members logs
    // "Chat con más de 2 personas" as an error and returns none.
    [[nodiscard]] std::optional<std::string> GetVisibleMember() const;
    // Whether this is the personal chat a pairing naming `idUser` makes at the draw: exactly its giver
    // (hidden) and its receiver (shown). Any other personal chat may be a member's forgery.
    [[nodiscard]] bool MatchesPairingOf(const std::vector<Pairing>& pairings, const std::string& idUser) const;
    // Whether this is `group`'s own group chat: the one its creator made with it, which the group lists
    // first. Any other chat of type "All" may be a member's forgery.
    [[nodiscard]] bool IsGroupChatOf(const Group& group) const;
    // Whether this is one of `idUser`'s chats in `group`: a chat the user is a member of, and the
    // group's own group chat or the one of a pair of its draw naming the user.
    [[nodiscard]] bool IsChatOf(const std::string& idUser, const Group& group) const;
    // Removes the first member with this id; false when there is none.
    bool RemoveMember(const std::string& idUser);

    bool operator==(const Chat&) const = default;
};
