#pragma once
// A theme manager over the app's catalogue, with preferences in a temporary INI file.

#include "platform/clock/TestClock.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/BuiltInThemes.h"
#include "presentation/ThemeChangeEvent.h"
#include "presentation/ThemeManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ThemeFixture : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<quorrel::preferences::PreferencesStore> preferences =
        quorrel::preferences::PreferencesStore::atFile(folder.filePath("preferences.ini"));
    ThemeManager themeManager{quorrel::presentation::builtInThemeCatalog(), *preferences};
    quorrel::presentation::ThemeChangeEvent themeChanged;
    quorrel::clock::TestClock clock;

    // What the settings panel does when the user picks a theme.
    void pickTheme(const QString& name)
    {
        themeManager.SetTheme(name);
        themeChanged.Raise();
    }
};
