#pragma once
// What a stored name or text may put on the screen. Any member can write names and texts, so
// before one is shown its control characters and the bidi controls (U+202A–U+202E embeddings and
// overrides, U+2066–U+2069 isolates, U+200E/U+200F/U+061C marks) are removed: a name cannot turn
// the rest of a line around (U+202E before "Ana" shows "anA"), hide what follows it or break a
// line in two. A text of many lines keeps its line breaks (and tabs); a one-line name gets a space
// for each. Pure function: usable from any thread.

#include <QString>

namespace quorrel::ui {

enum class TextLines { One, Many };

[[nodiscard]] QString ShownText(const QString& stored, TextLines lines = TextLines::One);

} // namespace quorrel::ui
