// The settings and information panels and the help tour in the real design, in every theme: the
// controllers drive them as in the app, the pictures go to the screenshot folder for people to look
// at, and the theme buttons' marks and the dots reach the rendered pixels.

#include "DesignFixture.h"

#include "platform/links/Links.h"
#include "presentation/MessageController.h"
#include "presentation/help/HelpManager.h"
#include "screens/settings/SettingsController.h"

#include <QDir>
#include <QImage>

namespace {

class SettingsScreensTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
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
                                                              *messages,
                                                              *help,
                                                              clock,
                                                              [this] { home(); },
                                                              {}});
    }
    void home()
    {
        screen().settings->PanelAjustes->setVisible(false);
        screen().info->PanelInfo->setVisible(false);
        screen().home->PanelGroups->setVisible(true);
    }
    QImage shoot(const QString& file)
    {
        clock.endFrame();
        return DesignFixture::shoot(file);
    }
    // The colour near the top middle of an item (a theme button's card), or at its centre (a dot).
    QColor pixelOf(const QImage& image, const QString& name, bool centre)
    {
        QQuickItem* item = findItem(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        if (!item)
            return {};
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
    for (int i = 0; i < tips; ++i) {
        if (i > 0)
            screen().help->BtNextHelp->click();
        QTest::qWait(320); // the opening's fade-in ends before the picture
        const QImage image = shoot(QStringLiteral("%1-help-%2.png").arg(theme).arg(i));
        EXPECT_EQ(pixelOf(image, QStringLiteral("Dot%1").arg(i), true),
                  themeManager.GetDetail(Scriptables::ThemeDetailObject::MAIN_FONT)->color.toRgb());
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, SettingsScreensTest, ::testing::Values("light", "dark", "christmas"));

} // namespace
