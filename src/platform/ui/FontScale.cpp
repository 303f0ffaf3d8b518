/*
 * Computes how much to enlarge text and keeps that factor current. The constructor, a logical dpi
 * change signal and an application font event lead to update(), which recomputes through factorFor
 * and signals only a changed result. The constructor uses qGuiApp, so the application object must
 * exist first.
 */
#include "platform/ui/FontScale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quorrel::ui {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kUsualPixels = 11 * 96 / kPointsPerInch;

double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
}

} // namespace

FontScale::FontScale(QObject* parent) : QObject(parent)
{
    qGuiApp->installEventFilter(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &FontScale::update);
    update();
}

double FontScale::factorFor(const QFont& font, double dpi)
{
    // QFont reports a pixel size of -1 when the size was set in points. For example, 22 pt at 96
    // dpi is 29.33 pixels, over 14.67 a factor of 2; 9 pt would give 0.82 and is raised to 1.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / kPointsPerInch;
    return std::max(1.0, pixels / kUsualPixels);
}

bool FontScale::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees events bound for other objects too, hence the check
    // of the receiver.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationFontChange)
        update();
    return QObject::eventFilter(watched, event);
}

void FontScale::update()
{
    const double factor = factorFor(QGuiApplication::font(), logicalDpi());
    if (qFuzzyCompare(factor, _factor))
        return;
    _factor = factor;
    emit factorChanged();
}

} // namespace quorrel::ui
