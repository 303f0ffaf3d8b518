#include "PrivateKeyring.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace quorrel::test {
namespace {

// Asks the bus through a short-lived dbus-send child. The address travels in the child's
// environment, so the question reaches the private bus and not the session's. A timeout or a
// failed command counts as "no owner".
bool nameHasOwner(const QString& busAddress, const QString& name)
{
    QProcess ask;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    ask.setProcessEnvironment(environment);
    ask.start(QStringLiteral("dbus-send"),
              {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return ask.waitForFinished(5000) && ask.exitCode() == 0 && ask.readAllStandardOutput().contains("boolean true");
}

// Asks politely first and kills after 5 seconds. A process that never started is skipped.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

PrivateKeyring::PrivateKeyring()
{
    if (!_folder.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return;
    }
    if (_bus.address().isEmpty()) {
        _error = _bus.error();
        return;
    }
    _busAddress = _bus.address();
    if (!startKeyring())
        _busAddress.clear();
}

PrivateKeyring::~PrivateKeyring() { end(_keyring); }

bool PrivateKeyring::startKeyring()
{
    const QString home = _folder.filePath(QStringLiteral("home"));
    const QString runtime = _folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(home + QStringLiteral("/.local/share"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
    // A daemon named here (the surrounding test session's) would be joined instead of a new one started.
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    _keyring.setProcessEnvironment(environment);
    _keyring.setProcessChannelMode(QProcess::MergedChannels);
    // In the foreground the daemon stays this process's child, so the test ends it.
    _keyring.start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--unlock", "--components=secrets"});
    if (!_keyring.waitForStarted(5000)) {
        _error = QStringLiteral("gnome-keyring-daemon did not start: ") + _keyring.errorString();
        return false;
    }
    _keyring.write("quorrel-test-keyring"); // the new keyring's password, read until end of input
    _keyring.waitForBytesWritten(5000);     // no event loop here to write it for us
    _keyring.closeWriteChannel();
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && _keyring.state() == QProcess::Running) {
        if (nameHasOwner(_busAddress, QStringLiteral("org.freedesktop.secrets")))
            return true;
        QThread::msleep(50);
    }
    _error = QStringLiteral("the keyring never joined the bus (%1): ")
                 .arg(_keyring.state() == QProcess::Running ? QStringLiteral("running")
                                                            : QStringLiteral("exit %1").arg(_keyring.exitCode()))
        + QString::fromUtf8(_keyring.readAll());
    return false;
}

} // namespace quorrel::test
