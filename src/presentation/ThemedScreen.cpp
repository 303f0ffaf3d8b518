/*
 * Turns a screen's design into working objects in two steps: construction creates them without
 * painting, and Start registers, paints and sizes them. A second Start would register every themed
 * element again.
 */
#include "presentation/ThemedScreen.h"

namespace quorrel::presentation {

ThemedScreen::ThemedScreen(const ScreenDesign& design, ThemeManager& themeManager, ThemeChangeEvent& themeChanged,
                           quorrel::clock::Clock& clock)
{
    for (const auto& setting : design.themedElements) {
        Q_ASSERT_X(setting.element, "ThemedScreen", "a themed element of the design is missing");
        // Held by pointer because the event callback captures the ThemeObject's address, which
        // must not change when the vector grows.
        _themeObjects.push_back(
            std::make_unique<ThemeObject>(*setting.element, setting.detail, themeManager, themeChanged, clock));
    }
    for (const auto& setting : design.fittedTexts) {
        Q_ASSERT_X(setting.text, "ThemedScreen", "a fitted text of the design is missing");
        _fittedTexts.emplace_back(*setting.text, setting.type);
    }
}

void ThemedScreen::Start(int viewWidthPixels)
{
    for (auto& themed : _themeObjects) {
        themed->OnEnable();
        themed->Start();
    }
    for (auto& fitted : _fittedTexts)
        fitted.Start(viewWidthPixels);
}

} // namespace quorrel::presentation
