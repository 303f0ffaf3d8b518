#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), with QtDBus.
//
// Calls are asynchronous: the main loop never waits for the service. A notification carries a
// default action, so a click comes back as ActionInvoked(id, "default") and is reported as the
// key's activation, and the clicked notification is closed (dunst, for one, leaves it up);
// NotificationClosed forgets the id. With no service on the bus each Show logs
// one warning line and nothing else happens. Log lines name keys and ids, never the texts.
// Main thread only.

#include "platform/notifications/DesktopNotifications.h"

#include <QDBusConnection>
#include <QObject>

#include <map>

namespace quorrel::platform::notifications {

class FreedesktopNotifications : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    // `appName` and `desktopEntry` tell the service who notifies (the .desktop file's name
    // without its suffix); `bus` is the session bus unless a test names another.
    FreedesktopNotifications(QString appName, QString desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    void Show(const QString& key, const QString& summary, const QString& body, const QString& category) override;
    void Withdraw(const QString& key) override;
    // True once the service has answered with the id of what it shows under `key`.
    [[nodiscard]] bool Shows(const QString& key) const;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        uint id = 0;        // the service's id of what it shows under the key; 0 for nothing
        quint64 latest = 0; // the last Show or Withdraw: an answer to an older Show is closed
    };
    void close(uint id);
    [[nodiscard]] const QString* keyOf(uint id) const;

    QString _appName;
    QString _desktopEntry;
    QDBusConnection _bus;
    std::map<QString, Shown> _shown;
    bool _warnedUnavailable = false;
};

} // namespace quorrel::platform::notifications
