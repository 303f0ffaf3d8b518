/*
 * Runs a table of stored strings through ShownText twice, once in its default single-line form and
 * once keeping lines, and compares both results with the expected text.
 */
#include "platform/ui/ShownText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using quorrel::ui::ShownText;
using quorrel::ui::TextLines;

using namespace std::literals;

// One row: the input, its form as a name, where line breaks and tabs become spaces, and its form
// as text, where tabs stay and every kind of line break becomes \n.
struct Case {
    std::u16string_view stored;
    std::u16string_view asName;
    std::u16string_view asText;
};

// Passes the length explicitly because one row begins with a NUL character; a conversion that
// stops at the terminator would turn that row into an empty string.
QString q(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

TEST(ShownText, RemovesControlsAndBidiOverridesKeepingWhatReads)
{
    const Case cases[] = {
        {u"Ana"sv, u"Ana"sv, u"Ana"sv},
        {u""sv, u""sv, u""sv},
        {u"\u202Egnp.exe"sv, u"gnp.exe"sv, u"gnp.exe"sv},             // right-to-left override
        {u"a\u202Ab\u202Bc\u202Cd\u202De"sv, u"abcde"sv, u"abcde"sv}, // embeddings, pop
        {u"x\u2066y\u2067z\u2068w\u2069"sv, u"xyzw"sv, u"xyzw"sv},    // isolates
        {u"\u200Ea\u200Fb\u061C"sv, u"ab"sv, u"ab"sv},                // marks
        {u"Ana\nBeto"sv, u"Ana Beto"sv, u"Ana\nBeto"sv},              // a name stays on one line
        {u"uno\r\ndos\rtres"sv, u"uno dos tres"sv, u"uno\ndos\ntres"sv},
        {u"a\u2028b\u2029c\u0085d"sv, u"a b c d"sv, u"a\nb\nc\nd"sv},
        {u"col\tcol"sv, u"col col"sv, u"col\tcol"sv},
        {u"\u0000\u0007be\u001Bll\u007F\u0080\u009F"sv, u"bell"sv, u"bell"sv}, // C0, DEL, C1
        {u"Jos\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F381"sv, u"Jos\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F381"sv,
         u"Jos\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F381"sv}, // accents, Hebrew, an emoji (two halves) stay
    };
    for (const Case& c : cases) {
        const QString stored = q(c.stored);
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(ShownText(stored), q(c.asName));
        EXPECT_EQ(ShownText(stored, TextLines::Many), q(c.asText));
    }
}

} // namespace
