#pragma once
// The themed and fitted elements of one screen, made from its design (ScreenDesign).
//
// Construct it after the theme manager has its current theme (ThemeManager::ApplyStoredTheme),
// then call Start once the main view exists: every themed element registers for theme changes and
// applies the current theme, and every fitted text gets its size for the view's width.
// Use on the main thread only.

#include "presentation/ScreenDesign.h"
#include "presentation/TextBestFit.h"
#include "presentation/ThemeObject.h"

#include <memory>
#include <vector>

namespace quorrel::presentation {

class ThemedScreen {
public:
    ThemedScreen(const ScreenDesign& design, ThemeManager& themeManager, ThemeChangeEvent& themeChanged,
                 quorrel::clock::Clock& clock);

    // The elements' first run; `viewWidthPixels` is the main view's width in device pixels.
    void Start(int viewWidthPixels);

    [[nodiscard]] const std::vector<std::unique_ptr<ThemeObject>>& themeObjects() const { return _themeObjects; }

private:
    std::vector<std::unique_ptr<ThemeObject>> _themeObjects;
    std::vector<TextBestFit> _fittedTexts;
};

} // namespace quorrel::presentation
