/*
 * Finds a view's elements through Qt's property system, so a view needs no separate list of them.
 */
#include "platform/ui/View.h"

#include <QMetaProperty>

namespace quorrel::ui {

QList<Element*> viewElements(const QObject& view)
{
    QList<Element*> elements;
    const QMetaObject* meta = view.metaObject();
    // Starts after QObject's own properties, such as objectName. Properties that hold null or
    // something other than an Element fail the cast and are skipped.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (auto* element = qobject_cast<Element*>(meta->property(i).read(&view).value<QObject*>()))
            elements.append(element);
    return elements;
}

} // namespace quorrel::ui
