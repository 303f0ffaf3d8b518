#pragma once
// Reading a message's sending time ("dd/MM/yyyy HH:mm:ss", the sender's local time) the way a
// Spanish (es-ES) reader does: day first, then month, then year.
//
// Accepted, after trimming white space: a date of day, month and year separated by "/", "-" or "."
// (one or two digits for day and month, four or two digits for the year; a two-digit year 00-49 is
// 20xx and 50-99 is 19xx), optionally followed by white space and a time "H:mm" or "H:mm:ss"
// (24-hour clock). A date without a time is read as 00:00:00. Anything else, and a day or time
// that does not exist, is an error with a Spanish description.
//
// The result is the wall-clock time as written, not an instant: ordering and day grouping follow
// what the sender's clock showed, so a daylight-saving change cannot reorder or regroup messages.
// Pure functions; safe on any thread.

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <string>

namespace quorrel::chat {

struct WallClockTime {
    QDate date;
    QTime time;

    // Seconds on one continuous scale, for ordering; equal for equal wall-clock times.
    [[nodiscard]] std::int64_t orderKey() const;
    // The start (00:00:00) of the same day.
    [[nodiscard]] WallClockTime startOfDay() const { return {date, QTime(0, 0)}; }
    // "dd/MM/yyyy", the form in which days are compared.
    [[nodiscard]] QString dayText() const;
    // "HH:mm", the form in which a message's time is shown.
    [[nodiscard]] QString clockText() const;

    bool operator==(const WallClockTime&) const = default;
};

struct TimeReading {
    std::optional<WallClockTime> value;
    QString error; // why it could not be read; empty when `value` is set
};

[[nodiscard]] TimeReading ReadMessageDateTime(const std::string& text);

// The day form "dd/MM/yyyy" of a date (the separator check's "today").
[[nodiscard]] QString DayText(const QDate& date);

} // namespace quorrel::chat
