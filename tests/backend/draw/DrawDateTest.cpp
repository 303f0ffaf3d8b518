// The draw's moment in the culture's general date and time pattern.
#include "backend/draw/DrawDate.h"

#include <gtest/gtest.h>

namespace quorrel::draw {
namespace {

TEST(DrawDateTest, EachCulturesGeneralPattern)
{
    const QDateTime morning(QDate(2027, 1, 4), QTime(3, 55, 46));
    const QDateTime evening(QDate(2026, 12, 24), QTime(20, 15, 0));
    const QDateTime midnight(QDate(2027, 1, 4), QTime(0, 5, 0));
    const QDateTime noon(QDate(2027, 1, 4), QTime(12, 0, 0));
    struct Case {
        const char* culture;
        QDateTime when;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"es_ES", morning, "04/01/2027 3:55:46"},        {"es_ES", evening, "24/12/2026 20:15:00"},
        {"es_MX", morning, "04/01/2027 03:55:46 a. m."}, {"es_MX", evening, "24/12/2026 08:15:00 p. m."},
        {"en_US", morning, "1/4/2027 3:55:46 AM"},       {"en_US", evening, "12/24/2026 8:15:00 PM"},
        {"en_US", midnight, "1/4/2027 12:05:00 AM"},     {"en_US", noon, "1/4/2027 12:00:00 PM"},
        {"en_GB", morning, "04/01/2027 03:55:46"},       {"en_GB", evening, "24/12/2026 20:15:00"},
        {"fr_FR", morning, "04/01/2027 03:55:46"},       {"de_DE", morning, "04.01.2027 03:55:46"},
        {"de_DE", evening, "24.12.2026 20:15:00"},       {"ja_JP", evening, "2026/12/24 20:15:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralDateTime(c.when, QLocale(QString::fromLatin1(c.culture))), c.text)
            << c.culture << " " << c.when.toString(Qt::ISODate).toStdString();
}

// A culture without a listed pattern: its own short date (four-digit year) and long time, no zone.
TEST(DrawDateTest, AnotherCultureGetsAPatternOfTheSameKind)
{
    const QLocale locale(QLocale::Swedish, QLocale::Sweden);
    const GeneralPattern general = GeneralPatternOf(locale);
    EXPECT_EQ(general.pattern, "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(GeneralDateTime(QDateTime(QDate(2027, 1, 4), QTime(3, 55, 46)), locale), "2027-01-04 03:55:46");
    // A C locale (an unset system culture) still writes a full date and time.
    const std::string plain = GeneralDateTime(QDateTime(QDate(2027, 1, 4), QTime(15, 5, 6)), QLocale::c());
    EXPECT_NE(plain.find("2027"), std::string::npos) << plain;
    EXPECT_NE(plain.find("05:06"), std::string::npos) << plain;
}

} // namespace
} // namespace quorrel::draw
