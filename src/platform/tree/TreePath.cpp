/*
 * Splits, checks and rebuilds slash-separated paths, working on whole segments throughout.
 */
#include "platform/tree/TreePath.h"

namespace quorrel::tree::detail {

namespace {

bool validSegment(const QString& segment)
{
    for (QChar c : segment) {
        if (c == u'.' || c == u'#' || c == u'$' || c == u'[' || c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace

QStringList segments(const QString& path)
{
    // Stray slashes vanish here: "/a//b/" gives {"a","b"}.
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString pathFromSegments(const QStringList& parts)
{
    return QStringLiteral("/") + parts.join(u'/');
}

// Only `relative` is checked, so `base` must already be valid. One bad segment refuses the whole
// join.
std::optional<QString> joinPath(const QString& base, const QString& relative)
{
    QStringList parts = segments(base);
    for (const QString& segment : segments(relative)) {
        if (!validSegment(segment)) return std::nullopt;
        parts.append(segment);
    }
    return pathFromSegments(parts);
}

// Comparing segments rather than text keeps "/ab" from counting as below "/a".
bool isPrefix(const QStringList& ancestor, const QStringList& path)
{
    if (ancestor.size() > path.size()) return false;
    for (qsizetype i = 0; i < ancestor.size(); ++i) {
        if (ancestor[i] != path[i]) return false;
    }
    return true;
}

} // namespace quorrel::tree::detail
