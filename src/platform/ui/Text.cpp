/*
 * Keeps a displayed text together with the wording it may have come from. Both setText overloads
 * and retranslate go through show, which cleans the string before storing it and signals only a
 * change.
 */
#include "platform/ui/Text.h"

#include "platform/ui/ShownText.h"

#include <utility>

namespace quorrel::ui {

Text::Text(const QString& name, QObject* parent, bool visible, Kind kind) : Element(name, parent, visible), _kind(kind)
{
}

void Text::setText(const QString& text)
{
    // A wording left here would overwrite this text at the next retranslate.
    _wording.reset();
    show(text);
}

void Text::setText(const Wording& wording)
{
    _wording = wording;
    show(wording.shown());
}

void Text::retranslate()
{
    if (_wording)
        show(_wording->shown());
}

void Text::show(const QString& text)
{
    // Names and texts members write reach the screen through here.
    QString shown = ShownText(text, TextLines::Many);
    // Compares the cleaned text, so input that differs only in removed characters emits nothing.
    if (_text == shown)
        return;
    _text = std::move(shown);
    emit textChanged();
}

void Text::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    emit colorChanged();
}

void Text::setFontSize(int size)
{
    if (_fontSize == size)
        return;
    _fontSize = size;
    emit fontSizeChanged();
}

} // namespace quorrel::ui
