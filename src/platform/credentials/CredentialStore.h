#pragma once
// The protected credential store ("User", "Password") on the platform's keychain (Secret Service on
// Linux, Keychain on Apple systems, Keystore-backed storage on Android), through QtKeychain.
// Each profile has its own service name, so two app instances on one machine keep separate entries.
//
// Thread-safety: create and use on one thread; results arrive on that thread.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <variant>

namespace quorrel::platform::credentials {

inline const QString kUserKey = QStringLiteral("User");
inline const QString kPasswordKey = QStringLiteral("Password");

// A keychain failure: no Secret Service, a locked keyring, access denied...
struct CredentialError {
    QString message;
};

template <typename T>
using CredentialResult = std::variant<T, CredentialError>;

struct Stored {};

class CredentialStore : public QObject {
    Q_OBJECT
public:
    // The service name for a profile: "Quorrel" for the default (empty) profile, else
    // "Quorrel-<profile>".
    [[nodiscard]] static QString serviceNameForProfile(const QString& profile);

    explicit CredentialStore(QString serviceName, QObject* parent = nullptr);

    // nullopt when the key holds nothing.
    [[nodiscard]] QCoro::Task<CredentialResult<std::optional<QString>>> read(QString key);
    [[nodiscard]] QCoro::Task<CredentialResult<Stored>> write(QString key, QString value);
    // Removing an absent key succeeds.
    [[nodiscard]] QCoro::Task<CredentialResult<Stored>> remove(QString key);

    [[nodiscard]] const QString& serviceName() const { return _serviceName; }

private:
    QString _serviceName;
};

} // namespace quorrel::platform::credentials
