#pragma once
// A picture on screen: colour (tint and alpha), picture (a resource URL) and fill amount.
//
// The fill amount (0 to 1) draws part of the picture, as waveforms and progress marks do.
// Use on the main thread only.

#include "platform/ui/Element.h"

#include <QColor>
#include <QUrl>

namespace quorrel::ui {

class Image : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QUrl picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(double fillAmount READ fillAmount WRITE setFillAmount NOTIFY fillAmountChanged)

public:
    explicit Image(const QString& name, QObject* parent = nullptr, bool visible = true, QColor color = Qt::transparent);

    [[nodiscard]] QColor color() const { return _color; }
    void setColor(const QColor& color);
    [[nodiscard]] QUrl picture() const { return _picture; }
    void setPicture(const QUrl& picture);
    [[nodiscard]] double fillAmount() const { return _fillAmount; }
    // Clamped to 0..1.
    void setFillAmount(double amount);

    [[nodiscard]] Image* image() override { return this; }

signals:
    void colorChanged();
    void pictureChanged();
    void fillAmountChanged();

private:
    QColor _color;
    QUrl _picture;
    double _fillAmount = 1;
};

} // namespace quorrel::ui
