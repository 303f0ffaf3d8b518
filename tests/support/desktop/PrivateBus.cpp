/*
 * Starts a dbus-daemon as a child process, takes the first line it prints as the bus address, and
 * ends it in the destructor, with a kill if it ignores terminate for five seconds.
 */
#include "PrivateBus.h"

#include <QDeadlineTimer>

namespace quorrel::test {

PrivateBus::PrivateBus()
{
    _bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!_bus.waitForStarted(5000)) {
        _error = QStringLiteral("dbus-daemon did not start: ") + _bus.errorString();
        return;
    }
    const QDeadlineTimer deadline(10000);
    // Stops early if the daemon exits; readLine then yields nothing and its error output becomes
    // the reason.
    while (!_bus.canReadLine() && !deadline.hasExpired() && _bus.state() == QProcess::Running)
        _bus.waitForReadyRead(100);
    _address = QString::fromUtf8(_bus.readLine()).trimmed();
    if (_address.isEmpty())
        _error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(_bus.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    if (_bus.state() == QProcess::NotRunning)
        return;
    _bus.terminate();
    if (!_bus.waitForFinished(5000)) {
        _bus.kill();
        _bus.waitForFinished(2000);
    }
}

} // namespace quorrel::test
