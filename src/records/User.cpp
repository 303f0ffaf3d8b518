/*
 * Fills a user's identity fields and edits its group list. AddGroup refuses an id already listed,
 * but Groups is public and the JSON reader fills it directly, so duplicates can still occur.
 */
#include "records/User.h"

#include "common/Log.h"

#include <algorithm>

User::User(std::string id, std::string displayName) : Id(std::move(id)), DisplayName(std::move(displayName)) {}

User::User(std::string id, std::string displayName, std::string email)
    : Id(std::move(id)), DisplayName(std::move(displayName)), Email(std::move(email))
{
}

bool User::AddGroup(const std::string& groupId)
{
    if (std::find(Groups.begin(), Groups.end(), groupId) != Groups.end()) {
        quorrel::log::error("GROUP " + groupId + " ALREADY EXISTS FOR USER " + Id);
        return false;
    }
    Groups.push_back(groupId);
    return true;
}

bool User::RemoveGroup(const std::string& idGroup)
{
    auto found = std::find(Groups.begin(), Groups.end(), idGroup);
    if (found == Groups.end())
        return false;
    // Erases one entry and keeps the order of the rest; a second copy of the id would remain.
    Groups.erase(found);
    return true;
}

void User::SetEmail(std::string email) { Email = std::move(email); }
