#pragma once
// A text on screen: the text, its colour, its font size and whether it is rich (styled) text. The
// text is kept as ShownText makes it: without control characters and bidi controls, whoever wrote it.
//
// A font size of 0 leaves the size to the design. Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Wording.h"

#include <QColor>

#include <optional>

namespace quorrel::ui {

class Text : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool rich READ rich CONSTANT)

public:
    enum class Kind { Plain, Rich };

    explicit Text(const QString& name, QObject* parent = nullptr, bool visible = true, Kind kind = Kind::Plain);

    [[nodiscard]] QString text() const { return _text; }
    // A text as it is (a name, a message): it stays when the language changes.
    void setText(const QString& text);
    // A text of the app's own: shown again in the new language when the language changes.
    void setText(const Wording& wording);
    void retranslate();
    [[nodiscard]] QColor color() const { return _color; }
    void setColor(const QColor& color);
    [[nodiscard]] int fontSize() const { return _fontSize; }
    void setFontSize(int size);
    [[nodiscard]] bool rich() const { return _kind == Kind::Rich; }

    [[nodiscard]] Text* plainText() override { return rich() ? nullptr : this; }
    [[nodiscard]] Text* richText() override { return rich() ? this : nullptr; }

signals:
    void textChanged();
    void colorChanged();
    void fontSizeChanged();

private:
    void show(const QString& text);

    QString _text;
    std::optional<Wording> _wording;
    QColor _color{Qt::black};
    int _fontSize = 0;
    Kind _kind;
};

} // namespace quorrel::ui
