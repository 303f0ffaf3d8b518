#pragma once
// A person's own credential store: a private D-Bus session bus with an unlocked Secret Service
// keyring (gnome-keyring) on it, both children of the test, ended with it. Apps started with its
// bus address keep their credentials there and find them again after a restart.
#include "PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorrel::test {

class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Empty when the bus or the keyring did not come up; error() then says why.
    [[nodiscard]] const QString& busAddress() const { return _busAddress; }
    [[nodiscard]] const QString& error() const { return _error; }

private:
    bool startKeyring();

    QTemporaryDir _folder;
    PrivateBus _bus;
    QProcess _keyring;
    QString _busAddress;
    QString _error;
};

} // namespace quorrel::test
