#pragma once
// The app's theme catalogue: "christmas" (the default, festive red and green with snow), "light"
// (calm blue on soft grey) and "dark".
//
// Pictures are resources of the QML design (qrc:/Quorrel/images/...).

#include "presentation/ThemeCatalog.h"

namespace quorrel::presentation {

inline const QString kDefaultTheme = QStringLiteral("christmas");

[[nodiscard]] Scriptables::ThemeCatalog builtInThemeCatalog();

} // namespace quorrel::presentation
