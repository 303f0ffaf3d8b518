#pragma once
// A scroll view: its vertical position, 0 at the top of the content and 1 at the bottom.
//
// Controllers set the position (for example to 1 to show the newest chat message); QML writes it
// back as the user scrolls. Use on the main thread only.

#include "platform/ui/Element.h"

namespace quorrel::ui {

class ScrollView : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)

public:
    explicit ScrollView(const QString& name, QObject* parent = nullptr, bool visible = true);

    [[nodiscard]] double position() const { return _position; }
    // Clamped to 0..1.
    void setPosition(double position);

signals:
    void positionChanged();

private:
    double _position = 0;
};

} // namespace quorrel::ui
