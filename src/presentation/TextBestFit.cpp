/*
 * Looks up a font size by text type and view width and applies it to the text.
 */
#include "presentation/TextBestFit.h"

#include "common/Log.h"
#include "platform/ui/Text.h"

#include <array>
#include <string>

std::optional<int> TextBestFit::FontSize(TextType type, int viewWidthPixels)
{
    // Rows: Header, Data, Info, MenuOption; columns: below 720, below 1080, from 1080 pixels.
    static constexpr std::array<std::array<int, 3>, 4> sizes{{{30, 40, 60}, {24, 36, 56}, {20, 30, 40}, {14, 26, 36}}};
    const auto row = static_cast<std::size_t>(type);
    // A negative type becomes a huge number in the unsigned cast, so this one check covers both
    // ends.
    if (row >= sizes.size())
        return std::nullopt;
    // A width of exactly 720 falls in the middle column, so Data gets 36.
    const std::size_t column = viewWidthPixels < 720 ? 0 : viewWidthPixels < 1080 ? 1 : 2;
    return sizes[row][column];
}

void TextBestFit::Start(int viewWidthPixels)
{
    quorrel::log::debug("Camera:" + std::to_string(viewWidthPixels));
    // An unknown type leaves the font size as it was.
    if (const auto size = FontSize(_type, viewWidthPixels))
        _text.setFontSize(*size);
}
