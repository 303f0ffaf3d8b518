/*
 * Shows, replaces and closes bubbles on the desktop's notification service and turns its signals
 * back into keys. For each key _shown holds the service's id and a counter, which Show and
 * Withdraw raise; the answer to a Show is taken only if the counter still has the value that Show
 * gave it. Signals carry ids alone, so the key is searched for in _shown. Entries stay there after
 * a close, because a restarted counter could match an old answer.
 */
#include "platform/notifications/FreedesktopNotifications.h"

#include "common/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace quorrel::platform::notifications {

namespace {
const QString kInterface = QString::fromLatin1(FreedesktopNotifications::kService);
const QString kDefaultAction = QStringLiteral("default");
// The service's own timeout for the notification.
constexpr int kServerTimeout = -1;
} // namespace

FreedesktopNotifications::FreedesktopNotifications(QString appName, QString desktopEntry, QDBusConnection bus,
                                                   QObject* parent)
    : QObject(parent), _appName(std::move(appName)), _desktopEntry(std::move(desktopEntry)), _bus(std::move(bus))
{
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    // The slots are matched by name and parameter types at run time, so a renamed one still
    // compiles but no longer connects.
    _bus.connect(service, path, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    _bus.connect(service, path, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::Show(const QString& key, const QString& summary, const QString& body,
                                    const QString& category)
{
    Shown& shown = _shown[key];
    // Two quick Shows of a new key both send id 0 and get, say, 7 and 8. The first answer holds
    // ticket 1 while latest is 2, so 7 is closed; 8 is kept.
    const quint64 ticket = ++shown.latest;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), _desktopEntry);
    if (!category.isEmpty())
        hints.insert(QStringLiteral("category"), category);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       kInterface, QStringLiteral("Notify"));
    // Order and types are fixed by Notify. shown.id names the bubble to replace, 0 asks for a new
    // one, and the actions list alternates identifier and label.
    call << _appName << shown.id << QString() << summary << body << QStringList{kDefaultAction, QStringLiteral("Abrir")}
         << hints << kServerTimeout;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, ticket](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        // A failure leaves the entry's id as it was, and is logged once until an answer succeeds
        // again.
        if (reply.isError()) {
            if (!std::exchange(_warnedUnavailable, true))
                log::warning("Desktop notifications unavailable: " + reply.error().message().toStdString());
            return;
        }
        _warnedUnavailable = false;
        const uint id = reply.value();
        Shown& current = _shown[key];
        // If both Shows replaced bubble 5, both answers carry 5, and closing it would take down
        // the newer text.
        if (ticket != current.latest) {
            // Overtaken by a later Show or a Withdraw while the service answered.
            if (id != current.id)
                close(id);
            return;
        }
        current.id = id;
        log::debug("Notification " + std::to_string(id) + " shown for " + key.toStdString());
    });
}

void FreedesktopNotifications::Withdraw(const QString& key)
{
    const auto found = _shown.find(key);
    if (found == _shown.end())
        return;
    // Raised even with nothing shown yet, so that a Show still waiting is closed when its answer
    // comes.
    ++found->second.latest;
    if (found->second.id != 0)
        close(std::exchange(found->second.id, 0));
}

bool FreedesktopNotifications::Shows(const QString& key) const
{
    const auto found = _shown.find(key);
    return found != _shown.end() && found->second.id != 0;
}

void FreedesktopNotifications::close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       kInterface, QStringLiteral("CloseNotification"));
    call << id;
    _bus.asyncCall(call);
}

const QString* FreedesktopNotifications::keyOf(uint id) const
{
    for (const auto& [key, shown] : _shown)
        if (id != 0 && shown.id == id)
            return &key;
    return nullptr;
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& action)
{
    const QString* key = keyOf(id);
    // Another app's notification, or one of ours the service already closed.
    if (!key || action != kDefaultAction)
        return;
    log::debug("Notification " + std::to_string(id) + " clicked: " + key->toStdString());
    const QString activated = *key;
    // Comes before the callback, so a Show made there under the same key is not taken back.
    Withdraw(activated);
    if (Activated)
        Activated(activated);
}

void FreedesktopNotifications::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // latest is left alone, so a Show under way for this key still counts when answered.
    for (auto& [key, shown] : _shown)
        if (id != 0 && shown.id == id)
            shown.id = 0;
}

} // namespace quorrel::platform::notifications
