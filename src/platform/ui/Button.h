#pragma once
// A button: visible, interactable, a background picture, an optional label and click listeners.
//
// `click()` (from QML or a test) runs the listeners in the order they were added, but only while
// the button is interactable and not busy. Busy: what the button started still runs (a sign-in, a
// join); the design shows progress on it meanwhile. The label is the child text element named "<name>.label" when the
// button was made with one; themes colour it. Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Listeners.h"
#include "platform/ui/Text.h"

namespace quorrel::ui {

class Button : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(quorrel::ui::Image* background READ background CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* label READ label CONSTANT)

public:
    enum class Label { None, Text };

    explicit Button(const QString& name, QObject* parent = nullptr, bool visible = true, Label label = Label::Text);

    [[nodiscard]] bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);
    [[nodiscard]] bool busy() const { return _busy; }
    void setBusy(bool busy);
    [[nodiscard]] Image* background() { return &_background; }
    // The label, or nullptr for a button made without one.
    [[nodiscard]] Text* label() const { return _label; }

    // With an owner (a Lifetime, Guard or QObject): the listener goes once the owner is gone.
    void addListener(ListenerOwner owner, std::function<void()> listener)
    {
        _listeners.add(std::move(owner), std::move(listener));
    }
    void addListener(std::function<void()> listener) { _listeners.add(std::move(listener)); }
    void removeAllListeners() { _listeners.removeAll(); }
    [[nodiscard]] std::size_t listenerCount() const { return _listeners.count(); }

    [[nodiscard]] Image* image() override { return &_background; }

    Q_INVOKABLE void click();

signals:
    void interactableChanged();
    void busyChanged();
    void clicked();

private:
    Image _background;
    Text* _label = nullptr;
    bool _interactable = true;
    bool _busy = false;
    Listeners<> _listeners;
};

} // namespace quorrel::ui
