#pragma once
// What the app tells the person about their groups while it runs: a desktop notification for a
// message arriving in a chat that is not on screen (or while the window is not active), and the
// date reminders (on the draw day, to the administrator of a group still open; two days before
// the gift day, to every member), each as a notice and a notification.
//
// Texts never reveal a hidden giver or a pairing, also on a lock screen: the group chat names the
// group and the sender; the chat with one's hidden giver says only "Tu amigo invisible te ha
// escrito"; the chat in which one gives names neither the receiver nor the group's pairs. A chat's
// messages share one notification, which counts them. Clicking a message's notification opens its
// chat, a reminder's opens its group. The desktop notifications follow the "notifications"
// preference (on unless turned off in the settings); the reminders' notices show regardless,
// once per group, kind and day on this device (ShownReminders). Dates are read from the clock,
// so tests drive them. Main loop only.

#include "backend/ActivityWatch.h"
#include "platform/clock/Lifetime.h"
#include "records/Chat.h"
#include "records/Group.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

class FirebaseController;
class ShownReminders;
namespace Controllers {
class MessageController;
}
namespace quorrel::clock {
class Clock;
}
namespace quorrel::platform::notifications {
class DesktopNotifications;
}
namespace quorrel::preferences {
class PreferencesStore;
}

namespace quorrel::screens {

class ActivityAlerts {
public:
    static constexpr const char* kDrawKind = "draw";
    static constexpr const char* kGiftKind = "gift";
    static constexpr int kGiftReminderDaysBefore = 2;

    struct Companions {
        FirebaseController& backend;
        quorrel::platform::notifications::DesktopNotifications& notifications;
        quorrel::preferences::PreferencesStore& preferences;
        ShownReminders& reminders;
        Controllers::MessageController& messages;
        quorrel::clock::Clock& clock;
        // True when the chat is on screen in the active window.
        std::function<bool(const std::string& idChat)> chatOnScreen;
        // Opens the group's screen, and the chat when one is given.
        std::function<void(const Group& group, const std::optional<Chat>& chat)> open;
    };

    explicit ActivityAlerts(Companions companions);
    ~ActivityAlerts();
    ActivityAlerts(const ActivityAlerts&) = delete;
    ActivityAlerts& operator=(const ActivityAlerts&) = delete;

    // Follows the signed-in user's groups (call after each sign-in; a second call for the same
    // user changes nothing).
    void Start();
    // The chat was opened: its notification goes, its count starts again.
    void ChatOpened(const std::string& idChat);

    // The texts, for the screens and the tests.
    [[nodiscard]] static QString DrawDayText(const QString& groupName);
    [[nodiscard]] static QString GiftSoonText(const QString& groupName);

private:
    struct ChatAlert {
        Group group;
        Chat chat;
        int count = 0; // messages since its notification was last seen
    };

    void MessageArrived(const quorrel::backend::IncomingMessage& message);
    void GroupSeen(const Group& group);
    void Activated(const QString& key);
    // The reminders of one group due today, each once.
    void RemindIfDue(const Group& group, const QDate& today);
    void Remind(const Group& group, const char* kind, const QString& text, const QDate& today);
    // Checks every group again after each midnight while the app runs.
    [[nodiscard]] QCoro::Task<> CheckEachDay();
    [[nodiscard]] bool NotificationsOn() const;

    FirebaseController& _backend;
    quorrel::platform::notifications::DesktopNotifications& _notifications;
    quorrel::preferences::PreferencesStore& _preferences;
    ShownReminders& _reminders;
    Controllers::MessageController& _messages;
    quorrel::clock::Clock& _clock;
    std::function<bool(const std::string&)> _chatOnScreen;
    std::function<void(const Group&, const std::optional<Chat>&)> _open;
    std::string _watching; // the user whose groups are followed
    std::map<std::string, Group> _groups;
    std::map<std::string, ChatAlert> _chats;
    bool _dayCheckRunning = false;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::screens
