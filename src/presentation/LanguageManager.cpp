/*
 * Switches the app between its Spanish source texts and an English translator. Both ways of
 * choosing a language go through Apply, which installs or removes the translator and announces the
 * change. SetLanguage writes the preference only after Apply succeeds, so a failed switch keeps
 * the stored code.
 */
#include "presentation/LanguageManager.h"

#include "common/Log.h"
#include "platform/preferences/PreferencesStore.h"

#include <QCoreApplication>

namespace quorrel::presentation {

using quorrel::preferences::kLanguageKey;

namespace {
// Built from translations/quorrel_en.ts into the app's resources.
const QString kEnglishCatalogue = QStringLiteral(":/i18n/quorrel_en.qm");
} // namespace

LanguageManager::LanguageManager(quorrel::preferences::PreferencesStore& preferences, QObject* parent)
    : QObject(parent), _preferences(preferences)
{
}

LanguageManager::~LanguageManager()
{
    // `_current` becomes English only after the translator was installed, so this tells whether
    // there is one to remove.
    if (_current == kEnglish)
        QCoreApplication::removeTranslator(&_english);
}

void LanguageManager::SetLanguage(const QString& code)
{
    if (!Apply(code))
        return;
    _preferences.setText(kLanguageKey, code);
}

void LanguageManager::ApplyStoredLanguage()
{
    const auto stored = _preferences.text(kLanguageKey);
    if (stored && (*stored == kSpanish || *stored == kEnglish))
        static_cast<void>(Apply(*stored)); // a failure is logged and leaves Spanish
    else if (stored)
        quorrel::log::error("Idioma desconocido:" + stored->toStdString());
}

bool LanguageManager::Apply(const QString& code)
{
    if (code != kSpanish && code != kEnglish) {
        quorrel::log::error("Idioma desconocido:" + code.toStdString());
        return false;
    }
    // Still a success, so SetLanguage stores the code: with "fr" stored and Spanish current,
    // choosing "es" replaces "fr" without a signal.
    if (code == _current)
        return true;
    if (code == kEnglish) {
        // The catalogue is loaded once; going en, es, en reuses it.
        if (_english.isEmpty() && !_english.load(kEnglishCatalogue)) {
            quorrel::log::error("No se ha podido cargar el catálogo de textos en inglés: "
                                + kEnglishCatalogue.toStdString());
            return false;
        }
        if (!QCoreApplication::installTranslator(&_english)) {
            quorrel::log::error("No se ha podido instalar el catálogo de textos en inglés");
            return false;
        }
    } else {
        QCoreApplication::removeTranslator(&_english);
    }
    // Set before the signal, so a directly connected slot reads the new language from current().
    _current = code;
    quorrel::log::debug("SetLanguage:" + code.toStdString());
    emit languageChanged();
    return true;
}

} // namespace quorrel::presentation
