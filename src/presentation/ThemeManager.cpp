/*
 * Keeps the current theme as a pointer obtained from the catalogue and remembers its name in the
 * preferences. Start-up and user choice both pass through SetTheme, so the name is checked and
 * stored in one place. Nothing here raises the theme-change event, so elements already painted
 * keep their colours until it is raised elsewhere.
 */
#include "presentation/ThemeManager.h"

#include "common/Log.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/BuiltInThemes.h"

using quorrel::preferences::kThemeKey;

ThemeManager::ThemeManager(Scriptables::ThemeCatalog themeCatalog, quorrel::preferences::PreferencesStore& preferences)
    : _themeCatalog(std::move(themeCatalog)), _preferences(preferences)
{
}

void ThemeManager::SetTheme(const QString& uidTheme)
{
    quorrel::log::debug("SetTheme:" + uidTheme.toStdString());
    const Scriptables::Theme* theme = _themeCatalog.GetTheme(uidTheme);
    // Storing a name we cannot show would leave the next start without any theme.
    if (!theme) {
        quorrel::log::error("Tema desconocido:" + uidTheme.toStdString());
        return;
    }
    _currentTheme = theme;
    _preferences.setText(kThemeKey, uidTheme);
    quorrel::log::debug("ASIGNANDO CURRENTTHEME:" + _currentTheme->uidTheme.toStdString());
}

void ThemeManager::ApplyStoredTheme()
{
    const auto stored = _preferences.text(kThemeKey);
    // An unknown stored name is overwritten, because the fallback also goes through SetTheme and
    // stores the default.
    if (stored && _themeCatalog.GetTheme(*stored))
        SetTheme(*stored);
    else
        SetTheme(quorrel::presentation::kDefaultTheme);
}

const Scriptables::ThemeDetail* ThemeManager::GetDetail(Scriptables::ThemeDetailObject detail) const
{
    return _currentTheme ? _currentTheme->GetDetail(detail) : nullptr;
}
