#pragma once
// The design-time settings a screen gives the presentation layer: which elements follow the theme
// (and with which slot), and which texts are sized by the view width (and with which type).

#include "presentation/TextBestFit.h"
#include "presentation/ThemeDetailObject.h"

#include <vector>

namespace quorrel::ui {
class Element;
class Text;
} // namespace quorrel::ui

namespace quorrel::presentation {

struct ThemedElementSetting {
    quorrel::ui::Element* element;
    Scriptables::ThemeDetailObject detail;
};

struct FittedTextSetting {
    quorrel::ui::Text* text;
    TextBestFit::TextType type;
};

struct ScreenDesign {
    std::vector<ThemedElementSetting> themedElements;
    std::vector<FittedTextSetting> fittedTexts;

    // Adds another view's settings after these (a main screen gathers its views' designs).
    void append(const ScreenDesign& other)
    {
        themedElements.insert(themedElements.end(), other.themedElements.begin(), other.themedElements.end());
        fittedTexts.insert(fittedTexts.end(), other.fittedTexts.begin(), other.fittedTexts.end());
    }
};

} // namespace quorrel::presentation
