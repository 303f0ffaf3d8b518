/*
 * Walks a window's tree of visual items and returns one line of text for each item that fails a
 * check; an empty list means that nothing was found, and asserting on it is left to the caller.
 * The three checks share the same helpers: one visits the tree, others decide whether an item is
 * on screen, holds text or takes input, and another words the report. Names and positions are read
 * from the items, while contrast also needs two grabs of the window, with and without its texts.
 * Geometry, visibility and pixels are taken as they are at the call, so the view should have
 * settled before it.
 */
#include "ViewChecks.h"

#include "../presentation/Contrast.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace quorrel::design::checks {
namespace {

// Visits the item before its children and does not leave out hidden ones, so the callers filter
// with shown().
void forEachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit)
{
    visit(item);
    for (QQuickItem* child : item->childItems())
        forEachItem(child, visit);
}

double effectiveOpacity(const QQuickItem* item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The part of `item` on screen, in scene coordinates: cut by the window and by clipping ancestors.
QRectF shownRect(const QQuickItem* item)
{
    // A row from y 700 to 750 in a clipping list that ends at 720 comes out as 700 to 720. One
    // scrolled out entirely gives an empty rectangle. The item must belong to a window.
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    rect &= QRectF(QPointF(0, 0), item->window()->size());
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem())
        if (above->clip())
            rect &= above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
    return rect;
}

// isVisible() already takes hidden ancestors into account but not transparency, so opacity is
// tested apart. An item with no size or outside its clipping ancestors is not shown either.
bool shown(const QQuickItem* item)
{
    return item->isVisible() && effectiveOpacity(item) > 0.01 && !shownRect(item).isEmpty();
}

bool isTextItem(const QQuickItem* item)
{
    // Compared by class name, which also matches QML types derived from these classes and needs no
    // private Qt headers.
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QString shownText(const QQuickItem* item)
{
    const QVariant display = item->property("displayText"); // a password field shows dots
    // simplified() turns line breaks into single spaces, which keeps a report on one line and
    // makes a text of blanks count as empty.
    return (display.isValid() ? display : item->property("text")).toString().simplified();
}

QString describe(const QQuickItem* item)
{
    QString where;
    for (const QQuickItem* above = item; above && where.isEmpty(); above = above->parentItem())
        where = above->objectName();
    QString type = QString::fromLatin1(item->metaObject()->className());
    // "Card_QMLTYPE_12" becomes "Card". With no suffix indexOf() gives -1 and the name stays
    // whole.
    if (const qsizetype suffix = type.indexOf(QStringLiteral("_QML")); suffix > 0)
        type.truncate(suffix); // a QML type's generated suffix varies by run
    const QString text = isTextItem(item) ? shownText(item).left(40) : QString();
    return QStringLiteral("%1 in %2%3")
        .arg(type, where.isEmpty() ? QStringLiteral("?") : where,
             text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

bool takesPointer(const QQuickItem* item)
{
    // Pointer handlers are not visual items, so they are looked for among the QObject children.
    for (const QObject* child : item->children())
        if (child->inherits("QQuickPointerHandler") && child->property("enabled").toBool())
            return true;
    // A modal blocker only keeps input away from what lies beneath its panel, and an area that
    // takes no button (only the wheel) is part of the control it lies in.
    return item->inherits("QQuickMouseArea") && item->property("modalBlocker").toBool() == false
        && item->property("acceptedButtons").toInt() != Qt::NoButton;
}

bool takesInput(const QQuickItem* item)
{
    // The answer for a text field is final: a read-only one does not go on to takesPointer(). A
    // read-only text edit still counts when its text can be selected with the mouse.
    if (item->inherits("QQuickTextInput"))
        return !item->property("readOnly").toBool();
    if (item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() || item->property("selectByMouse").toBool();
    return takesPointer(item);
}

// A row of a list the person reads through: a delegate of a ListView that shows something.
bool isListRow(const QQuickItem* item)
{
    // Rows are children of the list's content item, not of the ListView itself. Comparing with its
    // `contentItem` property keeps out what lies in another direct child of the list.
    const QQuickItem* content = item->parentItem();
    return content && !item->childItems().isEmpty() && content->parentItem()
        && content->parentItem()->inherits("QQuickListView")
        && content == content->parentItem()->property("contentItem").value<QQuickItem*>();
}

// Blends by `alpha` alone and ignores the alpha inside `top`, so the caller must multiply that in.
// Black at 0.5 over white gives middle grey.
QColor over(const QColor& top, double alpha, const QColor& below)
{
    auto mix = [&](double a, double b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), below.redF())),
                            static_cast<float>(mix(top.greenF(), below.greenF())),
                            static_cast<float>(mix(top.blueF(), below.blueF())));
}

// WCAG's large text: 18 pt, or 14 pt bold (24 and 18.67 pixels at 96 dpi).
bool largeText(const QQuickItem* item)
{
    const QFont font = item->property("font").value<QFont>();
    // pixelSize() is -1 for a font set in points, which is then converted: 18 pt gives 24 pixels.
    // The limit of 18.66 lets 14 pt bold, 18.666..., through despite rounding.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (font.bold() && pixels >= 18.66);
}

int distance(const QColor& a, const QColor& b)
{
    // The largest difference in one channel, not a sum: (10, 20, 30) and (14, 80, 25) are 60
    // apart.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

QStringList unnamedControls(QQuickWindow& window)
{
    // No assistive technology is connected during a test, so accessibility is switched on by hand
    // before the interfaces are queried.
    QAccessible::setActive(true);
    QStringList unnamed;
    forEachItem(window.contentItem(), [&](QQuickItem* item) {
        if (!shown(item) || !item->isEnabled() || !(takesInput(item) || isListRow(item)))
            return;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        const QAccessible::Role role = accessible ? accessible->role() : QAccessible::NoRole;
        // Qt gives a password field no name (a name is often the text); it says its description.
        const bool password = accessible && accessible->state().passwordEdit;
        const QString name = accessible
            ? accessible->text(password ? QAccessible::Description : QAccessible::Name).trimmed()
            : QString();
        // Client is treated like NoRole, as it says nothing of what the control does. An item
        // without an accessible interface has NoRole and an empty name, so it is reported too.
        if (role == QAccessible::NoRole || role == QAccessible::Client || name.isEmpty())
            unnamed << describe(item);
    });
    return unnamed;
}

QStringList unreadableTexts(QQuickWindow& window)
{
    // `opacity` is the product over the ancestors, taken before the texts are made transparent
    // below; `pixels` is in device pixels, like the grabbed images.
    struct Shown {
        QQuickItem* item;
        QRect pixels;
        double opacity;
    };
    std::vector<Shown> texts;
    const qreal ratio = window.devicePixelRatio();
    forEachItem(window.contentItem(), [&](QQuickItem* item) {
        if (isTextItem(item) && shown(item) && item->isEnabled() && !shownText(item).isEmpty()) {
            const QRectF rect = shownRect(item);
            // toAlignedRect() rounds outwards, so pixels the text covers in part are kept: 10.4 to
            // 20.2 becomes 10 to 21.
            texts.push_back(
                {item, QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect(), effectiveOpacity(item)});
        }
    });

    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    std::vector<qreal> opacities;
    for (const Shown& text : texts) {
        // Saves the item's own opacity, not the product in `text.opacity`, since this is the value
        // to put back. All the texts vanish before the second grab, so two grabs are enough and
        // overlapping texts do not count as each other's background.
        opacities.push_back(text.item->opacity());
        text.item->setOpacity(0);
    }
    const QImage beneath = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i].item->setOpacity(opacities[i]);

    QStringList unreadable;
    for (const Shown& text : texts) {
        // The background is the colour most common beneath the text's own pixels.
        QHash<QRgb, int> backgrounds;
        std::vector<QPoint> inked;
        // Cut to the image so that no pixel outside it is read.
        const QRect area = text.pixels & drawn.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (drawn.pixel(x, y) != beneath.pixel(x, y)) {
                    inked.emplace_back(x, y);
                    ++backgrounds[beneath.pixel(x, y)];
                }
        if (inked.empty())
            continue; // covered, or nothing of it drawn
        // Dereferencing a QHash iterator gives the count, so the comparison is by count and key()
        // then gives the colour. The map cannot be empty here, because each inked pixel added to
        // it.
        const QColor background = QColor::fromRgb(
            std::max_element(backgrounds.cbegin(), backgrounds.cend(), [](int a, int b) { return a < b; }).key());
        const QColor declared = text.item->property("color").value<QColor>();
        // Contrast is computed from the declared colour rather than from drawn pixels, which
        // antialiasing makes fainter on thin strokes. A colour of alpha 0.5 in a panel of opacity
        // 0.8 is blended at 0.4.
        const QColor ink = over(declared, declared.alphaF() * text.opacity, background);

        // Drawn over by another item (its pixels are not this text's colour): not this text's to judge.
        QColor strongest = background;
        for (const QPoint& p : inked) {
            const QColor pixel = QColor::fromRgb(drawn.pixel(p));
            if (contrastRatio(pixel, background) > contrastRatio(strongest, background))
                strongest = pixel;
        }
        // The tolerance leaves room for antialiased strokes. For black ink, a strongest pixel of
        // (60, 60, 60) is 60 away and is judged; (0, 0, 200) is 200 away and is taken for another
        // item's.
        if (distance(strongest, ink) > 72)
            continue;

        const double needed = largeText(text.item) ? 3.0 : 4.5;
        const double contrast = contrastRatio(ink, background);
        if (contrast < needed)
            unreadable << QStringLiteral("%1: %2:1 (%3 on %4, needs %5:1)")
                              .arg(describe(text.item))
                              .arg(contrast, 0, 'f', 2)
                              .arg(ink.name(), background.name())
                              .arg(needed);
    }
    return unreadable;
}

QStringList outsideTheColumn(QQuickWindow& window, double columnWidth)
{
    // A window of 1200 with a column of 600 allows 299 to 901, one pixel of slack on each side. A
    // window narrower than the column allows its whole width, and since shownRect() is cut to the
    // window, nothing is reported there.
    const double width = std::min(columnWidth, static_cast<double>(window.width()));
    const double left = (window.width() - width) / 2 - 1;
    const double right = (window.width() + width) / 2 + 1;
    QStringList outside;
    forEachItem(window.contentItem(), [&](QQuickItem* item) {
        const bool content = (isTextItem(item) && !shownText(item).isEmpty()) || takesInput(item);
        if (!content || !shown(item))
            return;
        const QRectF rect = shownRect(item);
        // An area over the whole window (a press outside a menu closes it) belongs to no column.
        if (rect == QRectF(QPointF(0, 0), window.size()))
            return;
        if (rect.left() < left || rect.right() > right)
            outside << QStringLiteral("%1: %2..%3").arg(describe(item)).arg(rect.left()).arg(rect.right());
    });
    return outside;
}

} // namespace quorrel::design::checks
