#pragma once
// Holds the current theme and keeps its name in the preference "theme".
//
// There is one theme manager; themed elements hold a reference to it. The main screen controller
// calls ApplyStoredTheme when it is created, and SetTheme when the user picks a theme.
// Use on the main thread only.

#include "presentation/ThemeCatalog.h"

namespace quorrel::preferences {
class PreferencesStore;
}

class ThemeManager {
public:
    ThemeManager(Scriptables::ThemeCatalog themeCatalog, quorrel::preferences::PreferencesStore& preferences);

    // Makes the catalogue's theme `uidTheme` current and stores its name under "theme".
    // A name the catalogue does not have is logged as an error and changes nothing.
    void SetTheme(const QString& uidTheme);
    // Sets the stored theme, or "christmas" when none is stored (or the stored name is unknown).
    void ApplyStoredTheme();

    // The current theme's value for `detail`, or nullptr (no current theme, or slot not given).
    [[nodiscard]] const Scriptables::ThemeDetail* GetDetail(Scriptables::ThemeDetailObject detail) const;
    // The current theme, or nullptr before the first SetTheme.
    [[nodiscard]] const Scriptables::Theme* currentTheme() const { return _currentTheme; }
    [[nodiscard]] const Scriptables::ThemeCatalog& catalog() const { return _themeCatalog; }

private:
    Scriptables::ThemeCatalog _themeCatalog;
    quorrel::preferences::PreferencesStore& _preferences;
    const Scriptables::Theme* _currentTheme = nullptr;
};
