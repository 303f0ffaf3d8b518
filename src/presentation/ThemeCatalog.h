#pragma once
// Theme data: one slot's values (ThemeDetail), a theme (Theme) and the catalogue (ThemeCatalog).
//
// Plain values prepared with the app (see BuiltInThemes.h); safe to read from any thread once built.

#include "presentation/ThemeDetailObject.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <vector>

namespace Scriptables {

struct ThemeDetail {
    ThemeDetailObject uid;
    QUrl image; // a picture; empty for slots that only colour
    QColor color;
    QColor color2; // the label colour of BUTTON elements
};

struct Theme {
    std::vector<ThemeDetail> theme;
    QString uidTheme;

    // The first value given for `uidDetail`, or nullptr when the theme does not give that slot.
    [[nodiscard]] const ThemeDetail* GetDetail(ThemeDetailObject uidDetail) const;
};

struct ThemeCatalog {
    std::vector<Theme> themes;

    // The first theme named exactly `uidTheme` (case-sensitive), or nullptr.
    [[nodiscard]] const Theme* GetTheme(const QString& uidTheme) const;
};

} // namespace Scriptables
