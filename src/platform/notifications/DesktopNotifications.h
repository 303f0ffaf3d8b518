#pragma once
// Desktop notifications: what the app asks of the platform's notification service.
//
// Each notification goes under a key of the caller's (a chat id, a reminder): showing another one
// under the same key replaces it, so one chat never stacks a pile of bubbles. A click on a
// notification reports its key through Activated; a notification the service closed (the person
// dismissed it, it timed out) is forgotten. Use on the main thread only.

#include <QString>

#include <functional>

namespace quorrel::platform::notifications {

class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Shows `summary` and `body` under `key` (replacing the one shown under it); `category` is the
    // freedesktop category ("im.received", …), empty for none.
    virtual void Show(const QString& key, const QString& summary, const QString& body, const QString& category) = 0;
    // Takes back the notification shown under `key`, if any.
    virtual void Withdraw(const QString& key) = 0;

    // The person clicked the notification shown under the key.
    std::function<void(const QString& key)> Activated;
};

} // namespace quorrel::platform::notifications
