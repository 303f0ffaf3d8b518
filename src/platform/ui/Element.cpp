/*
 * Holds the name and visibility that the other elements build on, and collects child elements
 * afresh from the QObject children.
 */
#include "platform/ui/Element.h"

#include "platform/ui/Image.h"

namespace quorrel::ui {

Element::Element(const QString& name, QObject* parent, bool visible) : QObject(parent), _visible(visible)
{
    Q_ASSERT_X(!name.isEmpty(), "Element", "every element has its name (tests and QML find it by it)");
    setObjectName(name);
}

void Element::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    emit visibleChanged();
}

QList<Element*> Element::childElements()
{
    QList<Element*> result;
    Image* own = image();
    for (QObject* child : children()) {
        auto* element = qobject_cast<Element*>(child);
        // A button's background is a QObject child too, so it is left out by pointer; with no own
        // picture, nothing matches.
        if (element && element != own)
            result.append(element);
    }
    return result;
}

} // namespace quorrel::ui
