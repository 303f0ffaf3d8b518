#pragma once
// A panel: a group of elements shown and hidden together, with its own background picture.
//
// The background (property `background`) is what themes colour; it is transparent until then.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

namespace quorrel::ui {

class Panel : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(quorrel::ui::Image* background READ background CONSTANT)

public:
    explicit Panel(const QString& name, QObject* parent = nullptr, bool visible = true);

    [[nodiscard]] Image* background() { return &_background; }
    [[nodiscard]] Image* image() override { return &_background; }

private:
    Image _background;
};

} // namespace quorrel::ui
