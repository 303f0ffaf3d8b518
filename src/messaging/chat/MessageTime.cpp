/*
 * Parses a day-first date, with or without a clock time, from left to right, and turns the result
 * into order keys and display text. ReadMessageDateTime trims the text and walks one Cursor over
 * it, each reader resuming where the last one stopped; only then do QDate and QTime judge whether
 * the numbers exist. Malformed text, an impossible day and an impossible hour therefore each give
 * their own message.
 */
#include "messaging/chat/MessageTime.h"

#include <cctype>
#include <string_view>

namespace quorrel::chat {

namespace {

// A small cursor over the text; every reader returns false without consuming on a mismatch.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    [[nodiscard]] bool done() const { return at == text.size(); }
    [[nodiscard]] bool digitHere() const { return !done() && std::isdigit(static_cast<unsigned char>(text[at])); }

    // Reads `minDigits` to `maxDigits` decimal digits; the number of digits read goes to `count`.
    bool number(int minDigits, int maxDigits, int& value, int* count = nullptr)
    {
        int digits = 0;
        int result = 0;
        while (digits < maxDigits && digitHere()) {
            result = result * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        // One digit beyond maxDigits is a mismatch too: "123" read with a maximum of 2 puts the
        // cursor back before the 1, rather than yielding 12 and leaving the 3 for the next reader.
        if (digits < minDigits || digitHere()) {
            at -= static_cast<std::size_t>(digits);
            return false;
        }
        value = result;
        if (count)
            *count = digits;
        return true;
    }
    bool any(std::string_view characters, char& which)
    {
        if (done() || characters.find(text[at]) == std::string_view::npos)
            return false;
        which = text[at++];
        return true;
    }
    bool exactly(char character)
    {
        if (done() || text[at] != character)
            return false;
        ++at;
        return true;
    }
    bool spaces()
    {
        const std::size_t start = at;
        while (!done() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        return at > start;
    }
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

TimeReading failure(const QString& why) { return {std::nullopt, why}; }

} // namespace

// Days are 86400 apart and the second of the day is at most 86399, so 23:59:59 is directly
// followed by the next midnight. Milliseconds are cut off.
std::int64_t WallClockTime::orderKey() const { return date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000; }

QString WallClockTime::dayText() const { return DayText(date); }

QString WallClockTime::clockText() const { return time.toString(QStringLiteral("HH:mm")); }

QString DayText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

TimeReading ReadMessageDateTime(const std::string& text)
{
    const QString bad = QStringLiteral(
        QT_TRANSLATE_NOOP("Notices", "La cadena no se reconoce como fecha y hora válidas (dd/MM/yyyy HH:mm:ss)"));
    // The cursor only views `text`, so it must not outlive the argument.
    Cursor in{trimmed(text)};
    if (in.text.empty())
        return failure(QStringLiteral(QT_TRANSLATE_NOOP("Notices", "La fecha y hora están vacías")));

    int day = 0;
    int month = 0;
    int year = 0;
    int yearDigits = 0;
    char separator = 0;
    // The second separator must repeat the first: 01-02-2024 passes, 01/02-2024 does not. A
    // three-digit year fits the 2 to 4 range and has to be refused separately.
    if (!in.number(1, 2, day) || !in.any("/-.", separator) || !in.number(1, 2, month) || !in.exactly(separator)
        || !in.number(2, 4, year, &yearDigits) || yearDigits == 3)
        return failure(bad);
    // Chosen by digits written, not by value: "49" becomes 2049 and "50" becomes 1950, while
    // "0049" stays the year 49.
    if (yearDigits == 2)
        year += year < 50 ? 2000 : 1900;

    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!in.done()) {
        if (!in.spaces() || !in.number(1, 2, hour) || !in.exactly(':') || !in.number(2, 2, minute))
            return failure(bad);
        // Seconds may be missing, but a colon once read demands two digits: "9:05" passes, "9:05:"
        // fails.
        if (in.exactly(':') && !in.number(2, 2, second))
            return failure(bad);
        if (!in.done())
            return failure(bad);
    }

    const QDate date(year, month, day);
    if (!date.isValid())
        return failure(QStringLiteral(QT_TRANSLATE_NOOP("Notices", "El día no existe en el calendario")));
    // 24:00:00 is refused here, since hours end at 23; a date alone arrives as 0, 0, 0 and passes.
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return failure(QStringLiteral(QT_TRANSLATE_NOOP("Notices", "La hora está fuera de rango")));
    return {WallClockTime{date, time}, {}};
}

} // namespace quorrel::chat
