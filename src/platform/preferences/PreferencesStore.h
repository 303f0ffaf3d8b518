#pragma once
// The device's plain preferences store: the keys "theme" and "language" (texts), "firstTime" and
// "notifications" (integers).
//
// One store per profile, so two people using two windows on one computer keep their own
// preferences. Backed by QSettings: organisation "Quorrel", application "quorrel" for the default
// profile and "quorrel-<profile>" for a named one (on Linux ~/.config/Quorrel/quorrel[-<profile>].conf).
// The sign-in credentials never live here; they belong to the protected credential store.
//
// Thread-safety: an instance is used from one thread (the main loop). Separate instances over the
// same file may live on different threads (QSettings is reentrant).

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace quorrel::preferences {

// The keys the app keeps in this store.
inline const QString kThemeKey = QStringLiteral("theme");
inline const QString kFirstTimeKey = QStringLiteral("firstTime");
// Desktop notifications: 1 (or absent) on, 0 off.
inline const QString kNotificationsKey = QStringLiteral("notifications");
inline const QString kLanguageKey = QStringLiteral("language");

class PreferencesStore {
public:
    // The store of `profile` (empty: the default profile). `profile` must already be a valid
    // profile name (letters, digits, '-' and '_'); see isValidProfileName.
    explicit PreferencesStore(const QString& profile = {});
    // A store kept in one INI file at `path` (tests, and deployments that choose the location).
    [[nodiscard]] static std::unique_ptr<PreferencesStore> atFile(const QString& path);

    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    [[nodiscard]] bool has(const QString& key) const;
    // The value under `key`, or none when absent (or, for integer, when it is not a number).
    [[nodiscard]] std::optional<QString> text(const QString& key) const;
    [[nodiscard]] std::optional<int> integer(const QString& key) const;

    // Store a value and write it to disk at once; a failed write is logged as an error line and
    // the in-memory value still holds for this run.
    void setText(const QString& key, const QString& value);
    void setInteger(const QString& key, int value);

    // Where the values live (for logs and docs).
    [[nodiscard]] QString location() const;

    // True for names usable as a profile: 1 to 32 ASCII letters, digits, '-' or '_'.
    [[nodiscard]] static bool isValidProfileName(const QString& name);

private:
    explicit PreferencesStore(std::unique_ptr<QSettings> settings);
    void flush();

    std::unique_ptr<QSettings> _settings;
};

} // namespace quorrel::preferences
