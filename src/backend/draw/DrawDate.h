#pragma once
// The text of a draw's moment (`RealDrawDate`): the culture's general date and time pattern ("G")
// as .NET defines it, its short date pattern, a space and its long time pattern ("04/01/2027
// 3:55:46" in Spain, "1/4/2027 3:55:46 AM" in the United States). These are not CLDR's short forms
// (Spain's "d/M/yy"), so the patterns of the usual cultures are listed here, in .NET's notation.
//
// A culture not listed gets a pattern of the same kind built from its own formats: the short date
// with a four-digit year (a two-digit "yy" is widened), and the long time without its time-zone name.
// Pure and thread-safe.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>

namespace quorrel::draw {

// A general pattern in .NET's notation (d, dd, M, MM, yyyy, H, HH, h, hh, m, mm, s, ss, tt, quoted
// text) with the culture's designators for "tt".
struct GeneralPattern {
    QString pattern;
    QString am;
    QString pm;
    bool operator==(const GeneralPattern&) const = default;
};

[[nodiscard]] GeneralPattern GeneralPatternOf(const QLocale& locale);
[[nodiscard]] std::string GeneralDateTime(const QDateTime& when, const QLocale& locale);

} // namespace quorrel::draw
