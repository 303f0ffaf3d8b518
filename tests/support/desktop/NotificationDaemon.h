#pragma once
// A real notification daemon (dunst) on a virtual display and a session bus, with a bus monitor
// recording every call it receives. Tests read what the daemon was asked to show and click
// a notification the way a person would (the daemon then sends ActionInvoked). Use from the test's
// thread; the daemon and the monitor end with the object.

#include "VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace quorrel::test {

struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
};

class NotificationDaemon {
public:
    // On the bus at `busAddress` (a PrivateBus, so no other test's daemon competes for the name).
    NotificationDaemon(const VirtualDisplay& display, const QString& busAddress);
    ~NotificationDaemon();
    NotificationDaemon(const NotificationDaemon&) = delete;
    NotificationDaemon& operator=(const NotificationDaemon&) = delete;

    // Empty when the daemon and the monitor are up; else why not.
    [[nodiscard]] const QString& error() const { return _error; }

    // Every Notify call the daemon received so far, in order.
    [[nodiscard]] std::vector<ReceivedNotification> received() const;
    // The ids of every CloseNotification call the daemon received so far, in order.
    [[nodiscard]] std::vector<uint> closeRequests() const;
    // Waits until at least `count` calls were received; false after `seconds`.
    [[nodiscard]] bool waitForReceived(std::size_t count, int seconds = 30) const;
    // How many notifications the daemon shows now; -1 when it cannot tell.
    [[nodiscard]] int displayed() const;
    // Clicks the notification shown on top (the daemon invokes its default action).
    [[nodiscard]] bool clickTop() const;
    // Closes every notification shown, as a person dismissing them all.
    [[nodiscard]] bool closeAll() const;

private:
    [[nodiscard]] bool runControl(const QStringList& arguments, QString* output = nullptr) const;

    QTemporaryDir _folder;
    QProcessEnvironment _environment;
    QProcess _daemon;
    QProcess _monitor;
    QString _monitorFile;
    QString _error;
};

} // namespace quorrel::test
