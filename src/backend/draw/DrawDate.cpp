#include "backend/draw/DrawDate.h"

namespace quorrel::draw {
namespace {

// Copies a Qt format, applying `field` to each run of one unquoted pattern letter.
template <typename Field>
QString rewriteFields(const QString& format, Field field)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') { // quoted literal text, '' inside it being a quote
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format[end] == u'\'' && end + 1 < format.size() && format[end + 1] == u'\'')
                    end += 2;
                else if (format[end] == u'\'')
                    break;
                else
                    ++end;
            }
            out += format.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format[end] == c)
            ++end;
        out += c.isLetter() ? field(c, end - i) : format.mid(i, end - i);
        i = end;
    }
    return out;
}

QString fourDigitYear(const QString& dateFormat)
{
    return rewriteFields(dateFormat, [](QChar c, qsizetype count) {
        return c == u'y' && count == 2 ? QStringLiteral("yyyy") : QString(count, c);
    });
}

QString withoutTimeZone(const QString& timeFormat)
{
    QString format =
        rewriteFields(timeFormat, [](QChar c, qsizetype count) { return c == u't' ? QString() : QString(count, c); });
    // What framed the zone name: "H:mm:ss (t)" leaves "()", "h:mm:ss AP t" a trailing space.
    format.replace(QStringLiteral("()"), QString());
    return format.trimmed();
}

} // namespace

QString GeneralDateTimeFormat(const QLocale& locale)
{
    return fourDigitYear(locale.dateFormat(QLocale::ShortFormat)) + u' '
        + withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

std::string GeneralDateTime(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when, GeneralDateTimeFormat(locale)).toStdString();
}

} // namespace quorrel::draw
