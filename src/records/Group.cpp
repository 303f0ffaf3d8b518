/*
 * Fills a new group, leaving its id empty and its state open, and removes members by id.
 */
#include "records/Group.h"

#include <algorithm>

Group::Group(std::string groupName, std::vector<std::string> members, std::string drawDate, std::string giftDate,
             std::string presupuesto, std::string adminUser)
    : GroupName(std::move(groupName)), Members(std::move(members)), AdminUser(std::move(adminUser)),
      DrawDate(std::move(drawDate)), GiftDate(std::move(giftDate)), Presupuesto(std::move(presupuesto))
{
}

bool Group::RemoveMember(const std::string& idUser)
{
    auto found = std::find(Members.begin(), Members.end(), idUser);
    if (found == Members.end())
        return false;
    // Later members move up one place: removing b from a, b, c puts c at position 1.
    Members.erase(found);
    return true;
}
