#pragma once
// Sizes a text's font by the width of the main view, once, when the text first runs.
//
// The width is the view's width in device pixels. Use on the main thread only.

#include <cstdint>
#include <optional>

namespace quorrel::ui {
class Text;
}

class TextBestFit {
public:
    enum class TextType : std::int32_t { Header = 0, Data = 1, Info = 2, MenuOption = 3 };

    TextBestFit(quorrel::ui::Text& text, TextType type) : _text(text), _type(type) {}

    // First run: logs "Camera:" and the width, then sets the size for this text's type.
    void Start(int viewWidthPixels);

    // The font size for `type` on a view `viewWidthPixels` wide; none for an unknown type.
    [[nodiscard]] static std::optional<int> FontSize(TextType type, int viewWidthPixels);

private:
    quorrel::ui::Text& _text;
    TextType _type;
};
