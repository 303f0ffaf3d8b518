#pragma once
// A text of the app's own, kept as written in Spanish (the source language) with what fills its
// %1, %2…, and shown in the language of the moment. An element that holds a wording shows it anew
// when the language changes (`retranslateElements`); a plain QString (a name, a message) stays as
// it is.
//
//     text->setText(wording("Manager", "Te toca regalar a %1").arg(receiverName));
//
// lupdate knows `wording` as QT_TRANSLATE_NOOP (translations/CMakeLists.txt), so the first argument
// is the translation context and the second the Spanish text; both must be string literals.
// Use on the main thread only (translators are installed there).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

namespace quorrel::ui {

class Wording {
public:
    // A wording that is not translated: a name, a number, a date; or a pattern of its own
    // ("%1\n%2") that joins wordings.
    static Wording plain(QString text);

    Wording(const char* context, const char* source) : _context(context), _source(source) {}
    // A Spanish text that came from below (a refusal of the backend, a failure of sign-in): shown
    // in the current language when the catalogue holds it under `context`, as it is otherwise.
    [[nodiscard]] static Wording known(const char* context, const QString& text)
    {
        return Wording(QByteArray(context), text.toUtf8());
    }

    // Fills the next %n with a text as it is, or with a wording shown in the same language.
    [[nodiscard]] Wording arg(const QString& text) const;
    [[nodiscard]] Wording arg(const Wording& wording) const;
    [[nodiscard]] Wording arg(long long number) const;

    // The text in the current language.
    [[nodiscard]] QString shown() const;
    [[nodiscard]] bool isPlain() const { return _context.isEmpty(); }

    friend bool operator==(const Wording&, const Wording&) = default;

private:
    explicit Wording(QString plain) : _plain(std::move(plain)) {}
    Wording(QByteArray context, QByteArray source) : _context(std::move(context)), _source(std::move(source)) {}

    QByteArray _context; // empty: `_plain` is the text
    QByteArray _source;
    QString _plain;
    QList<Wording> _arguments;
};

[[nodiscard]] inline Wording wording(const char* context, const char* source) { return {context, source}; }

// Shows again, in the current language, every wording held by the elements below `root` (texts,
// button labels, field placeholders, list items).
void retranslateElements(QObject& root);

} // namespace quorrel::ui
