#pragma once
// The main screen with its theme, and the real QML design loaded for it offscreen, put together
// as the app does it. The GUI application comes from TestMain.cpp.

#include "ViewChecks.h"
#include "platform/clock/TestClock.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/BuiltInThemes.h"
#include "presentation/LanguageManager.h"
#include "presentation/ThemeChangeEvent.h"
#include "presentation/ThemeManager.h"
#include "presentation/ThemedScreen.h"
#include "qml/Design.h"
#include "screens/MainScreen.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Where the design tests write their pictures: $QUORREL_SCREENSHOT_DIR, or the build's folder.
inline QString screenshotFolder()
{
    const QByteArray chosen = qgetenv("QUORREL_SCREENSHOT_DIR");
    return chosen.isEmpty() ? QStringLiteral(QUORREL_DEFAULT_SCREENSHOT_DIR) : QString::fromLocal8Bit(chosen);
}

// One main screen with the design loaded for it; the engine goes first, before the screen.
struct LoadedDesign {
    LoadedDesign(ThemeManager& themeManager, quorrel::presentation::ThemeChangeEvent& themeChanged,
                 quorrel::clock::Clock& clock)
        : themed(screen.design(), themeManager, themeChanged, clock)
    {
    }
    ~LoadedDesign() { engine.reset(); }

    MainScreen screen;
    quorrel::presentation::ThemedScreen themed;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow* window = nullptr;
};

class DesignFixture : public ::testing::Test {
protected:
    // Loads a fresh main screen and the design with `theme` current, as the app's start does.
    void load(const QString& theme = quorrel::presentation::kDefaultTheme)
    {
        loaded.reset();
        themeManager.SetTheme(theme);
        loaded = std::make_unique<LoadedDesign>(themeManager, themeChanged, clock);
        window = quorrel::design::loadMainWindow(*loaded->engine, loaded->screen);
        ASSERT_NE(window, nullptr);
        QObject::connect(&language, &quorrel::presentation::LanguageManager::languageChanged, loaded->engine.get(),
                         [this] { quorrel::design::retranslate(*loaded->engine, loaded->screen); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        parkPointer();
        loaded->themed.Start(static_cast<int>(window->width() * window->devicePixelRatio()));
        settle();
    }

    // The pointer rests outside the window, so that no control shows its hover tooltip in a picture.
    void parkPointer()
    {
        QCursor::setPos(window->mapToGlobal(QPoint(-20, -20)));
        QTest::mouseMove(window, QPoint(-20, -20));
    }

    MainScreen& screen() { return loaded->screen; }

    static void settle() { QCoreApplication::processEvents(); }

    // Saves the window's picture as `file` in the screenshot folder, and checks the view shown for
    // what people need of it: every control named for assistive technology, every text readable.
    QImage shoot(const QString& file)
    {
        settle();
        EXPECT_TRUE(QDir().mkpath(screenshotFolder()));
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir(screenshotFolder()).filePath(file))) << file.toStdString();
        const QStringList unnamed = quorrel::design::checks::unnamedControls(*window);
        EXPECT_TRUE(unnamed.isEmpty()) << file.toStdString() << ", controls without an accessible name:\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
        const QStringList unreadable = quorrel::design::checks::unreadableTexts(*window);
        EXPECT_TRUE(unreadable.isEmpty()) << file.toStdString() << ", texts under their contrast:\n  "
                                          << unreadable.join(QStringLiteral("\n  ")).toStdString();
        return image;
    }

    // Shoots the view shown at a phone's size and at a small and a wide window's, each as
    // `<stem>-<width>x<height>.png` with the checks of shoot(); on a window wider than the readable
    // column every text and control stays in that column. The window gets its size back afterwards.
    // `animation` is how long the view's own move after a resize lasts (the title's brand).
    void shootEverySize(const QString& stem, int animation = 0)
    {
        const QSize before = window->size();
        for (const QSize size : {QSize(360, 640), QSize(800, 600), QSize(1600, 1000)}) {
            resize(size);
            if (animation > 0)
                QTest::qWait(animation);
            shoot(QStringLiteral("%1-%2x%3.png").arg(stem).arg(size.width()).arg(size.height()));
            const QStringList outside = quorrel::design::checks::outsideTheColumn(*window, kColumnWidth);
            EXPECT_TRUE(outside.isEmpty())
                << stem.toStdString() << " at " << size.width() << "x" << size.height()
                << ", outside the readable column:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        }
        resize(before);
    }

    void resize(QSize size)
    {
        window->resize(size);
        // Offscreen the size applies at once; a real window system applies it later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }));
        settle();
    }

    // Style.columnWidth of the design.
    static constexpr double kColumnWidth = 600;

    // The first item named `name` below the window's content item (depth-first, delegates included).
    QQuickItem* findItem(const QString& name) const { return findIn(window->contentItem(), name); }

    static QQuickItem* findIn(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name))
                return found;
        return nullptr;
    }

    QTemporaryDir folder;
    std::unique_ptr<quorrel::preferences::PreferencesStore> preferences =
        quorrel::preferences::PreferencesStore::atFile(folder.filePath("preferences.ini"));
    ThemeManager themeManager{quorrel::presentation::builtInThemeCatalog(), *preferences};
    quorrel::presentation::LanguageManager language{*preferences};
    quorrel::presentation::ThemeChangeEvent themeChanged;
    quorrel::clock::TestClock clock;
    std::unique_ptr<LoadedDesign> loaded;
    QQuickWindow* window = nullptr;
};
