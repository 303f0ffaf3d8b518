#pragma once
// What a view object is made of: one typed QObject per view or panel, holding only its own elements.
//
//     class LoginView : public QObject {
//         Q_OBJECT
//         QML_ELEMENT
//         QML_UNCREATABLE("Views belong to the main screen")
//         QUORREL_VIEW_ELEMENT(Panel, PanelLogin)
//         QUORREL_VIEW_ELEMENT(Button, BtLogin)
//         ...
//     };
//
// Each element is a constant QML property and a public pointer of the same name; its objectName is
// that name too, so QML items, tests and the automation channel find it by name. See docs/views.md.
// Use on the main thread only.

#include "platform/ui/Element.h"

#include <QList>
#include <QObject>

// Declares one named element of a view: a constant QML property and a public pointer, set by the
// view's constructor and never changed.
#define QUORREL_VIEW_ELEMENT(Type, Name)                                                                               \
    Q_PROPERTY(quorrel::ui::Type* Name MEMBER Name CONSTANT)                                                           \
public:                                                                                                                \
    quorrel::ui::Type* Name = nullptr;

namespace quorrel::ui {

// The named elements of a view (its Element properties), in declaration order.
[[nodiscard]] QList<Element*> viewElements(const QObject& view);

} // namespace quorrel::ui
