/*
 * Turns the backend's stream of groups and messages into desktop notifications and on-screen
 * notices. Start subscribes for the signed-in user: a group goes through GroupSeen into _groups
 * and is checked for reminders, and a message goes through MessageArrived into _chats, whose count
 * feeds the notification's text. CheckEachDay repeats the reminder check over the stored groups
 * after midnight, for groups that bring no update of their own that day. Notification keys hold a
 * prefix and an id, which is how Activated finds the stored chat or group again after a click.
 */
#include "screens/alerts/ActivityAlerts.h"

#include "platform/ui/Wording.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "messaging/cache/ShownReminders.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "platform/notifications/DesktopNotifications.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/MessageController.h"

using quorrel::ui::wording;

namespace quorrel::screens {

namespace {

// Activated tells the two kinds of notification apart by these prefixes. Chat "c1" has the key
// "chat/c1"; the draw reminder of group "g1" has "reminder/g1/draw".
const QString kChatKeyPrefix = QStringLiteral("chat/");
const QString kReminderKeyPrefix = QStringLiteral("reminder/");
const QString kMessageCategory = QStringLiteral("im.received");
constexpr const char* kGroupDateFormat = "dd/MM/yyyy";

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The summary and body of a chat's notification after `count` messages, the last from `sender`.
std::pair<QString, QString> chatTexts(const Group& group, const Chat& chat, const std::string& idUser, int count,
                                      const std::string& sender)
{
    const QString name = qstr(group.GroupName);
    const QString inGroup = wording("ActivityAlerts", "Nuevo mensaje en «%1»").arg(name).shown();
    if (chat.Type == ChatTypeName(ChatType::All)) {
        // Without a sender name, a single message leaves the body empty, since the summary already
        // says all there is; from the second on, the body gives the count.
        if (sender.empty())
            return {inGroup,
                    count == 1 ? QString() : wording("ActivityAlerts", "%1 mensajes nuevos").arg(count).shown()};
        return {inGroup,
                (count == 1
                     ? wording("ActivityAlerts", "De %1").arg(qstr(sender))
                     : wording("ActivityAlerts", "%1 mensajes nuevos, el último de %2").arg(count).arg(qstr(sender)))
                    .shown()};
    }
    // A personal chat: the user is visible in it when the other side is their hidden giver.
    if (chat.isUserVisible(idUser))
        return {wording("ActivityAlerts", "Tu amigo invisible te ha escrito").shown(),
                (count == 1 ? wording("ActivityAlerts", "En «%1»").arg(name)
                            : wording("ActivityAlerts", "%1 mensajes nuevos en «%2»").arg(count).arg(name))
                    .shown()};
    // The one the user gives to: named neither here nor on a lock screen.
    return {inGroup,
            (count == 1 ? wording("ActivityAlerts", "De la persona a la que regalas")
                        : wording("ActivityAlerts", "%1 mensajes nuevos de la persona a la que regalas").arg(count))
                .shown()};
}

std::optional<QDate> groupDate(const std::string& text)
{
    // Empty text, another format or an impossible day such as "31/02/2025" parses to an invalid
    // date, which becomes nullopt so that the caller can skip that reminder.
    const QDate date = QDate::fromString(qstr(text), QString::fromLatin1(kGroupDateFormat));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

ActivityAlerts::ActivityAlerts(Companions companions)
    : _backend(companions.backend), _notifications(companions.notifications), _preferences(companions.preferences),
      _reminders(companions.reminders), _messages(companions.messages), _clock(companions.clock),
      _chatOnScreen(std::move(companions.chatOnScreen)), _open(std::move(companions.open))
{
    _notifications.Activated = [this, guard = _lifetime.guard()](const QString& key) {
        if (guard.alive())
            Activated(key);
    };
}

ActivityAlerts::~ActivityAlerts()
{
    // Guards end first, so callbacks still held by the backend or the day check do nothing; then
    // the handler that captured this is taken off the notifications object, which is only
    // borrowed.
    _lifetime.end();
    _notifications.Activated = nullptr;
}

QString ActivityAlerts::DrawDayText(const QString& groupName)
{
    return wording("ActivityAlerts", "Hoy es el día del sorteo de «%1»").arg(groupName).shown();
}

QString ActivityAlerts::GiftSoonText(const QString& groupName)
{
    // The 2 is written into the text, so it has to change together with kGiftReminderDaysBefore.
    return wording("ActivityAlerts", "Faltan 2 días para la entrega de regalos de «%1»").arg(groupName).shown();
}

void ActivityAlerts::Start()
{
    const std::string& idUser = _backend.userApp.Id;
    // The same user passes this test only when the backend no longer has an activity watch, and is
    // then subscribed afresh.
    if (idUser.empty() || (idUser == _watching && _backend.Activity()))
        return;
    // Set before WatchActivity, because the callbacks read it: RemindIfDue compares it with the
    // administrator and chatTexts asks whether this user is visible in the chat.
    _watching = idUser;
    _groups.clear();
    // Withdrawing comes before the clear, as the keys to withdraw exist only in _chats.
    for (const auto& [idChat, alert] : _chats)
        _notifications.Withdraw(kChatKeyPrefix + qstr(idChat));
    _chats.clear();
    _backend.WatchActivity(
        [this, guard = _lifetime.guard()](const Group& group) {
            if (guard.alive())
                GroupSeen(group);
        },
        [this, guard = _lifetime.guard()](const quorrel::backend::IncomingMessage& message) {
            if (guard.alive())
                MessageArrived(message);
        });
    // exchange returns the old flag, so a change of user does not start a second loop; the running
    // one reads _groups anew each day and so serves the new user. The callback resets the flag so
    // that a later Start can launch the loop again.
    if (!std::exchange(_dayCheckRunning, true))
        quorrel::clock::startDetached(CheckEachDay(), QStringLiteral("ActivityAlerts.CheckEachDay"),
                                      [this, guard = _lifetime.guard()] {
                                          if (guard.alive())
                                              _dayCheckRunning = false;
                                      });
}

bool ActivityAlerts::NotificationsOn() const
{
    // A preference never stored counts as 1, which is on; only a stored 0 turns notifications off.
    return _preferences.integer(quorrel::preferences::kNotificationsKey).value_or(1) != 0;
}

void ActivityAlerts::MessageArrived(const quorrel::backend::IncomingMessage& message)
{
    const std::string& idChat = message.chat.IdChat;
    // Returning before _chats is touched keeps the count to messages that were notified: those
    // read on screen or arriving with notifications off are not added.
    if (!NotificationsOn() || (_chatOnScreen && _chatOnScreen(idChat)))
        return;
    // A chat not yet in the map starts with count 0, so its first message makes it 1. Group and
    // chat are overwritten each time, so a click opens the latest copies.
    ChatAlert& alert = _chats[idChat];
    alert.group = message.group;
    alert.chat = message.chat;
    ++alert.count;
    const auto [summary, body] = chatTexts(alert.group, alert.chat, _watching, alert.count, message.senderName);
    quorrel::log::debug("Notification for chat " + idChat + ": " + std::to_string(alert.count) + " new");
    _notifications.Show(kChatKeyPrefix + qstr(idChat), summary, body, kMessageCategory);
}

void ActivityAlerts::ChatOpened(const std::string& idChat)
{
    if (_chats.erase(idChat))
        _notifications.Withdraw(kChatKeyPrefix + qstr(idChat));
}

void ActivityAlerts::Activated(const QString& key)
{
    if (key.startsWith(kChatKeyPrefix)) {
        const auto found = _chats.find(key.mid(kChatKeyPrefix.size()).toStdString());
        if (found == _chats.end())
            return;
        // The alert is copied because erase invalidates found, and erased before _open so that the
        // map is already settled if opening the chat leads back into ChatOpened.
        const ChatAlert alert = found->second;
        _chats.erase(found);
        if (_open)
            _open(alert.group, alert.chat);
        return;
    }
    // "reminder/g1/draw" loses its prefix, splits into "g1" and "draw", and the first part finds
    // the group. The kind only keeps the two reminders' keys distinct; both open the group without
    // a chat.
    const QStringList parts = key.mid(kReminderKeyPrefix.size()).split(QLatin1Char('/'));
    if (!key.startsWith(kReminderKeyPrefix) || parts.isEmpty())
        return;
    const auto group = _groups.find(parts.front().toStdString());
    if (group != _groups.end() && _open)
        _open(group->second, std::nullopt);
}

void ActivityAlerts::GroupSeen(const Group& group)
{
    // The newest copy replaces the old one, so the midnight check works with current dates and
    // state. Repeated updates within a day do not repeat a reminder, since Remind asks _reminders
    // first.
    _groups[group.IdGroup] = group;
    RemindIfDue(group, _clock.currentDateTime().date());
}

void ActivityAlerts::RemindIfDue(const Group& group, const QDate& today)
{
    if (group.State == Group::GroupType::archivado)
        return;
    const auto draw = groupDate(group.DrawDate);
    const auto gift = groupDate(group.GiftDate);
    // Only a log line: each date is tested separately below, so an unreadable draw date does not
    // hold back the gift reminder.
    if (!draw || !gift)
        quorrel::log::debug("Group " + group.IdGroup + ": a date that does not read as dd/MM/yyyy has no reminder");
    if (draw && *draw == today && group.State == Group::GroupType::abierto && group.AdminUser == _watching)
        Remind(group, kDrawKind, DrawDayText(qstr(group.GroupName)), today);
    // Equality, not a range: a gift day of 24/12/2025 is reminded on 22/12/2025 only, and not on
    // the 23rd if the app was not running the day before.
    if (gift && gift->addDays(-kGiftReminderDaysBefore) == today)
        Remind(group, kGiftKind, GiftSoonText(qstr(group.GroupName)), today);
}

void ActivityAlerts::Remind(const Group& group, const char* kind, const QString& text, const QDate& today)
{
    // Marking and asking are one step, done before anything is shown. The mark is made even with
    // notifications off, so turning them on later that day does not bring the reminder back.
    if (!_reminders.MarkShown(group.IdGroup, kind, today.toString(Qt::ISODate).toStdString()))
        return;
    quorrel::log::info("Reminder " + std::string(kind) + " of group " + group.IdGroup + " shown");
    _messages.PublishMessage(text, Controllers::MessageController::MessageType::Standard);
    if (NotificationsOn())
        _notifications.Show(kReminderKeyPrefix + qstr(group.IdGroup) + QLatin1Char('/') + QLatin1String(kind), text,
                            QString(), QString());
}

QCoro::Task<> ActivityAlerts::CheckEachDay()
{
    for (;;) {
        const QDateTime now = _clock.currentDateTime();
        // Midnight is taken from the calendar instead of adding 24 hours, since a day with a clock
        // change is shorter or longer. At 23:00:00 on an ordinary day secsTo gives 3600 and the
        // wait is 3601 seconds.
        const QDateTime nextDay = now.date().addDays(1).startOfDay(now.timeSpec());
        // A second past midnight, so the new day has surely begun.
        co_await _clock.seconds(static_cast<double>(now.secsTo(nextDay)) + 1, _lifetime);
        // The date is read again after the wait, not taken from nextDay, because the wait may end
        // later than asked, even on another day.
        const QDate today = _clock.currentDateTime().date();
        // Keep this loop free of co_await: a suspension here would let Start clear _groups in the
        // middle of the iteration.
        for (const auto& [idGroup, group] : _groups)
            RemindIfDue(group, today);
    }
}

} // namespace quorrel::screens
