#pragma once
// An animation controller with named triggers and animation events.
//
// A controller calls `setTrigger("Open")`; QML reacts to `triggered` and plays the animation,
// then calls `raiseEvent("Opened")` when it ends, which runs the event listeners with the name.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Listeners.h"

namespace quorrel::ui {

class Animator : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(QString lastTrigger READ lastTrigger NOTIFY triggered)

public:
    explicit Animator(const QString& name, QObject* parent = nullptr, bool visible = true);

    void setTrigger(const QString& trigger);
    // The most recent trigger; empty before the first.
    [[nodiscard]] QString lastTrigger() const { return _lastTrigger; }

    void addEventListener(ListenerOwner owner, std::function<void(QString)> listener)
    {
        _eventListeners.add(std::move(owner), std::move(listener));
    }
    void addEventListener(std::function<void(QString)> listener) { _eventListeners.add(std::move(listener)); }
    void removeAllEventListeners() { _eventListeners.removeAll(); }

    Q_INVOKABLE void raiseEvent(const QString& event);

signals:
    void triggered(const QString& trigger);

private:
    QString _lastTrigger;
    Listeners<QString> _eventListeners;
};

} // namespace quorrel::ui
