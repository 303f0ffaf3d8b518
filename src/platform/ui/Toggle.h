#pragma once
// An on/off switch with value-changed listeners.
//
// `setIsOn` (from QML when the user flips it, or from a controller) runs the listeners with the
// new value when the value changes. Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Listeners.h"

namespace quorrel::ui {

class Toggle : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY isOnChanged)
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)

public:
    explicit Toggle(const QString& name, QObject* parent = nullptr, bool visible = true, bool isOn = false);

    [[nodiscard]] bool isOn() const { return _isOn; }
    void setIsOn(bool isOn);
    // Changes the value without running the listeners, as a screen does when it restores state.
    void setIsOnWithoutNotify(bool isOn);
    [[nodiscard]] bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);

    void addListener(ListenerOwner owner, std::function<void(bool)> listener)
    {
        _listeners.add(std::move(owner), std::move(listener));
    }
    void addListener(std::function<void(bool)> listener) { _listeners.add(std::move(listener)); }
    void removeAllListeners() { _listeners.removeAll(); }

signals:
    void isOnChanged();
    void interactableChanged();

private:
    bool _isOn;
    bool _interactable = true;
    Listeners<bool> _listeners;
};

} // namespace quorrel::ui
