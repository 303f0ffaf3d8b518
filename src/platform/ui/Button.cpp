#include "platform/ui/Button.h"

namespace quorrel::ui {

Button::Button(const QString& name, QObject* parent, bool visible, Label label)
    : Element(name, parent, visible), _background(name + ".background", this)
{
    if (label == Label::Text)
        _label = new Text(name + ".label", this);
}

void Button::setInteractable(bool interactable)
{
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    emit interactableChanged();
}

void Button::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void Button::click()
{
    // A disabled button ignores taps, as a touch screen button does, and so does a busy one: a
    // second tap would start the same thing again.
    if (!_interactable || _busy)
        return;
    emit clicked();
    _listeners.notify();
}

} // namespace quorrel::ui
