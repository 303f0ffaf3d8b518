#pragma once
// The twelve kinds of themed screen element (theme slots) and what each one colours.

#include <cstdint>

namespace Scriptables {

enum class ThemeDetailObject : std::int32_t {
    HEADER_BACKGROUND = 0,        // image colour
    HEADER_FONT = 1,              // text colour
    MAIN_BACKGROUND = 2,          // image colour
    MAIN_BACKGROUND2 = 3,         // image colour
    MAIN_FONT = 4,                // text colour
    MENU_BACKGROUND = 5,          // image colour
    MENU_FONT = 6,                // text colour
    BUTTON = 7,                   // image colour, label colour2
    BUTTON_WITHOUT_TEXT = 8,      // image colour
    ALPHA_NOT_FULLY = 9,          // image colour, with the theme's alpha
    CHAT_MESSAGE_BACKGROUND = 10, // image colour
    IMAGE_BACKGROUND = 11,        // image picture, shown or hidden
};

} // namespace Scriptables
