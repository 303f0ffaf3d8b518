// The settings and information panels and the help tour in the real design, in every theme: the
// controllers drive them as in the app, the pictures go to the screenshot folder for people to look
// at, and the theme buttons' marks and the dots reach the rendered pixels. The English button
// retranslates at once what the window holds (texts the controllers and views set, and the QML's
// own): no item keeps a Spanish text the catalogue has in English, nothing shown is cut short, and
// Spanish comes back as it was.

#include "Catalogue.h"
#include "DesignFixture.h"

#include "platform/links/Links.h"
#include "presentation/MessageController.h"
#include "presentation/help/HelpManager.h"
#include "screens/settings/SettingsController.h"

#include <QDir>
#include <QImage>

#include <set>
#include <vector>

namespace {

// The text is a copy taken at collection time, so a later retranslation does not change it. The
// item is borrowed from the window's tree and must not be used after that window is loaded anew.
struct ShownText {
    QQuickItem* item;
    QString text;
};

// Every text and placeholder of the items below `item`, shown or not.
void collectTexts(QQuickItem* item, std::vector<ShownText>& texts)
{
    // An item lacking one of the properties answers with an invalid QVariant, whose type is not
    // QString, so it is skipped without a test of its class. A field with both a text and a
    // placeholder gives two entries.
    for (const char* property : {"text", "placeholderText"}) {
        const QVariant value = item->property(property);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            texts.push_back({item, value.toString()});
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

// Climbs from the item to the nearest ancestor with an objectName, the item itself included,
// because texts inside a control often have no name. Without one it says "?".
std::string describe(const ShownText& shown)
{
    QQuickItem* named = shown.item;
    while (named && named->objectName().isEmpty())
        named = named->parentItem();
    return (shown.text + QStringLiteral(" (in ") + (named ? named->objectName() : QStringLiteral("?")) + ')')
        .toStdString();
}

// The texts the catalogue has in English, and their English.
struct Catalogue {
    // Messages that read the same in both languages stay out of both sets: finding one on screen
    // would not tell which language is showing.
    Catalogue()
    {
        for (const auto& message : quorrel::tests::readCatalogue(QStringLiteral(QUORREL_TS_FILE)))
            if (message.translation != message.source) {
                spanishWithEnglish.insert(message.source);
                englishOfSpanish.insert(message.translation);
            }
        // With an empty set the searches for leftover texts would pass without having compared
        // anything.
        EXPECT_FALSE(spanishWithEnglish.empty());
    }
    std::set<QString> spanishWithEnglish;
    std::set<QString> englishOfSpanish;
};

// The parameter is the theme's name. Member order matters: `settings` is built with `*messages`
// and `*help`, so it is declared after them and destroyed before them.
class SettingsScreensTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Must run before a test touches a controller or a view. The theme is loaded first because the
    // controllers are built on the views of the loaded screen, and `settings` comes last because
    // it dereferences the other two pointers.
    void open(const QString& theme)
    {
        load(theme);
        auto& s = screen();
        s.title->PanelTitle->setVisible(false);
        s.home->PanelGroups->setVisible(true);
        messages = std::make_unique<Controllers::MessageController>(*s.notice, clock);
        help = std::make_unique<quorrel::presentation::HelpManager>(
            *s.help, [this] { home(); }, themeManager, themeChanged, clock);
        settings = std::make_unique<quorrel::settings::SettingsController>(
            quorrel::settings::SettingsController::Companions{*s.settings,
                                                              *s.info,
                                                              *s.home,
                                                              themeManager,
                                                              themeChanged,
                                                              *preferences,
                                                              language,
                                                              *messages,
                                                              *help,
                                                              clock,
                                                              [this] { home(); },
                                                              {}});
    }
    // The way back that both the help manager and the settings controller receive as a callback.
    // It shows the groups panel again, whichever of the two panels was open.
    void home()
    {
        screen().settings->PanelAjustes->setVisible(false);
        screen().info->PanelInfo->setVisible(false);
        screen().home->PanelGroups->setVisible(true);
    }
    // Hides the fixture's own shoot() so that the clock the controllers were given ends its frame
    // before the picture is taken. The qualified call below keeps this from calling itself.
    QImage shoot(const QString& file)
    {
        clock.endFrame();
        return DesignFixture::shoot(file);
    }
    // Collected afresh at each call, from the root of the window, so panels that are hidden at
    // that moment are covered too.
    std::vector<ShownText> texts() const
    {
        std::vector<ShownText> all;
        collectTexts(window->contentItem(), all);
        return all;
    }
    QString textOf(const QString& name) const
    {
        // EXPECT_NE records the failure but lets the test go on, hence the second check before the
        // item is used.
        QQuickItem* item = findItem(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item ? item->property("text").toString() : QString();
    }
    // A picture in which whatever shows is shown whole (English runs longer than Spanish).
    void shootWhole(const QString& file)
    {
        shoot(file);
        // isVisible() is false for an item under a hidden panel, so a panel has to be shown before
        // its texts are judged. Items without a `truncated` property read as false.
        for (const ShownText& shown : texts())
            if (shown.item->isVisible() && shown.item->property("truncated").toBool())
                ADD_FAILURE() << file.toStdString() << " cuts " << describe(shown);
    }
    // The colour near the top middle of an item (a theme button's card), or at its centre (a dot).
    QColor pixelOf(const QImage& image, const QString& name, bool centre)
    {
        QQuickItem* item = findItem(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        if (!item)
            return {};
        // mapToScene() answers in logical pixels and the picture is in device pixels. An unscaled
        // button 100 wide with its corner at (20, 40) is sampled at (70, 48), which at a ratio of
        // 2 is pixel (140, 96).
        const QPointF point =
            item->mapToScene(QPointF(item->width() / 2, centre ? item->height() / 2 : 8)) * window->devicePixelRatio();
        return image.pixelColor(point.toPoint());
    }

    std::unique_ptr<Controllers::MessageController> messages;
    std::unique_ptr<quorrel::presentation::HelpManager> help;
    std::unique_ptr<quorrel::settings::SettingsController> settings;
};

TEST_P(SettingsScreensTest, SettingsInformationAndEveryTip)
{
    const QString theme = GetParam();
    open(theme);
    settings->SetAjustesButtons();
    screen().home->BtAjustes->click();
    const QImage shot = shoot(QStringLiteral("%1-settings.png").arg(theme));
    // One button carries the mark and the other two stay white. With "dark", BtThemeDark must show
    // (92, 85, 85) and the light and Christmas buttons pure white. The comparison is exact, so a
    // change of either colour in the design has to be made here too.
    const QString current = theme == "light" ? "BtThemeLight" : theme == "dark" ? "BtThemeDark" : "BtThemeChristmas";
    for (const char* button : {"BtThemeLight", "BtThemeDark", "BtThemeChristmas"})
        EXPECT_EQ(pixelOf(shot, button, false), button == current ? QColor(92, 85, 85) : QColor(Qt::white)) << button;
    shootEverySize(QStringLiteral("%1-settings").arg(theme));

    screen().settings->BtBackAjustes->click();
    screen().home->BtMoreInfo->click();
    shoot(QStringLiteral("%1-information.png").arg(theme));
    shootEverySize(QStringLiteral("%1-information").arg(theme));

    screen().info->BtAyuda->click();
    const int tips = static_cast<int>(screen().help->tips().size());
    // The help opens on tip 0, so the next button is pressed from the second turn on: four tips
    // take three presses.
    for (int i = 0; i < tips; ++i) {
        if (i > 0)
            screen().help->BtNextHelp->click();
        QTest::qWait(320); // the opening's fade-in ends before the picture
        const QImage image = shoot(QStringLiteral("%1-help-%2.png").arg(theme).arg(i));
        // The dot of the tip on show has the theme's main font colour. toRgb() is needed because
        // QColor's equality also compares the colour model, and a pixel read from an image is RGB.
        EXPECT_EQ(pixelOf(image, QStringLiteral("Dot%1").arg(i), true),
                  themeManager.GetDetail(Scriptables::ThemeDetailObject::MAIN_FONT)->color.toRgb());
    }
}

TEST_P(SettingsScreensTest, EnglishShowsAtOnceEverywhereAndSpanishComesBackAsItWas)
{
    const QString theme = GetParam();
    open(theme);
    const Catalogue catalogue;
    auto& s = screen();
    s.home->BtAjustes->click();
    s.settings->BtEnglish->click();
    settle();

    EXPECT_EQ(textOf("TextAjustesTitle"), "Settings");
    EXPECT_EQ(textOf("TextLanguage"), "Language");
    EXPECT_EQ(s.home->BtAjustes->label()->text(), "Settings");
    EXPECT_EQ(window->title(), "Quorrel");
    // Runs over hidden panels as well, so a text that missed the retranslation is found without
    // opening its panel.
    for (const ShownText& shown : texts())
        EXPECT_FALSE(catalogue.spanishWithEnglish.contains(shown.text)) << "still in Spanish: " << describe(shown);
    shootWhole(QStringLiteral("english-%1-settings.png").arg(theme));

    // From here the panels are shown by hand, one picture after another, because truncation is
    // judged on visible items.
    s.settings->PanelAjustes->setVisible(false);
    s.home->PanelGroups->setVisible(true);
    s.home->PanelMenu->setVisible(true);
    shootWhole(QStringLiteral("english-%1-home-menu.png").arg(theme));
    s.home->PanelMenu->setVisible(false);
    s.home->PanelGroups->setVisible(false);
    s.profile->PanelDisplayName->setVisible(true);
    shootWhole(QStringLiteral("english-%1-profile.png").arg(theme));
    s.profile->PanelDisplayName->setVisible(false);
    s.title->PanelTitle->setVisible(true);
    s.login->PanelLogin->setVisible(true);
    shootWhole(QStringLiteral("english-%1-sign-in.png").arg(theme));

    s.settings->BtSpanish->click();
    settle();
    EXPECT_EQ(textOf("TextAjustesTitle"), "Ajustes");
    EXPECT_EQ(s.login->BtLogin->label()->text(), "Entrar");
    // A word can be the English of one message and the Spanish of another. If one message became
    // "Final" and another had "Final" as its source, the text would be in both sets and is
    // accepted here.
    for (const ShownText& shown : texts())
        EXPECT_FALSE(catalogue.englishOfSpanish.contains(shown.text)
                     && !catalogue.spanishWithEnglish.contains(shown.text))
            << "still in English: " << describe(shown);
}

// These names are also compared in the first test to choose the marked button, where a name other
// than "light" or "dark" counts as Christmas.
INSTANTIATE_TEST_SUITE_P(Themes, SettingsScreensTest, ::testing::Values("light", "dark", "christmas"));

} // namespace
