// The settings and information panels on the real main screen: theme marks for each stored theme, a
// theme choice repainting every themed element, the language choice, the outside links through an
// installed open-address handler, and the help tour's first opening.

#include "ThemeFixture.h"

#include "platform/links/Links.h"
#include "presentation/LanguageManager.h"
#include "presentation/MessageController.h"
#include "presentation/ThemedScreen.h"
#include "presentation/help/HelpManager.h"
#include "screens/MainScreen.h"
#include "screens/settings/SettingsController.h"

#include <vector>

using quorrel::settings::SettingsController;
using quorrel::ui::Button;
using Scriptables::ThemeDetailObject;

namespace {

// Builds a SettingsController over a real MainScreen and works it as a user would, by clicking
// buttons and reading back colours, texts, visibility and stored preferences. Choices travel from
// a button to the theme or language manager, then to the preferences and the elements on screen.
// Outside links go to a handler that only records them, and the first-run tour waits on a test
// clock. Several cases call start() again on the same preferences to imitate a later run of the
// app.
const QColor kPressable = Qt::white;
const QColor kPressableLabel{50, 50, 50};
// The colours of the choice in force, used for the theme buttons and the language buttons alike;
// the two constants above are for the choices that can still be pressed.
const QColor kCurrent{92, 85, 85};
const QColor kCurrentLabel = Qt::white;

// Gives each link its own address, so that a button wired to the wrong one is noticed.
// storeDetails ends in "id=" because the package id is appended to it.
quorrel::config::InfoLinks testLinks()
{
    quorrel::config::InfoLinks links;
    links.privacyPolicy = "https://quorrel.test/privacidad.html";
    links.videoTutorials = "https://video.test/@quorrel";
    links.donations = "https://quorrel.test/donar?id=quorrel";
    links.portfolio = "https://quorrel.test/";
    links.latestPackage = "https://quorrel.test/descargas/quorrel.deb";
    links.storeDetails = "market://details?id=";
    links.packageId = "org.quorrel.app";
    return links;
}

// Holds everything the controller needs as members that outlive it: settings is declared last, so
// it is destroyed first. The help manager and the controller share the same activeUI callback.
class SettingsTest : public ThemeFixture {
protected:
    MainScreen screen;
    Controllers::MessageController messages{*screen.notice, clock};
    int homeShown = 0;
    // Plays the part of the app's return to the home view: it hides both panels, shows the groups
    // and counts the calls. Closing the settings and closing the help tour both end here.
    std::function<void()> activeUI = [this] {
        ++homeShown;
        screen.settings->PanelAjustes->setVisible(false);
        screen.info->PanelInfo->setVisible(false);
        screen.home->PanelGroups->setVisible(true);
    };
    quorrel::presentation::HelpManager help{*screen.help, activeUI, themeManager, themeChanged, clock};
    std::vector<QUrl> opened;
    // Keeps the test from opening a browser: each address is recorded, and true reports it as
    // handled.
    quorrel::platform::links::ScopedOpenHandler handler{[this](const QUrl& url) {
        opened.push_back(url);
        return true;
    }};
    quorrel::presentation::LanguageManager language{*preferences};
    std::unique_ptr<SettingsController> settings;

    // Creates the controller as at app start. With nullopt the preferences are left as they are,
    // so whatever an earlier step stored is what the new controller reads. When one already
    // exists, the new controller is built before the assignment destroys the old one.
    void start(const std::optional<QString>& storedTheme)
    {
        if (storedTheme)
            preferences->setText("theme", *storedTheme);
        settings = std::make_unique<SettingsController>(
            SettingsController::Companions{*screen.settings, *screen.info, *screen.home, themeManager, themeChanged,
                                           *preferences, language, messages, help, clock, activeUI, testLinks()});
    }

    // Checks all three theme buttons, not just the marked one, so a mark left behind on another
    // button fails too. A null argument means that no theme is current and all three can be
    // pressed.
    void expectMarked(Button* current)
    {
        for (Button* button :
             {screen.settings->BtThemeLight, screen.settings->BtThemeDark, screen.settings->BtThemeChristmas}) {
            const bool isCurrent = button == current;
            const auto name = button->objectName().toStdString();
            EXPECT_EQ(button->interactable(), !isCurrent) << name;
            EXPECT_EQ(button->background()->color(), isCurrent ? kCurrent : kPressable) << name;
            EXPECT_EQ(button->label()->color(), isCurrent ? kCurrentLabel : kPressableLabel) << name;
            EXPECT_EQ(button->background()->color().alphaF(), 1.0) << name;
        }
    }
};

TEST_F(SettingsTest, TheStoredThemesButtonIsMarkedAndNotPressable)
{
    // The three starts share one screen, so each must also take the mark off the button that the
    // previous round marked.
    for (const auto& [stored, button] :
         {std::pair{"light", screen.settings->BtThemeLight}, std::pair{"dark", screen.settings->BtThemeDark},
          std::pair{"christmas", screen.settings->BtThemeChristmas}}) {
        SCOPED_TRACE(stored);
        start(QString::fromLatin1(stored));
        expectMarked(button);
    }
}

TEST_F(SettingsTest, WithoutAStoredOrKnownThemeTheButtonsStayAsTheyWere)
{
    start(std::nullopt);
    expectMarked(nullptr);
    // Writes a name that belongs to no button straight into the preferences, then asks for the
    // marks again: an unknown theme marks nothing and does not fail.
    preferences->setText("theme", "sepia");
    settings->SetAjustesButtons();
    expectMarked(nullptr);
}

TEST_F(SettingsTest, ChoosingAThemeStoresItRepaintsEveryThemedElementAndMarksItsButton)
{
    preferences->setText("theme", "dark");
    // Begins from dark, so that choosing light is a real change for the themed elements.
    themeManager.ApplyStoredTheme();
    quorrel::presentation::ThemedScreen themed(screen.design(), themeManager, themeChanged, clock);
    themed.Start(400);
    // nullopt keeps the "dark" stored above.
    start(std::nullopt);
    screen.home->BtAjustes->click();
    EXPECT_TRUE(screen.settings->PanelAjustes->visible());
    EXPECT_FALSE(screen.home->PanelGroups->visible());

    screen.settings->BtThemeLight->click();
    EXPECT_EQ(preferences->text("theme"), "light");
    expectMarked(screen.settings->BtThemeLight);
    screen.settings->BtThemeLight->click(); // the current theme's button cannot be pressed
    EXPECT_EQ(preferences->text("theme"), "light");

    int checked = 0;
    // Goes through the design's own list of themed elements, so an element added there is checked
    // here without further work.
    for (const auto& [element, slot] : screen.design().themedElements) {
        const auto* light = themeManager.GetDetail(slot);
        const auto* dark = themeManager.catalog().GetTheme("dark")->GetDetail(slot);
        // Leaves out slots for which the light theme has no detail, and the background image slot,
        // which is not compared by colour.
        if (!light || slot == ThemeDetailObject::IMAGE_BACKGROUND)
            continue;
        const auto name = element->objectName().toStdString();
        const bool font = slot == ThemeDetailObject::HEADER_FONT || slot == ThemeDetailObject::MAIN_FONT
            || slot == ThemeDetailObject::MENU_FONT;
        // The font slots colour text: the rich text if the element has one, otherwise the plain
        // text. Any other slot colours the element's image.
        quorrel::ui::Text* text = font ? (element->richText() ? element->richText() : element->plainText()) : nullptr;
        const QColor shown = text ? text->color() : element->image()->color();
        EXPECT_EQ(shown, light->color) << name;
        // Counts only elements whose colour differs between the two themes. Where both use the
        // same colour, the check above would pass even if nothing had been repainted.
        if (dark && dark->color != light->color)
            ++checked;
    }
    EXPECT_GT(checked, 40); // the choice changed colours, on many elements, hidden ones included

    screen.settings->BtBackAjustes->click();
    // Going back called activeUI exactly once, and that callback is what hid the settings panel.
    EXPECT_EQ(homeShown, 1);
    EXPECT_FALSE(screen.settings->PanelAjustes->visible());
}

TEST_F(SettingsTest, EnglishSpeaksAtOnceIsStoredAndSpanishComesBackAsItWas)
{
    // The test makes this connection itself: a language change makes every element of the screen
    // look up its text again, including the login view, which the settings controller is not
    // given.
    QObject::connect(&language, &quorrel::presentation::LanguageManager::languageChanged,
                     [this] { quorrel::ui::retranslateElements(screen); });
    start(QStringLiteral("christmas"));
    auto& view = *screen.settings;
    // The language buttons follow the same rule as the theme ones: the current one cannot be
    // pressed and has the current colours, the other is pressable.
    const auto marks = [&](Button* current, Button* other) {
        EXPECT_FALSE(current->interactable());
        EXPECT_EQ(current->background()->color(), kCurrent);
        EXPECT_EQ(current->label()->color(), kCurrentLabel);
        EXPECT_TRUE(other->interactable());
        EXPECT_EQ(other->background()->color(), kPressable);
        EXPECT_EQ(other->label()->color(), kPressableLabel);
    };
    // No language has been stored, so Spanish is the current one.
    marks(view.BtSpanish, view.BtEnglish);
    screen.home->BtAjustes->click();

    view.BtEnglish->click();
    EXPECT_EQ(preferences->text("language"), "en");
    EXPECT_EQ(view.TextAjustesTitle->text(), "Settings");
    EXPECT_EQ(view.BtThemeLight->label()->text(), "Light");
    EXPECT_EQ(screen.login->BtLogin->label()->text(), "Sign in");
    EXPECT_EQ(screen.login->EmailText->placeholder(), "Email");
    EXPECT_EQ(view.BtSpanish->label()->text(), "Español"); // each language keeps its own name
    marks(view.BtEnglish, view.BtSpanish);
    EXPECT_TRUE(view.PanelAjustes->visible());
    // The change shows in the texts themselves; no notice is published for it.
    EXPECT_FALSE(screen.notice->PanelMessage->visible());
    // Changing the language must leave the theme marks alone.
    expectMarked(screen.settings->BtThemeChristmas);

    {
        // The next start speaks the stored language.
        quorrel::presentation::LanguageManager nextStart{*preferences};
        // A second manager on the same preferences knows nothing of the click above, so "en" can
        // only have come from the store.
        nextStart.ApplyStoredLanguage();
        EXPECT_EQ(nextStart.current(), "en");
    }

    view.BtSpanish->click();
    EXPECT_EQ(preferences->text("language"), "es");
    EXPECT_EQ(view.TextAjustesTitle->text(), "Ajustes");
    EXPECT_EQ(screen.login->BtLinkToRegister->label()->text(), "¿No tienes cuenta? Regístrate");
    EXPECT_EQ(screen.login->EmailText->placeholder(), "Correo electrónico");
    marks(view.BtSpanish, view.BtEnglish);
}

TEST_F(SettingsTest, AnUnknownStoredLanguageLeavesSpanish)
{
    preferences->setText("language", "fr");
    language.ApplyStoredLanguage();
    // A stored code that is not known is not applied, and the current language stays.
    EXPECT_EQ(language.current(), "es");
    language.SetLanguage("xx");
    EXPECT_EQ(language.current(), "es");
    // SetLanguage ignored "xx" without storing it, so the earlier value is still there, neither
    // replaced nor corrected.
    EXPECT_EQ(preferences->text("language"), "fr");
    // Spanish is the language the texts are written in, so a lookup gives back its own source
    // text.
    EXPECT_EQ(QCoreApplication::translate("SettingsView", "Ajustes"), "Ajustes");
}

TEST_F(SettingsTest, TheNotificationsSwitchStartsOnAndIsKeptAsAPreference)
{
    auto& toggle = *screen.settings->ToggleNotifications;
    start(std::nullopt);
    EXPECT_TRUE(toggle.isOn()) << "on until turned off";
    toggle.setIsOn(false);
    // The choice is kept as an integer, 0 for off and 1 for on, as soon as the switch moves.
    EXPECT_EQ(preferences->integer("notifications"), 0);
    // The next start shows what was chosen.
    toggle.setIsOnWithoutNotify(true);
    // The switch was turned on silently just above, so the preference is still 0. The new
    // controller has to read it and turn the switch off again.
    start(std::nullopt);
    EXPECT_FALSE(toggle.isOn());
    toggle.setIsOn(true);
    EXPECT_EQ(preferences->integer("notifications"), 1);
}

TEST_F(SettingsTest, EachLinkOpensItsAddressAndTheStoreOneIsBuiltFromThePackageId)
{
    start(QStringLiteral("dark"));
    // Opens the menu first, so that the check below proves the click closed it.
    screen.home->PanelMenu->setVisible(true);
    screen.home->BtMoreInfo->click();
    EXPECT_TRUE(screen.info->PanelInfo->visible());
    EXPECT_FALSE(screen.home->PanelGroups->visible());
    EXPECT_FALSE(screen.home->PanelMenu->visible());

    const auto* info = screen.info;
    const std::vector<std::pair<Button*, QString>> cases = {
        {info->BtCondicionesUso, "https://quorrel.test/privacidad.html"},
        {info->BtVideoTutorial, "https://video.test/@quorrel"},
        {info->BtDonaciones, "https://quorrel.test/donar?id=quorrel"},
        {info->BtLinkPortfolio, "https://quorrel.test/"},
        {info->BtLinkUpdate, "https://quorrel.test/descargas/quorrel.deb"},
    };
    for (const auto& [button, address] : cases) {
        // Forgets the previous address, so each button must open exactly one.
        opened.clear();
        button->click();
        ASSERT_EQ(opened.size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(opened.front().toString(), address);
        EXPECT_TRUE(info->PanelInfo->visible()); // the app stays where it is
    }
    EXPECT_EQ(settings->StoreAddress().query(), "id=org.quorrel.app");
    // On this desktop build a phone store's link has no button.
    EXPECT_FALSE(info->BtValoracion->visible());
    // The update link ends in .deb, which is not a phone package, so its button stays.
    EXPECT_TRUE(info->BtLinkUpdate->visible());
}

TEST(PhoneOnlyAddressTest, StoresOfPhonesAndAndroidPackagesAreTold)
{
    struct Case {
        std::string address;
        bool phoneOnly;
    };
    // An empty address counts as phone-only, as do the market scheme and the .apk ending in either
    // case; a .deb or an ordinary page does not.
    const std::vector<Case> cases = {
        {"", true},
        {"market://details?id=org.quorrel.app", true},
        {"https://quorrel.test/descargas/quorrel.apk", true},
        {"https://quorrel.test/descargas/Quorrel.APK", true},
        {"https://quorrel.test/descargas/quorrel.deb", false},
        {"https://quorrel.test/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsController::IsPhoneOnlyAddress(c.address), c.phoneOnly) << c.address;
}

TEST_F(SettingsTest, TheHelpButtonOpensTheTourOverTheInformationPanel)
{
    start(QStringLiteral("dark"));
    screen.home->BtMoreInfo->click();
    screen.info->BtAyuda->click();
    EXPECT_TRUE(screen.help->PanelHelp->visible());
    EXPECT_TRUE(screen.info->PanelInfo->visible());
    EXPECT_EQ(help.index(), 0);
    // Leaving the tour runs activeUI at once, so the information panel closes and the groups show
    // without the clock moving.
    screen.help->BtBackHelp->click();
    EXPECT_FALSE(screen.info->PanelInfo->visible());
    EXPECT_TRUE(screen.home->PanelGroups->visible());
}

TEST_F(SettingsTest, OnTheFirstRunTheTourOpensOnceASecondAfterTheListShows)
{
    start(QStringLiteral("dark"));
    settings->GroupsShown();
    clock.advance(0.5);
    // The first call set the opening for second 1. This one, at 0.5, neither adds a second opening
    // nor delays the first: at 0.99 the tour is still closed and at 1.01 it is open.
    settings->GroupsShown(); // shown again within the second: still one opening
    clock.advance(0.49);
    EXPECT_FALSE(screen.help->PanelHelp->visible());
    // The preference is written when the tour opens, not when the wait begins.
    EXPECT_FALSE(preferences->has("firstTime"));
    clock.advance(0.02);
    EXPECT_TRUE(screen.help->PanelHelp->visible());
    EXPECT_EQ(preferences->integer("firstTime"), 1);
    EXPECT_EQ(screen.help->AnimHelp->lastTrigger(), "show");

    screen.help->BtBackHelp->click();
    // The tour's panel takes a second to hide after closing. Waiting it out means that a visible
    // panel further down could only come from a new opening.
    clock.advance(1.01);
    settings->GroupsShown();
    clock.advance(5);
    EXPECT_FALSE(screen.help->PanelHelp->visible()); // later showings do not open it

    // A later run with "firstTime" stored: only the help button opens it.
    settings.reset();
    // A fresh controller with the stored values untouched: "firstTime" is now present, so showing
    // the groups schedules nothing that opens the tour.
    start(std::nullopt);
    settings->GroupsShown();
    clock.advance(5);
    EXPECT_FALSE(screen.help->PanelHelp->visible());
}

// Destroyed while the first-run tour waits to open: it opens nothing and stores nothing.
TEST_F(SettingsTest, DestroyedWhileTheTourWaitsNothingResumesIntoIt)
{
    start(QStringLiteral("dark"));
    settings->GroupsShown();
    clock.advance(0.5);
    // Ends the controller halfway through the wait. Five more seconds pass the moment of opening,
    // and since "firstTime" was not written, the first run does not count as used.
    settings.reset();
    clock.advance(5);
    EXPECT_FALSE(screen.help->PanelHelp->visible());
    EXPECT_FALSE(preferences->has("firstTime"));
    // The abandoned wait has also left the clock, so nothing remains to run later.
    EXPECT_EQ(clock.pending(), 0u);
}

} // namespace
