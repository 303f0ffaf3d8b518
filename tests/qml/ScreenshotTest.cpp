// Renders each view of the start-up, sign-in and home screens in each theme to PNG files, for
// people to look at, and checks that the theme's colours reach the rendered pixels.

#include "DesignFixture.h"

#include "presentation/MessageController.h"

#include <QDir>
#include <QImage>

#include <functional>
#include <initializer_list>

namespace {

// Element states as the screen controller leaves them in each view.
void signIn(MainScreen& s) { s.login->PanelLogin->setVisible(true); }

// Two failed Google sign-ins, one a line, as Manager leaves the debug element.
void signInDebug(MainScreen& s)
{
    signIn(s);
    s.title->TextDebugError->setText(
        "No se ha podido abrir el navegador para iniciar sesión con Google. -STACKTRACE:opening the browser at the "
        "authorization page\nGoogle no ha entregado el token de identidad: Malformed auth code. -STACKTRACE:exchanging "
        "the code at https://oauth2.googleapis.com/token -IE:invalid_grant -IE:HTTP 400");
    s.title->TextDebugError->setVisible(true);
}

// The sign-in running: its button shows the progress.
void signingIn(MainScreen& s)
{
    signIn(s);
    s.login->EmailText->setText("ana.garcia@ejemplo.es");
    s.login->PasswordText->setText("turrón2026");
    s.login->BtLogin->setBusy(true);
}

void registration(MainScreen& s)
{
    signIn(s);
    using Elements = std::initializer_list<quorrel::ui::Element*>;
    for (quorrel::ui::Element* e :
         Elements{s.login->TextActionRegister, s.login->TextInfoRegister, s.login->BtLinkToLogin, s.login->BtRegister})
        e->setVisible(true);
    for (quorrel::ui::Element* e : Elements{s.login->TextActionLogin, s.login->TextInfoLogin, s.login->BtLinkToRegister,
                                            s.login->BtLogin, s.login->BtForgotPassword})
        e->setVisible(false);
    s.login->EmailText->setText("ana.garcia@ejemplo.es");
    s.login->PasswordText->setText("turrón2026");
}

// A sign-in refused for an address not yet verified.
void signInUnverified(MainScreen& s)
{
    signIn(s);
    s.login->EmailText->setText("ana.garcia@ejemplo.es");
    s.login->PasswordText->setText("turrón2026");
    s.login->TextUnverified->setVisible(true);
    s.login->BtResendVerification->setVisible(true);
}

void passwordReset(MainScreen& s)
{
    signIn(s);
    s.passwordReset->IFEmailPasswordReset->setText("ana.garcia@ejemplo.es");
    s.passwordReset->PanelPasswordReset->setVisible(true);
}

void displayName(MainScreen& s)
{
    s.profile->PanelDisplayName->setVisible(true);
    s.profile->PanelInfoDisplayName->setVisible(false);
    s.profile->PanelChangeDisplayName->setVisible(true);
    s.profile->BtBackDisplayName->setVisible(false);
}

void profile(MainScreen& s)
{
    s.profile->PanelDisplayName->setVisible(true);
    s.profile->PanelInfoDisplayName->setVisible(true);
    s.profile->PanelChangeDisplayName->setVisible(false);
    s.profile->BtBackDisplayName->setVisible(true);
    s.profile->TextEmail->setText("ana.garcia@ejemplo.es");
    s.profile->TextDisplayName->setText("Ana García");
}

void home(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    s.home->PanelGroups->setVisible(true);
}

void homeMenu(MainScreen& s)
{
    home(s);
    s.home->PanelMenu->setVisible(true);
}

// The database out of reach: the bar under the header, over the view.
void offline(MainScreen& s)
{
    home(s);
    s.connection->PanelOffline->setVisible(true);
}

void confirmation(MainScreen& s)
{
    home(s);
    s.confirmation->TextAction->setText("Abandonando grupo:Navidad en familia");
    s.confirmation->PanelConfirmation->setVisible(true);
}

void destructiveConfirmation(MainScreen& s)
{
    home(s);
    s.confirmation->TextAction->setText(
        "Hacer el sorteo de «Navidad en familia». No se puede deshacer: cada persona sabrá a quién regala.");
    s.confirmation->setDestructive(true);
    s.confirmation->PanelConfirmation->setVisible(true);
}

struct View {
    const char* name;
    std::function<void(MainScreen&)> show;
};

const View views[] = {
    {"title", [](MainScreen&) {}},
    {"sign-in", signIn},
    {"sign-in-debug", signInDebug},
    {"signing-in", signingIn},
    {"registration", registration},
    {"sign-in-unverified", signInUnverified},
    {"password-reset", passwordReset},
    {"display-name", displayName},
    {"profile", profile},
    {"home", home},
    {"home-menu", homeMenu},
    {"offline", offline},
    {"confirmation", confirmation},
    {"confirmation-destructive", destructiveConfirmation},
};

using ScreenshotFixture = DesignFixture;

class ScreenshotTest : public ScreenshotFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScreenshotTest, RendersEveryView)
{
    const QString theme = GetParam();
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        load(theme);
        view.show(screen());
        const QImage image = shoot(QStringLiteral("%1-%2.png").arg(theme, view.name));
        EXPECT_EQ(image.size(), QSize(400, 800) * window->devicePixelRatio());
        shootEverySize(QStringLiteral("%1-%2").arg(theme, view.name), 300); // the brand moves in 250 ms
    }
}

// On a small phone every shown control and text still fits inside the window.
TEST_F(ScreenshotFixture, SmallPhoneKeepsEveryShownItemInside)
{
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        load();
        window->resize(360, 640);
        // Offscreen the size applies at once; a real window system applies it later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        view.show(screen());
        shoot(QStringLiteral("small-%1.png").arg(view.name));
        const QRectF inside(QPointF(0, 0), window->size());
        const QMetaObject* meta = screen().metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            auto* element = meta->property(i).read(&screen()).value<QObject*>();
            QQuickItem* item = element ? findItem(element->objectName()) : nullptr;
            if (!item || !item->isVisible() || item->width() <= 0)
                continue;
            const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            EXPECT_TRUE(inside.contains(bounds)) << element->objectName().toStdString();
        }
    }
}

TEST_P(ScreenshotTest, NoticeBannerInEachKind)
{
    const QString theme = GetParam();
    load(theme);
    signIn(screen());
    Controllers::MessageController notices(*screen().notice, clock);
    notices.PublishMessage("Por favor, revisa tu bandeja de entrada y verifica tu email",
                           Controllers::MessageController::MessageType::Error);
    const QImage image = shoot(QStringLiteral("%1-notice.png").arg(theme));
    const QQuickItem* banner = findItem("PanelMessage");
    ASSERT_NE(banner, nullptr);
    const QPoint inside = banner->mapToScene(QPointF(6, banner->height() / 2)).toPoint();
    EXPECT_EQ(image.pixelColor(inside), Controllers::MessageColours{}._panelBackGroundError);
    clock.advance(1.5);
    settle();
    EXPECT_FALSE(banner->isVisible());
}

TEST_P(ScreenshotTest, ThemeColoursReachThePixels)
{
    const QString theme = GetParam();
    load(theme);
    home(screen());
    settle();
    const QImage image = window->grabWindow();
    const auto* header = themeManager.GetDetail(Scriptables::ThemeDetailObject::HEADER_BACKGROUND);
    EXPECT_EQ(image.pixelColor(QPoint(4, 4)), header->color);
    // The empty-group text is drawn in the theme's main font colour on its main background.
    EXPECT_EQ(screen().home->TextGroupsEmpty->color(),
              themeManager.GetDetail(Scriptables::ThemeDetailObject::MAIN_FONT)->color);
}

// The settings panel's theme change, while the home view shows: the loaded design repaints, and the
// snow of the Christmas background leaves with its theme.
using ThemeSwitchTest = ScreenshotFixture;

TEST_F(ThemeSwitchTest, SwitchingToDarkRepaintsTheShownView)
{
    load("christmas");
    home(screen());
    settle();
    themeManager.SetTheme("dark");
    themeChanged.Raise();
    settle();
    const QImage image = shoot(QStringLiteral("christmas-then-dark-home.png"));
    const QColor header = themeManager.GetDetail(Scriptables::ThemeDetailObject::HEADER_BACKGROUND)->color;
    const QColor background = themeManager.GetDetail(Scriptables::ThemeDetailObject::MAIN_BACKGROUND)->color;
    EXPECT_EQ(image.pixelColor(QPoint(4, 4)), header);
    // A band below the empty-list picture and text, where the snow used to fall.
    const QRect band(0, image.height() - 180, image.width(), 160);
    int otherPixels = 0;
    for (int y = band.top(); y <= band.bottom(); y += 2)
        for (int x = band.left(); x <= band.right(); x += 2)
            otherPixels += image.pixelColor(x, y) != background;
    EXPECT_EQ(otherPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, ScreenshotTest, ::testing::Values("christmas", "light", "dark"));

} // namespace
