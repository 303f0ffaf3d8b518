#pragma once
// Tree paths in the client: "/a/b" strings split into segments (internal).

#include <QString>
#include <QStringList>

#include <optional>

namespace quorrel::tree::detail {

// Appends the segments of `relative` to `base` (both "/a/b" or "a/b"; empty segments dropped).
// std::nullopt when a segment holds a character the database forbids.
[[nodiscard]] std::optional<QString> joinPath(const QString& base, const QString& relative);
[[nodiscard]] QStringList segments(const QString& path);
// "/a/b" for {"a","b"}, "/" for none.
[[nodiscard]] QString pathFromSegments(const QStringList& parts);
// True when `ancestor` is `path` or above it.
[[nodiscard]] bool isPrefix(const QStringList& ancestor, const QStringList& path);

} // namespace quorrel::tree::detail
