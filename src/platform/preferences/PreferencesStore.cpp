/*
 * Wraps one QSettings object that both constructors supply, either from a profile name or
 * ready-made. Reads tell a missing key from a stored value by returning an empty optional, and
 * both setters end in flush, so each change reaches the file before the call returns.
 */
#include "platform/preferences/PreferencesStore.h"

#include "common/Log.h"

#include <QRegularExpression>
#include <QSettings>

namespace quorrel::preferences {

namespace {

// An empty profile gives "quorrel" and "anna" gives "quorrel-anna". The name is not checked here.
QString applicationName(const QString& profile)
{
    return profile.isEmpty() ? QStringLiteral("quorrel") : QStringLiteral("quorrel-") + profile;
}

} // namespace

PreferencesStore::PreferencesStore(const QString& profile)
    : _settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorrel"),
                                            applicationName(profile)))
{
}

PreferencesStore::PreferencesStore(std::unique_ptr<QSettings> settings) : _settings(std::move(settings)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the full
// type to delete it.
PreferencesStore::~PreferencesStore() = default;

std::unique_ptr<PreferencesStore> PreferencesStore::atFile(const QString& path)
{
    // Uses new because make_unique cannot reach the private constructor.
    return std::unique_ptr<PreferencesStore>(
        new PreferencesStore(std::make_unique<QSettings>(path, QSettings::IniFormat)));
}

bool PreferencesStore::has(const QString& key) const { return _settings->contains(key); }

std::optional<QString> PreferencesStore::text(const QString& key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    return _settings->value(key).toString();
}

std::optional<int> PreferencesStore::integer(const QString& key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    bool ok = false;
    // An INI file hands numbers back as text, so "1" converts to 1, while "abc" clears ok and
    // reads as absent.
    const int value = _settings->value(key).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void PreferencesStore::setText(const QString& key, const QString& value)
{
    _settings->setValue(key, value);
    flush();
}

void PreferencesStore::setInteger(const QString& key, int value)
{
    _settings->setValue(key, value);
    flush();
}

QString PreferencesStore::location() const { return _settings->fileName(); }

bool PreferencesStore::isValidProfileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(name).hasMatch();
}

void PreferencesStore::flush()
{
    // Written at once: the app has no orderly stop, so a value kept only in memory could be lost.
    _settings->sync();
    if (_settings->status() != QSettings::NoError)
        log::error("Preferences could not be written to " + _settings->fileName().toStdString());
}

} // namespace quorrel::preferences
