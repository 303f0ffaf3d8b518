/*
 * Holds a value inside a fixed range and reports each real change twice: first to QML through the
 * signal, then to the listeners.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

namespace quorrel::ui {

// The maximum is raised to at least the minimum because std::clamp needs an ordered range: 5 and 2
// give 5 to 5. The value is clamped against the members, so they must stay declared before it.
Slider::Slider(const QString& name, QObject* parent, double minimum, double maximum, double value, bool visible)
    : Element(name, parent, visible), _minimum(minimum), _maximum(std::max(minimum, maximum)),
      _value(std::clamp(value, _minimum, _maximum))
{
}

void Slider::setValue(double value)
{
    value = std::clamp(value, _minimum, _maximum);
    if (_value == value)
        return;
    _value = value;
    emit valueChanged();
    // Listeners get the clamped value, not the one the caller passed.
    _listeners.notify(value);
}

void Slider::setInteractable(bool interactable)
{
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    emit interactableChanged();
}

} // namespace quorrel::ui
