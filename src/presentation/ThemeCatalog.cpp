/*
 * Searches themes and their slots in list order, so with duplicates the earlier entry wins.
 */
#include "presentation/ThemeCatalog.h"

#include <algorithm>

namespace Scriptables {

const ThemeDetail* Theme::GetDetail(ThemeDetailObject uidDetail) const
{
    const auto found =
        std::find_if(theme.begin(), theme.end(), [&](const ThemeDetail& d) { return d.uid == uidDetail; });
    // The pointer leads into the theme's own vector, so it lasts only while that vector is alive
    // and unchanged.
    return found == theme.end() ? nullptr : &*found;
}

const Theme* ThemeCatalog::GetTheme(const QString& uidTheme) const
{
    const auto found =
        std::find_if(themes.begin(), themes.end(), [&](const Theme& t) { return t.uidTheme == uidTheme; });
    return found == themes.end() ? nullptr : &*found;
}

} // namespace Scriptables
