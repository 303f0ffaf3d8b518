#pragma once
// A D-Bus session bus of a test's own (dbus-daemon, a child of the test, ended with the object):
// services started on it are seen by nobody else, so tests running side by side never meet.
#include <QProcess>
#include <QString>

namespace quorrel::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus did not come up; error() then says why.
    [[nodiscard]] const QString& address() const { return _address; }
    [[nodiscard]] const QString& error() const { return _error; }

private:
    QProcess _bus;
    QString _address;
    QString _error;
};

} // namespace quorrel::test
