#pragma once
// A text input: text, placeholder, password mode, and submit and select events.
//
// QML writes `text` as the user types and calls `submit()` when the user confirms (Enter) and
// `select()` when the field gains focus; both run their listeners and emit their signal.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Listeners.h"
#include "platform/ui/Wording.h"

#include <optional>

namespace quorrel::ui {

class InputField : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)

public:
    explicit InputField(const QString& name, QObject* parent = nullptr, bool visible = true);

    [[nodiscard]] QString text() const { return _text; }
    void setText(const QString& text);
    [[nodiscard]] QString placeholder() const { return _placeholder; }
    void setPlaceholder(const QString& placeholder);
    // A placeholder of the app's own, shown again in the new language when the language changes.
    void setPlaceholder(const Wording& placeholder);
    void retranslate();
    [[nodiscard]] bool password() const { return _password; }
    void setPassword(bool password);
    [[nodiscard]] bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);

    // With an owner (a Lifetime, Guard or QObject): the listener goes once the owner is gone.
    void addSubmitListener(ListenerOwner owner, std::function<void(QString)> listener)
    {
        _submitListeners.add(std::move(owner), std::move(listener));
    }
    void addSelectListener(ListenerOwner owner, std::function<void(QString)> listener)
    {
        _selectListeners.add(std::move(owner), std::move(listener));
    }
    void addSubmitListener(std::function<void(QString)> listener) { _submitListeners.add(std::move(listener)); }
    void addSelectListener(std::function<void(QString)> listener) { _selectListeners.add(std::move(listener)); }
    void removeAllListeners();

    Q_INVOKABLE void submit();
    Q_INVOKABLE void select();

signals:
    void textChanged();
    void placeholderChanged();
    void passwordChanged();
    void interactableChanged();
    void submitted(const QString& text);
    void selected(const QString& text);

private:
    void showPlaceholder(const QString& placeholder);

    QString _text;
    QString _placeholder;
    std::optional<Wording> _placeholderWording;
    bool _password = false;
    bool _interactable = true;
    Listeners<QString> _submitListeners;
    Listeners<QString> _selectListeners;
};

} // namespace quorrel::ui
