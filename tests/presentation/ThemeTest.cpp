// The stored theme preference and a theme change reaching every themed element of the main screen.

#include "Contrast.h"
#include "ThemeFixture.h"

#include "common/Log.h"
#include "presentation/ThemedScreen.h"
#include "screens/MainScreen.h"

using quorrel::preferences::kThemeKey;
using Scriptables::ThemeDetailObject;

namespace {

using ThemeManagerTest = ThemeFixture;

// Checks the theme manager against its preference store, then a whole main screen that follows the
// current theme. The first tests store or set a name and read back the current theme and the
// preference. The catalogue tests walk the themes, checking that slots are filled and that text
// stands out from its background. The screen tests start a ThemedScreen, switch with pickTheme,
// which sets the theme and raises the change event, and read the colours back from the elements.
TEST_F(ThemeManagerTest, FirstStartChoosesChristmasAndStoresIt)
{
    quorrel::log::Capture capture;
    themeManager.ApplyStoredTheme();
    // ASSERT stops the test on a null theme, which the next line would dereference.
    ASSERT_NE(themeManager.currentTheme(), nullptr);
    EXPECT_EQ(themeManager.currentTheme()->uidTheme, "christmas");
    EXPECT_EQ(preferences->text(kThemeKey), "christmas");
    EXPECT_TRUE(capture.has("SetTheme:christmas"));
    EXPECT_TRUE(capture.has("ASIGNANDO CURRENTTHEME:christmas"));
}

TEST_F(ThemeManagerTest, StoredThemeIsAppliedAndAnUnknownOneFallsBackToChristmas)
{
    preferences->setText(kThemeKey, "light");
    themeManager.ApplyStoredTheme();
    EXPECT_EQ(themeManager.currentTheme()->uidTheme, "light");

    preferences->setText(kThemeKey, "Dark"); // names are case-sensitive
    // The fallback also overwrites the stored name. SetTheme treats an unknown name differently:
    // it keeps both the current theme and the preference and logs an error.
    themeManager.ApplyStoredTheme();
    EXPECT_EQ(themeManager.currentTheme()->uidTheme, "christmas");
    EXPECT_EQ(preferences->text(kThemeKey), "christmas");
}

TEST_F(ThemeManagerTest, UnknownNameKeepsTheCurrentThemeAndThePreference)
{
    themeManager.SetTheme("dark");
    quorrel::log::Capture capture;
    themeManager.SetTheme("neon");
    EXPECT_EQ(themeManager.currentTheme()->uidTheme, "dark");
    EXPECT_EQ(preferences->text(kThemeKey), "dark");
    EXPECT_TRUE(capture.has(quorrel::log::Level::Error, "Tema desconocido:neon"));
}

TEST_F(ThemeManagerTest, EveryThemeGivesEverySlotButOnlyChristmasHasABackgroundPicture)
{
    for (const auto& theme : themeManager.catalog().themes) {
        // Slots are checked by number, so a slot added beyond 10 is not covered until this limit
        // is raised. IMAGE_BACKGROUND lies outside the range and is checked on its own below.
        for (int slot = 0; slot <= 10; ++slot)
            EXPECT_NE(theme.GetDetail(static_cast<ThemeDetailObject>(slot)), nullptr) << theme.uidTheme.toStdString();
        EXPECT_EQ(theme.GetDetail(ThemeDetailObject::IMAGE_BACKGROUND) != nullptr, theme.uidTheme == "christmas");
    }
}

TEST_F(ThemeManagerTest, EveryThemeReadsWell)
{
    struct Pair {
        ThemeDetailObject text;
        ThemeDetailObject background;
    };
    // MAIN_FONT is paired with both main backgrounds, so a change to either has to keep it
    // readable.
    const Pair pairs[] = {
        {ThemeDetailObject::HEADER_FONT, ThemeDetailObject::HEADER_BACKGROUND},
        {ThemeDetailObject::MAIN_FONT, ThemeDetailObject::MAIN_BACKGROUND},
        {ThemeDetailObject::MAIN_FONT, ThemeDetailObject::MAIN_BACKGROUND2},
        {ThemeDetailObject::MENU_FONT, ThemeDetailObject::MENU_BACKGROUND},
    };
    for (const auto& theme : themeManager.catalog().themes) {
        SCOPED_TRACE(theme.uidTheme.toStdString());
        for (const Pair& pair : pairs)
            EXPECT_GE(contrastRatio(theme.GetDetail(pair.text)->color, theme.GetDetail(pair.background)->color), 4.5)
                << static_cast<int>(pair.text) << " on " << static_cast<int>(pair.background);
        // A button holds both colours in one detail, color for its background and color2 for its
        // label, so it does not fit the table of slot pairs.
        const auto* button = theme.GetDetail(ThemeDetailObject::BUTTON);
        EXPECT_GE(contrastRatio(button->color2, button->color), 4.5) << "button label";
    }
}

// The colour that the element's slot sets, read back from the element.
QColor themedColour(quorrel::ui::Element& element, ThemeDetailObject slot)
{
    // Font slots are read from the plain text or, on an element without one, from the image, which
    // such a slot colours instead.
    switch (slot) {
    case ThemeDetailObject::HEADER_FONT:
    case ThemeDetailObject::MAIN_FONT:
    case ThemeDetailObject::MENU_FONT:
        return element.plainText() ? element.plainText()->color() : element.image()->color();
    default: return element.image()->color();
    }
}

// The screen is declared before the ThemedScreen, so the elements outlive the object that themes
// them.
class ThemedMainScreenTest : public ThemeFixture {
protected:
    MainScreen screen;
    std::unique_ptr<quorrel::presentation::ThemedScreen> themed;

    void SetUp() override
    {
        // The temporary store starts empty, so this chooses Christmas, and the theme is current
        // before the ThemedScreen is built and started.
        themeManager.ApplyStoredTheme();
        themed =
            std::make_unique<quorrel::presentation::ThemedScreen>(screen.design(), themeManager, themeChanged, clock);
        themed->Start(400);
    }
};

TEST_F(ThemedMainScreenTest, SwitchingToDarkRecoloursEveryThemedElementIncludingHiddenOnes)
{
    // Makes sure that the loop really covers hidden elements; if the login panel were visible from
    // the start, the test would no longer show that.
    ASSERT_FALSE(screen.login->PanelLogin->visible());
    pickTheme("dark");
    const Scriptables::Theme& dark = *themeManager.currentTheme();
    for (const auto& setting : screen.design().themedElements) {
        // The dark theme has no detail for the picture slot, so d would be null below.
        if (setting.detail == ThemeDetailObject::IMAGE_BACKGROUND)
            continue;
        const auto* d = dark.GetDetail(setting.detail);
        EXPECT_EQ(themedColour(*setting.element, setting.detail), d->color)
            << setting.element->objectName().toStdString();
        if (setting.detail == ThemeDetailObject::BUTTON) {
            // The cast is unchecked, so the design may give the BUTTON slot only to Button
            // elements. A themed button with a second text would fail the label check, since its
            // label keeps its colour.
            auto* label = static_cast<quorrel::ui::Button*>(setting.element)->label();
            EXPECT_EQ(label->color(), d->color2) << setting.element->objectName().toStdString();
        }
    }
    EXPECT_EQ(preferences->text(kThemeKey), "dark");
}

TEST_F(ThemedMainScreenTest, BackgroundPictureHidesWithoutAValueAndReturnsWithOne)
{
    quorrel::ui::Image& background = *screen.backdrop->ImageBackground;
    // Christmas is current after SetUp, and it is the one theme with a picture, so the test starts
    // from the shown state.
    EXPECT_EQ(background.color().alphaF(), 1.0f);
    EXPECT_EQ(background.picture(), QUrl("qrc:/Quorrel/images/christmas-background.svg"));

    quorrel::log::Capture capture;
    pickTheme("light");
    EXPECT_EQ(background.color().alphaF(), 0.0f);
    EXPECT_EQ(background.color().rgb(), QColor(Qt::white).rgb()); // only the alpha changes
    EXPECT_TRUE(capture.has("IMAGE_BACKGROUND NULL"));

    pickTheme("christmas");
    EXPECT_EQ(background.color().alphaF(), 1.0f);
    EXPECT_TRUE(capture.has("IMAGE_BACKGROUND NOT NULL"));
}

TEST_F(ThemedMainScreenTest, TextsAreFittedToTheViewWidth)
{
    // SetUp starts the screen at width 400, in the lowest size band: 30 for a header, 20 for
    // information and 24 for data.
    EXPECT_EQ(screen.login->TextActionLogin->fontSize(), 30);
    EXPECT_EQ(screen.login->TextInfoLogin->fontSize(), 20);
    EXPECT_EQ(screen.profile->TextEmail->fontSize(), 24);
}

} // namespace
