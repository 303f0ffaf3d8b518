/*
 * Holds the state of a text field and passes its events on. Setters signal only when the value
 * differs, so a binding that writes the same value back causes no further round. A placeholder
 * comes either as a plain string or as a wording; both end in showPlaceholder, and only a wording
 * is kept for retranslate.
 */
#include "platform/ui/InputField.h"

namespace quorrel::ui {

InputField::InputField(const QString& name, QObject* parent, bool visible) : Element(name, parent, visible) {}

void InputField::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

void InputField::setPlaceholder(const Wording& placeholder)
{
    _placeholderWording = placeholder;
    showPlaceholder(placeholder.shown());
}

void InputField::retranslate()
{
    if (_placeholderWording)
        showPlaceholder(_placeholderWording->shown());
}

void InputField::setPlaceholder(const QString& placeholder)
{
    // Without this, the next retranslate would replace the plain placeholder with the earlier
    // wording.
    _placeholderWording.reset();
    showPlaceholder(placeholder);
}

void InputField::showPlaceholder(const QString& placeholder)
{
    if (_placeholder == placeholder)
        return;
    _placeholder = placeholder;
    emit placeholderChanged();
}

void InputField::setPassword(bool password)
{
    if (_password == password)
        return;
    _password = password;
    emit passwordChanged();
}

void InputField::setInteractable(bool interactable)
{
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    emit interactableChanged();
}

void InputField::removeAllListeners()
{
    _submitListeners.removeAll();
    _selectListeners.removeAll();
}

void InputField::submit()
{
    // Slots connected directly run before the listeners. The listeners are handed `_text` by
    // reference, so one that calls setText changes what later ones receive.
    emit submitted(_text);
    _submitListeners.notify(_text);
}

void InputField::select()
{
    emit selected(_text);
    _selectListeners.notify(_text);
}

} // namespace quorrel::ui
