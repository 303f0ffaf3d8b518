#pragma once
// The base of the group screens' list items: an element that also carries the look of its card,
// two themed elements of the list's view (the card's picture and the colour of its writing). Items
// are made long after the theme first applied; binding to these they follow every theme change.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <QPointer>

namespace quorrel::screens {

// The themed elements a list's items take their look from; both belong to the list's view and
// outlive its items.
struct ItemLook {
    quorrel::ui::Image* card = nullptr;
    quorrel::ui::Text* ink = nullptr;
};

class ListItem : public quorrel::ui::Element {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorrel::ui::Image* card READ card CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* ink READ ink CONSTANT)

public:
    ListItem(const QString& name, ItemLook look, QObject* parent = nullptr)
        : Element(name, parent), _card(look.card), _ink(look.ink)
    {
        Q_ASSERT(look.card && look.ink);
    }

    [[nodiscard]] quorrel::ui::Image* card() const { return _card; }
    [[nodiscard]] quorrel::ui::Text* ink() const { return _ink; }

private:
    QPointer<quorrel::ui::Image> _card;
    QPointer<quorrel::ui::Text> _ink;
};

} // namespace quorrel::screens
