#pragma once
// A gift exchange, stored whole under groups/{IdGroup}. Its id is also the code others type to join.
// Plain record: not synchronised.

#include "records/Pairing.h"

#include <string>
#include <vector>

struct Group {
    // Stored as its integer.
    enum class GroupType : int { abierto = 0, cerrado = 1, publicado = 2, archivado = 3 };

    std::string IdGroup;
    std::string GroupName;
    std::vector<std::string> Members; // the draw pairs members by position in this list
    std::vector<std::string> Chats;   // the group chat first, then the draw's personal chats
    std::string AdminUser;
    GroupType State = GroupType::abierto;
    std::string DrawDate; // "dd/MM/yyyy"
    std::string GiftDate; // "dd/MM/yyyy"
    std::vector<Pairing> Pairings;
    std::string RealDrawDate; // the device's general date-and-time pattern at the draw
    std::string Presupuesto;

    Group() = default;
    Group(std::string groupName, std::vector<std::string> members, std::string drawDate, std::string giftDate,
          std::string presupuesto, std::string adminUser);

    // Removes the first occurrence; false when the id is not a member.
    bool RemoveMember(const std::string& idUser);

    bool operator==(const Group&) const = default;
};
