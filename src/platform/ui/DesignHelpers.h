#pragma once
// Design-time helpers for view constructors: an element with its text (labels, placeholders) set in
// one expression, and names for the initial visibility. The texts are the app's own, so they follow
// the language.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <QString>

namespace quorrel::ui {

inline constexpr bool hidden = false;
inline constexpr bool shown = true;

inline Text* textWith(Text* text, const Wording& value)
{
    text->setText(value);
    return text;
}

inline Button* buttonWith(Button* button, const Wording& label)
{
    button->label()->setText(label);
    return button;
}

inline InputField* fieldWith(InputField* field, const Wording& placeholder, bool password = false)
{
    field->setPlaceholder(placeholder);
    field->setPassword(password);
    return field;
}

} // namespace quorrel::ui
