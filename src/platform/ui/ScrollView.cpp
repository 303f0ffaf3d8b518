/*
 * Keeps one scroll position and announces it only when the clamped value differs from the stored
 * one.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace quorrel::ui {

ScrollView::ScrollView(const QString& name, QObject* parent, bool visible) : Element(name, parent, visible) {}

void ScrollView::setPosition(double position)
{
    // Clamping comes before the comparison, so writing 1.4 while at 1 emits nothing.
    position = std::clamp(position, 0.0, 1.0);
    if (_position == position)
        return;
    _position = position;
    emit positionChanged();
}

} // namespace quorrel::ui
