#pragma once
// The text of a draw's moment (`RealDrawDate`): the culture's general date and time pattern, that
// is its short date followed by its long time, as the culture writes them ("24/12/2026 20:15:00"
// in Spain, "12/24/2026 8:15:00 PM" in the United States).
//
// From the culture's own formats: the short date with a four-digit year (a two-digit "yy" is
// widened, so the year reads unambiguously), and the long time without its time-zone name.
// Pure and thread-safe.

#include <QDateTime>
#include <QLocale>

#include <string>

namespace quorrel::draw {

[[nodiscard]] QString GeneralDateTimeFormat(const QLocale& locale);
[[nodiscard]] std::string GeneralDateTime(const QDateTime& when, const QLocale& locale);

} // namespace quorrel::draw
