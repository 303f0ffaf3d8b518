/*
 * Stores a trigger before announcing it, and passes events straight to the listeners; repeating a
 * trigger announces it again.
 */
#include "platform/ui/Animator.h"

namespace quorrel::ui {

Animator::Animator(const QString& name, QObject* parent, bool visible) : Element(name, parent, visible) {}

void Animator::setTrigger(const QString& trigger)
{
    _lastTrigger = trigger;
    emit triggered(trigger);
}

void Animator::raiseEvent(const QString& event) { _eventListeners.notify(event); }

} // namespace quorrel::ui
