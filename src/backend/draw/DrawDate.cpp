#include "backend/draw/DrawDate.h"

#include <algorithm>
#include <array>

namespace quorrel::draw {
namespace {

struct KnownCulture {
    const char* name; // QLocale::name()
    const char* pattern;
    const char* am;
    const char* pm;
};

// ShortDatePattern + " " + LongTimePattern of each culture's DateTimeFormatInfo.
constexpr std::array kKnownCultures{
    KnownCulture{"es_ES", "dd/MM/yyyy H:mm:ss", "a. m.", "p. m."},
    KnownCulture{"es_MX", "dd/MM/yyyy hh:mm:ss tt", "a. m.", "p. m."},
    KnownCulture{"en_US", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
    KnownCulture{"en_GB", "dd/MM/yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"fr_FR", "dd/MM/yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"de_DE", "dd.MM.yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"it_IT", "dd/MM/yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"pt_BR", "dd/MM/yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"pt_PT", "dd/MM/yyyy HH:mm:ss", "AM", "PM"},
    KnownCulture{"ja_JP", "yyyy/MM/dd H:mm:ss", "午前", "午後"},
};

// Walks a pattern: `literal` gets quoted text (without its quotes, '' being a quote) and every
// character that is not a letter; `field` gets each run of one pattern letter and its length.
template <typename Literal, typename Field>
void walkPattern(const QString& pattern, Literal literal, Field field)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            qsizetype end = i + 1;
            QString text;
            while (end < pattern.size()) {
                if (pattern[end] == u'\'' && end + 1 < pattern.size() && pattern[end + 1] == u'\'') {
                    text += u'\'';
                    end += 2;
                } else if (pattern[end] == u'\'') {
                    break;
                } else {
                    text += pattern[end++];
                }
            }
            literal(i + 1 == end && end < pattern.size() ? QStringLiteral("'") : text);
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern[end] == c)
            ++end;
        if (c.isLetter())
            field(c, end - i);
        else
            literal(pattern.mid(i, end - i));
        i = end;
    }
}

// A Qt format rewritten field by field; quoted text is kept quoted.
template <typename Field>
QString rewriteFields(const QString& format, Field field)
{
    QString out;
    walkPattern(
        format,
        [&out](const QString& text) {
            const bool plain =
                std::all_of(text.begin(), text.end(), [](QChar c) { return !c.isLetter() && c != u'\''; });
            out += plain ? text : u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
        },
        [&out, &field](QChar c, qsizetype count) { out += field(c, count); });
    return out;
}

// Qt's own formats in .NET's notation: "AP"/"ap" (am/pm) become "tt", a time-zone name goes.
GeneralPattern derivedPattern(const QLocale& locale)
{
    const QString date = rewriteFields(locale.dateFormat(QLocale::ShortFormat), [](QChar c, qsizetype count) {
        return c == u'y' && count == 2 ? QStringLiteral("yyyy") : QString(count, c);
    });
    QString time = rewriteFields(locale.timeFormat(QLocale::LongFormat), [](QChar c, qsizetype count) {
        if (c == u't')
            return QString();
        if (c == u'A' || c == u'a' || c == u'P' || c == u'p')
            return QStringLiteral("tt");
        return QString(count, c);
    });
    time.replace(QStringLiteral("tttt"), QStringLiteral("tt")); // "AP" was two runs
    // What framed the zone name: "H:mm:ss (t)" leaves "()", "h:mm:ss AP t" a trailing space.
    time.replace(QStringLiteral("()"), QString());
    return {date + u' ' + time.trimmed(), locale.amText(), locale.pmText()};
}

} // namespace

GeneralPattern GeneralPatternOf(const QLocale& locale)
{
    const QString name = locale.name();
    for (const KnownCulture& culture : kKnownCultures)
        if (name == QLatin1String(culture.name))
            return {QString::fromUtf8(culture.pattern), QString::fromUtf8(culture.am), QString::fromUtf8(culture.pm)};
    return derivedPattern(locale);
}

std::string GeneralDateTime(const QDateTime& when, const QLocale& locale)
{
    const GeneralPattern general = GeneralPatternOf(locale);
    const int hour = when.time().hour();
    QString out;
    walkPattern(
        general.pattern, [&out](const QString& text) { out += text; },
        [&](QChar c, qsizetype count) {
            if (c == u't') { // "t" is the designator's first character
                const QString& designator = hour < 12 ? general.am : general.pm;
                out += count == 1 ? designator.left(1) : designator;
            } else if (c == u'h') { // 12-hour: Qt's "h" would count 24 hours without its am/pm field
                const int twelve = hour % 12 == 0 ? 12 : hour % 12;
                out += QString::number(twelve).rightJustified(count >= 2 ? 2 : 1, u'0');
            } else { // days, months, years, 24-hour hours, minutes and seconds read the same in Qt
                out += locale.toString(when, QString(count, c));
            }
        });
    return out.toStdString();
}

} // namespace quorrel::draw
