#pragma once
// Holds the language the app speaks and keeps its code in the preference "language".
//
// Spanish ("es") is the language the texts are written in, and the default: it needs no
// translator. English ("en") installs the catalogue built from translations/quorrel_en.ts. A change
// emits `languageChanged`, on which the app retranslates its QML and the texts its elements hold.
// The English is British: its day-first dates read as the Spanish ones the app shows, which are
// also the stored forms. There is one language manager. Use on the main thread only.

#include <QObject>
#include <QString>
#include <QTranslator>

namespace quorrel::preferences {
class PreferencesStore;
}

namespace quorrel::presentation {

inline const QString kSpanish = QStringLiteral("es");
inline const QString kEnglish = QStringLiteral("en");

class LanguageManager : public QObject {
    Q_OBJECT

public:
    explicit LanguageManager(quorrel::preferences::PreferencesStore& preferences, QObject* parent = nullptr);
    ~LanguageManager() override;
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // Makes `code` ("es" or "en") the app's language and stores it under "language". Another code,
    // or a catalogue that cannot be loaded, is logged as an error and changes nothing.
    void SetLanguage(const QString& code);
    // Sets the stored language, or Spanish when none (or an unknown one) is stored; stores nothing.
    void ApplyStoredLanguage();

    [[nodiscard]] QString current() const { return _current; }

signals:
    void languageChanged();

private:
    [[nodiscard]] bool Apply(const QString& code);

    quorrel::preferences::PreferencesStore& _preferences;
    QTranslator _english;
    QString _current = kSpanish;
};

} // namespace quorrel::presentation
