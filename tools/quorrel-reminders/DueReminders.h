#pragma once
// Which reminder mails are due on a given day, from the stored groups and what was already sent.
// Pure and thread-safe: reads JSON, decides, never talks to the server.
//
// Two kinds, recorded at reminders/{groupId}/{kind} as {"date": the date reminded of, "sentTo": {userId: true}}:
// - drawDay: on the draw date, to the administrator of a group still abierto;
// - giftInTwoDays: two days before the gift date, to every member.
// A record for another date (the date was changed since) counts as nothing sent.

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::reminders {

enum class ReminderKind { DrawDay, GiftInTwoDays };

// The key under reminders/{groupId}.
[[nodiscard]] const char* kindKey(ReminderKind kind);

struct DueReminder {
    std::string groupId;
    std::string groupName;
    ReminderKind kind;
    std::string date;                    // the reminded date as stored, "dd/MM/yyyy"
    std::vector<std::string> recipients; // user ids still to be sent this reminder
    nlohmann::json record;               // what reminders/{groupId}/{kind} holds now (rebuilt for a new date)
};

// "dd/MM/yyyy" as a calendar day; none when it does not parse or names no real day.
[[nodiscard]] std::optional<std::chrono::year_month_day> parseDayMonthYear(const std::string& text);

// `groups` is the "groups" node, `sent` the "reminders" node, `optedOut` the "reminderOptOut" node
// (each null when absent). A group whose needed date does not parse is skipped with a warning line.
[[nodiscard]] std::vector<DueReminder> dueReminders(const nlohmann::json& groups, const nlohmann::json& sent,
                                                    const nlohmann::json& optedOut, std::chrono::year_month_day today);

} // namespace quorrel::reminders
