/*
 * Builds the three themes as plain values, each a list of slot entries plus the name it is looked
 * up by. Two small helpers make the entries, one for opaque colours and one for see-through ones,
 * and the catalogue function collects the finished themes. Lookups take the first entry for a
 * slot, so a second entry for the same slot in one theme would have no effect.
 */
#include "presentation/BuiltInThemes.h"

namespace quorrel::presentation {
namespace {

using Scriptables::Theme;
using Scriptables::ThemeDetail;
using Slot = Scriptables::ThemeDetailObject;

// Colours as design tools write them; `alpha` for the translucent slots.
ThemeDetail colour(Slot slot, const char* hex, const char* hex2 = "#ffffff")
{
    // The empty braces leave the picture URL empty. The second colour stays white unless given;
    // here only the BUTTON entries pass their own.
    return ThemeDetail{slot, {}, QColor(QLatin1String(hex)), QColor(QLatin1String(hex2))};
}

// Makes an entry whose two colours are the same see-through colour.
ThemeDetail translucent(Slot slot, const char* hex, double alpha)
{
    QColor color{QLatin1String(hex)};
    // Alpha runs from 0 (invisible) to 1 (opaque), so 0.55 is about 140 on the 0 to 255 scale.
    color.setAlphaF(static_cast<float>(alpha));
    return ThemeDetail{slot, {}, color, color};
}

// The only theme here with a background picture, so its IMAGE_BACKGROUND entry is written out in
// full instead of through a helper. The name at the end must stay equal to kDefaultTheme, since
// themes are found by exact match.
Theme christmas()
{
    return Theme{
        {
            colour(Slot::HEADER_BACKGROUND, "#b3202a"),
            colour(Slot::HEADER_FONT, "#fff8ee"),
            colour(Slot::MAIN_BACKGROUND, "#f6efe3"),
            colour(Slot::MAIN_BACKGROUND2, "#fffdf8"),
            colour(Slot::MAIN_FONT, "#3a2a22"),
            colour(Slot::MENU_BACKGROUND, "#fffdf8"),
            colour(Slot::MENU_FONT, "#3a2a22"),
            colour(Slot::BUTTON, "#1f6b45", "#fff8ee"),
            colour(Slot::BUTTON_WITHOUT_TEXT, "#fff8ee"),
            translucent(Slot::ALPHA_NOT_FULLY, "#2a0f0c", 0.55),
            colour(Slot::CHAT_MESSAGE_BACKGROUND, "#e6f0e4"),
            ThemeDetail{Slot::IMAGE_BACKGROUND, QUrl(QStringLiteral("qrc:/Quorrel/images/christmas-background.svg")),
                        QColor(Qt::white), QColor(Qt::white)},
        },
        QStringLiteral("christmas")};
}

// Gives no IMAGE_BACKGROUND entry, so GetDetail returns nullptr for that slot and its callers must
// allow for that.
Theme light()
{
    return Theme{{
                     colour(Slot::HEADER_BACKGROUND, "#3d6f9e"),
                     colour(Slot::HEADER_FONT, "#ffffff"),
                     colour(Slot::MAIN_BACKGROUND, "#f2f4f7"),
                     colour(Slot::MAIN_BACKGROUND2, "#ffffff"),
                     colour(Slot::MAIN_FONT, "#1f2933"),
                     colour(Slot::MENU_BACKGROUND, "#ffffff"),
                     colour(Slot::MENU_FONT, "#1f2933"),
                     colour(Slot::BUTTON, "#3d6f9e", "#ffffff"),
                     colour(Slot::BUTTON_WITHOUT_TEXT, "#ffffff"),
                     translucent(Slot::ALPHA_NOT_FULLY, "#0b1520", 0.45),
                     colour(Slot::CHAT_MESSAGE_BACKGROUND, "#e3edf7"),
                 },
                 QStringLiteral("light")};
}

// Fills the same slots as the light theme. The button label is nearly black here because the
// button itself is a lighter blue than the surfaces around it.
Theme dark()
{
    return Theme{{
                     colour(Slot::HEADER_BACKGROUND, "#171b22"),
                     colour(Slot::HEADER_FONT, "#f1f3f5"),
                     colour(Slot::MAIN_BACKGROUND, "#0f1215"),
                     colour(Slot::MAIN_BACKGROUND2, "#232932"),
                     colour(Slot::MAIN_FONT, "#e4e7eb"),
                     colour(Slot::MENU_BACKGROUND, "#2a313b"),
                     colour(Slot::MENU_FONT, "#e4e7eb"),
                     colour(Slot::BUTTON, "#5b9bd5", "#0d1117"),
                     colour(Slot::BUTTON_WITHOUT_TEXT, "#e4e7eb"),
                     translucent(Slot::ALPHA_NOT_FULLY, "#000000", 0.65),
                     colour(Slot::CHAT_MESSAGE_BACKGROUND, "#2a313b"),
                 },
                 QStringLiteral("dark")};
}

} // namespace

// Each call builds a new catalogue, so pointers got from one catalogue do not point into another.
Scriptables::ThemeCatalog builtInThemeCatalog() { return Scriptables::ThemeCatalog{{christmas(), light(), dark()}}; }

} // namespace quorrel::presentation
