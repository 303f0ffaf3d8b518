/*
 * Works out which reminders are due today from the stored groups, the record of what was sent and
 * the opt-outs; it sends and stores nothing itself. Each group is parsed and its dates are
 * compared with today, then the candidates are filtered against the record and the opt-outs. A
 * result carries the record it was checked against, for the caller to continue. Bad data costs
 * only the group or the date concerned, with a warning.
 */
#include "DueReminders.h"

#include "records/JsonForm.h"

#include "common/Log.h"

#include <cstdio>

namespace quorrel::reminders {

namespace {

using namespace std::chrono;

// Gives a shared null for a missing key or a non-object, so lookups can be chained without checks.
// Otherwise the reference points into `node` and lives no longer than it.
const nlohmann::json& childOf(const nlohmann::json& node, const std::string& key)
{
    static const nlohmann::json none;
    if (!node.is_object())
        return none;
    auto found = node.find(key);
    return found == node.end() ? none : *found;
}

bool optedOut(const nlohmann::json& optOuts, const std::string& userId)
{
    const auto& flag = childOf(optOuts, userId);
    // Only a stored boolean true opts out; the text "true" does not.
    return flag.is_boolean() && flag.get<bool>();
}

// Adds the reminder when some recipient has not been sent it for this date yet.
void addWhenDue(std::vector<DueReminder>& due, const Group& group, ReminderKind kind, const std::string& date,
                const std::vector<std::string>& candidates, const nlohmann::json& sent, const nlohmann::json& optOuts)
{
    nlohmann::json record = childOf(childOf(sent, group.IdGroup), kindKey(kind));
    // A record for another date is replaced by an empty one, so when a group moves its date,
    // people already reminded are reminded again.
    if (!record.is_object() || childOf(record, "date") != date)
        record = {{"date", date}, {"sentTo", nlohmann::json::object()}};
    std::vector<std::string> recipients;
    for (const auto& userId : candidates) {
        if (!userId.empty() && !childOf(record, "sentTo").contains(userId) && !optedOut(optOuts, userId))
            recipients.push_back(userId);
    }
    if (!recipients.empty())
        due.push_back({group.IdGroup, group.GroupName, kind, date, std::move(recipients), std::move(record)});
}

} // namespace

const char* kindKey(ReminderKind kind) { return kind == ReminderKind::DrawDay ? "drawDay" : "giftInTwoDays"; }

std::optional<year_month_day> parseDayMonthYear(const std::string& text)
{
    unsigned dayNumber = 0;
    unsigned monthNumber = 0;
    int yearNumber = 0;
    char rest = 0;
    // The trailing %c must find nothing: a fourth match means extra text. 1/2/2025 is refused for
    // its length.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/'
        || std::sscanf(text.c_str(), "%2u/%2u/%4d%c", &dayNumber, &monthNumber, &yearNumber, &rest) != 3)
        return std::nullopt;
    year_month_day date{year{yearNumber}, month{monthNumber}, day{dayNumber}};
    // Refuses well-formed but impossible dates such as 31/02/2025.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::vector<DueReminder> dueReminders(const nlohmann::json& groups, const nlohmann::json& sent,
                                      const nlohmann::json& optOuts, year_month_day today)
{
    std::vector<DueReminder> due;
    if (!groups.is_object())
        return due;
    for (const auto& [groupId, stored] : groups.items()) {
        Group group;
        try {
            group = records::GroupFromJsonValue(stored);
        } catch (const records::JsonFormError& error) {
            log::warning("reminders: group " + groupId + " skipped: " + error.what());
            continue;
        }
        group.IdGroup = groupId;
        if (group.State == Group::GroupType::archivado)
            continue;
        if (group.State == Group::GroupType::abierto) {
            auto drawDate = parseDayMonthYear(group.DrawDate);
            if (!drawDate)
                log::warning("reminders: group " + groupId + " skipped: its DrawDate is not a dd/MM/yyyy date");
            else if (*drawDate == today)
                addWhenDue(due, group, ReminderKind::DrawDay, group.DrawDate, {group.AdminUser}, sent, optOuts);
        }
        // Checked for every group not archived, even after a bad DrawDate. Counting in days
        // crosses months: a gift date of 01/03/2025 is due on 27/02/2025.
        auto giftDate = parseDayMonthYear(group.GiftDate);
        if (!giftDate)
            log::warning("reminders: group " + groupId + " skipped: its GiftDate is not a dd/MM/yyyy date");
        else if (sys_days(*giftDate) - days(2) == sys_days(today))
            addWhenDue(due, group, ReminderKind::GiftInTwoDays, group.GiftDate, group.Members, sent, optOuts);
    }
    return due;
}

} // namespace quorrel::reminders
