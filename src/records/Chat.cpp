/*
 * Answers who belongs to a chat, who is shown in it and whether it is really one of a group's
 * chats. IsChatOf combines the other checks and compares the chat with the group's own Chats and
 * Pairings, so a record that merely carries the group's id is not accepted. RemoveMember is the
 * one method here that changes the record.
 */
#include "records/Chat.h"

#include "common/Log.h"
#include "records/Group.h"

#include <algorithm>

std::string_view ChatTypeName(ChatType type) { return type == ChatType::Personal ? "Personal" : "All"; }

Chat::Chat(std::string idChat, std::string idGroup, std::vector<Beans::MemberChat> members,
           std::optional<std::string> type)
    : IdChat(std::move(idChat)), IdGroup(std::move(idGroup)),
      Type(type && !type->empty() ? std::move(*type) : std::string(ChatTypeName(ChatType::All))),
      Members(std::move(members))
{
}

bool Chat::ContainsUser(const std::string& idUser) const
{
    return std::any_of(Members.begin(), Members.end(), [&](const auto& m) { return m.idUser == idUser; });
}

bool Chat::isUserVisible(const std::string& idUser) const
{
    for (const auto& member : Members)
        if (member.idUser == idUser)
            return member.visible;
    // A sender who is not a member counts as hidden.
    quorrel::log::error("GETUSERVISIBILITY: USUARIO NO ENCONTRADO:" + idUser + " en chat " + IdChat);
    return false;
}

std::optional<std::string> Chat::GetVisibleMember() const
{
    if (Members.size() > 2) {
        quorrel::log::error("Chat con más de 2 personas");
        return std::nullopt;
    }
    // Also reached with one member or none; when nobody is visible the result is none, without a
    // log entry.
    for (const auto& member : Members)
        if (member.visible)
            return member.idUser;
    return std::nullopt;
}

bool Chat::MatchesPairingOf(const std::vector<Pairing>& pairings, const std::string& idUser) const
{
    if (Type != ChatTypeName(ChatType::Personal) || Members.size() != 2)
        return false;
    return std::any_of(pairings.begin(), pairings.end(), [&](const Pairing& pairing) {
        if (pairing.Secret != idUser && pairing.Visible != idUser)
            return false;
        // For Secret "a" and Visible "b", the members must be a hidden and b shown, in either
        // order; both shown does not match.
        const Beans::MemberChat hidden(pairing.Secret, false);
        const Beans::MemberChat shown(pairing.Visible, true);
        return (Members[0] == hidden && Members[1] == shown) || (Members[0] == shown && Members[1] == hidden);
    });
}

bool Chat::IsGroupChatOf(const Group& group) const
{
    // The empty test must precede front(), which is undefined on an empty vector.
    return Type == ChatTypeName(ChatType::All) && IdGroup == group.IdGroup && !group.Chats.empty()
        && group.Chats.front() == IdChat;
}

bool Chat::IsChatOf(const std::string& idUser, const Group& group) const
{
    return ContainsUser(idUser) && IdGroup == group.IdGroup
        && (IsGroupChatOf(group) || MatchesPairingOf(group.Pairings, idUser));
}

bool Chat::RemoveMember(const std::string& idUser)
{
    auto found = std::find_if(Members.begin(), Members.end(), [&](const auto& m) { return m.idUser == idUser; });
    if (found == Members.end())
        return false;
    // Later members move up one place, and a second entry with the same id stays.
    Members.erase(found);
    return true;
}
