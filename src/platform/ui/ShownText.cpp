/*
 * Filters a string in one pass over its UTF-16 units, dropping controls and turning line breaks
 * and tabs into what the chosen mode allows. Other units are copied unchanged and in order.
 */
#include "platform/ui/ShownText.h"

namespace quorrel::ui {

namespace {

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

} // namespace

QString ShownText(const QString& stored, TextLines lines)
{
    QString shown;
    shown.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char16_t c = stored.at(i).unicode();
        // Tested before the control ranges below, which also cover these characters and would drop
        // them. "a\r\nb" becomes "a b" for One and "a\nb" for Many.
        if (isLineBreak(c) || c == u'\t') {
            // "\r\n" is one break.
            if (c == u'\r' && i + 1 < stored.size() && stored.at(i + 1) == u'\n')
                continue;
            shown.append(lines == TextLines::Many ? QChar(c == u'\t' ? u'\t' : u'\n') : QChar(u' '));
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isBidiControl(c)) {
            continue;
        } else {
            shown.append(QChar(c));
        }
    }
    return shown;
}

} // namespace quorrel::ui
