/*
 * Keeps the switch state in two layers: the quiet setter stores the value and signals QML, and the
 * full setter adds the listeners on top.
 */
#include "platform/ui/Toggle.h"

namespace quorrel::ui {

Toggle::Toggle(const QString& name, QObject* parent, bool visible, bool isOn)
    : Element(name, parent, visible), _isOn(isOn)
{
}

void Toggle::setIsOn(bool isOn)
{
    if (_isOn == isOn)
        return;
    // The state is stored and signalled before the listeners run, so a listener that reads isOn()
    // sees the new value.
    setIsOnWithoutNotify(isOn);
    _listeners.notify(isOn);
}

void Toggle::setIsOnWithoutNotify(bool isOn)
{
    if (_isOn == isOn)
        return;
    _isOn = isOn;
    emit isOnChanged();
}

void Toggle::setInteractable(bool interactable)
{
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    emit interactableChanged();
}

} // namespace quorrel::ui
