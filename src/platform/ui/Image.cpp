/*
 * The setters store a changed value before emitting, so a bound reader gets the new one; an equal
 * value emits nothing.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace quorrel::ui {

Image::Image(const QString& name, QObject* parent, bool visible, QColor color)
    : Element(name, parent, visible), _color(color)
{
}

void Image::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    emit colorChanged();
}

void Image::setPicture(const QUrl& picture)
{
    if (_picture == picture)
        return;
    _picture = picture;
    emit pictureChanged();
}

void Image::setFillAmount(double amount)
{
    // Clamping precedes the comparison: at 1, a request for 1.5 becomes 1 and emits nothing.
    amount = std::clamp(amount, 0.0, 1.0);
    if (_fillAmount == amount)
        return;
    _fillAmount = amount;
    emit fillAmountChanged();
}

} // namespace quorrel::ui
