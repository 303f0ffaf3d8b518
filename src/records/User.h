#pragma once
// A user of the app, stored whole under users/{Id}.
// Plain record: not synchronised; build and change it on one thread at a time.

#include <optional>
#include <string>
#include <vector>

struct User {
    std::string Id;
    std::string DisplayName;
    std::string Email;
    std::vector<std::string> Groups;
    // The phone number the person gave in the profile (international form), stored as
    // users/{Id}/PhoneNumber so contacts can find them. Absent in records that never had one; it
    // is written back only when present, after the keys above, so whole-record rewrites keep it.
    std::optional<std::string> PhoneNumber;

    User() = default;
    User(std::string id, std::string displayName);
    User(std::string id, std::string displayName, std::string email);

    // Appends the group id; when it is already there, logs
    // "GROUP <id> ALREADY EXISTS FOR USER <Id>" as an error and returns false.
    bool AddGroup(const std::string& groupId);
    // Removes the first occurrence; false when the id is not in the list.
    bool RemoveGroup(const std::string& idGroup);
    void SetEmail(std::string email);

    bool operator==(const User&) const = default;
};
