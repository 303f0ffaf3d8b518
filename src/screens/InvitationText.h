#pragma once
// The ready text a member shares to invite someone to a group: the group's name, its short code
// (when it has one) and its long code, and how to join with them.

#include <QString>

#include <string>

namespace quorrel::screens {

// `shortCode` as stored ("K7QM3XPA"), or empty when the group has none.
[[nodiscard]] QString InvitationText(const std::string& groupName, const std::string& shortCode,
                                     const std::string& idGroup);

} // namespace quorrel::screens
