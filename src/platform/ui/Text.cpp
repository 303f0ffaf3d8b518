/*
 * Stores what QML draws for a text; each setter returns early on an equal value, so a binding that
 * writes back the same value causes no further signal.
 */
#include "platform/ui/Text.h"

namespace quorrel::ui {

Text::Text(const QString& name, QObject* parent, bool visible, Kind kind) : Element(name, parent, visible), _kind(kind)
{
}

void Text::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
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
    // The size is stored as given, without a range check.
    _fontSize = size;
    emit fontSizeChanged();
}

} // namespace quorrel::ui
