#pragma once
// The base of every screen element of the UI model.
//
// An element is state only: a name (its objectName, the design's name such as "PanelLogin"), a
// visibility and its place in the element tree (QObject parent and children). QML items bind to
// it; controllers and tests read and change it without QML. Use on the main thread only.

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::ui {

class Image;
class Text;

class Element : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    explicit Element(const QString& name, QObject* parent = nullptr, bool visible = true);

    [[nodiscard]] bool visible() const { return _visible; }
    void setVisible(bool visible);

    // The element's own picture (its background), or nullptr when it has none.
    [[nodiscard]] virtual Image* image() { return nullptr; }
    // The element's own text, or nullptr when it has none.
    [[nodiscard]] virtual Text* plainText() { return nullptr; }
    [[nodiscard]] virtual Text* richText() { return nullptr; }

    // The elements directly below this one (the own background picture is not a child).
    [[nodiscard]] QList<Element*> childElements();

signals:
    void visibleChanged();

private:
    bool _visible;
};

} // namespace quorrel::ui
