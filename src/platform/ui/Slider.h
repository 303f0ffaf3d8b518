#pragma once
// A slider between a minimum and a maximum, with value-changed listeners.
//
// Values are clamped to the range; listeners run with the new value when it changes.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Listeners.h"

namespace quorrel::ui {

class Slider : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double minimum READ minimum CONSTANT)
    Q_PROPERTY(double maximum READ maximum CONSTANT)
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)

public:
    Slider(const QString& name, QObject* parent, double minimum, double maximum, double value, bool visible = true);

    [[nodiscard]] double value() const { return _value; }
    void setValue(double value);
    [[nodiscard]] double minimum() const { return _minimum; }
    [[nodiscard]] double maximum() const { return _maximum; }
    [[nodiscard]] bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);

    void addListener(ListenerOwner owner, std::function<void(double)> listener)
    {
        _listeners.add(std::move(owner), std::move(listener));
    }
    void addListener(std::function<void(double)> listener) { _listeners.add(std::move(listener)); }
    void removeAllListeners() { _listeners.removeAll(); }

signals:
    void valueChanged();
    void interactableChanged();

private:
    double _minimum;
    double _maximum;
    double _value;
    bool _interactable = true;
    Listeners<double> _listeners;
};

} // namespace quorrel::ui
