/*
 * Builds translatable texts and resolves them when they are shown. Each arg call returns an
 * extended copy, and shown() looks up the pattern, resolves the arguments and fills them in.
 * retranslateElements then has texts and input fields resolve their wordings again.
 */
#include "platform/ui/Wording.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <QCoreApplication>

#include <utility>

namespace quorrel::ui {

Wording Wording::plain(QString text) { return Wording(std::move(text)); }

Wording Wording::arg(const QString& text) const { return arg(plain(text)); }

Wording Wording::arg(const Wording& wording) const
{
    Wording filled = *this;
    filled._arguments.append(wording);
    return filled;
}

Wording Wording::arg(long long number) const { return arg(QString::number(number)); }

QString Wording::shown() const
{
    // translate returns the source text itself when no translation is found.
    QString text = isPlain() ? _plain : QCoreApplication::translate(_context.constData(), _source.constData());
    // One pass over all arguments, so that a name holding "%2" is not filled in again.
    QStringList arguments;
    // Arguments are wordings too, so nested ones are resolved recursively in the same language.
    for (const Wording& argument : _arguments)
        arguments.append(argument.shown());
    Q_ASSERT(arguments.size() <= 4);
    switch (arguments.size()) {
    case 0: return text;
    case 1: return text.arg(arguments[0]);
    // With "%1 y %2" and the arguments "%2" and "Ana" this gives "%2 y Ana"; chained single calls
    // would give "Ana y Ana".
    case 2: return text.arg(arguments[0], arguments[1]);
    case 3: return text.arg(arguments[0], arguments[1], arguments[2]);
    default: return text.arg(arguments[0], arguments[1], arguments[2], arguments[3]);
    }
}

void retranslateElements(QObject& root)
{
    // findChildren searches all descendants but does not include `root` itself.
    for (Text* text : root.findChildren<Text*>())
        text->retranslate();
    for (InputField* field : root.findChildren<InputField*>())
        field->retranslate();
}

} // namespace quorrel::ui
