#pragma once
// One member of a chat. Plain record: not synchronised.

#include <string>

namespace Beans {

struct MemberChat {
    std::string idUser;
    bool visible = false; // whether the other member may see this member's name

    MemberChat() = default;
    MemberChat(std::string idUser, bool visible) : idUser(std::move(idUser)), visible(visible) {}

    bool operator==(const MemberChat&) const = default;
};

} // namespace Beans
