// The draw's moment in the culture's general date and time pattern.
#include "backend/draw/DrawDate.h"

#include <gtest/gtest.h>

namespace quorrel::draw {
namespace {

TEST(DrawDateTest, ShortDateAndLongTimeAsEachCultureWritesThem)
{
    // The evening has an hour past noon, which en_US writes as 8:15:00 PM. The morning has a
    // one-digit day, month and hour, which show the padding and the order: 5/1/2027 in es_ES,
    // 1/5/2027 in en_US, 05.01.2027 in de_DE.
    const QDateTime evening(QDate(2026, 12, 24), QTime(20, 15, 0));
    const QDateTime morning(QDate(2027, 1, 5), QTime(9, 3, 7));
    struct Case {
        const char* culture;
        QDateTime when;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"es_ES", evening, "24/12/2026 20:15:00"},   {"es_ES", morning, "5/1/2027 9:03:07"},
        {"en_US", evening, "12/24/2026 8:15:00 PM"}, {"en_US", morning, "1/5/2027 9:03:07 AM"},
        {"de_DE", morning, "05.01.2027 09:03:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralDateTime(c.when, QLocale(QString::fromLatin1(c.culture))), c.text) << c.culture;
}

TEST(DrawDateTest, TheTextReadsBackWithItsOwnPattern)
{
    const QDateTime when(QDate(2026, 12, 24), QTime(20, 15, 0));
    for (const char* culture : {"es_ES", "en_US", "ja_JP", "fr_FR"}) {
        const QLocale locale{QString::fromLatin1(culture)};
        const QString text = QString::fromStdString(GeneralDateTime(when, locale));
        // The text is parsed with the pattern for the same locale, so both must agree on field
        // order, separators and the AM/PM mark. The year needs four digits too, because Qt by
        // default reads a two-digit 26 as 1926.
        EXPECT_EQ(locale.toDateTime(text, GeneralDateTimeFormat(locale)), when)
            << culture << ": " << text.toStdString();
    }
}

} // namespace
} // namespace quorrel::draw
