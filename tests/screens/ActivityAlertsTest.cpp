// Desktop notifications of arriving messages and the date reminders, for people signed in to a
// real server, shown by a real notification daemon (dunst) on a bus of the test's own.
#include "GroupsFixture.h"
#include "NotificationDaemon.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include "messaging/cache/ShownReminders.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "records/JsonForm.h"
#include "screens/alerts/ActivityAlerts.h"

#include <QDBusConnection>
#include <QDir>

namespace quorrel::test {
namespace {

using platform::notifications::FreedesktopNotifications;
using screens::ActivityAlerts;

class ActivityAlertsTest : public GroupsFixture {
protected:
    // One person's alerts, as the app wires them; the daemon tells people apart by app name.
    struct Alerted {
        std::unique_ptr<FreedesktopNotifications> notifications;
        std::unique_ptr<ShownReminders> reminders;
        std::unique_ptr<ActivityAlerts> alerts;
        std::string onScreen; // the chat shown in the active window
        std::vector<std::pair<Group, std::optional<Chat>>> opened;
    };

    void SetUp() override
    {
        ASSERT_TRUE(display.running());
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        daemon = std::make_unique<NotificationDaemon>(display, bus.address());
        ASSERT_TRUE(daemon->error().isEmpty()) << daemon->error().toStdString();
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("alerts-test")));
        ASSERT_TRUE(connection->isConnected());
    }
    void TearDown() override
    {
        alerted.clear();
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("alerts-test"));
    }

    Alerted& Alert(Person& person)
    {
        auto& entry = alerted[person.id];
        entry = std::make_unique<Alerted>();
        Alerted& a = *entry;
        a.notifications = std::make_unique<FreedesktopNotifications>(QStringLiteral("Quorrel-") + person.name,
                                                                     QStringLiteral("quorrel"), *connection);
        a.reminders =
            std::make_unique<ShownReminders>(folder.filePath(person.name + QStringLiteral("/alerts")).toStdString());
        a.alerts = std::make_unique<ActivityAlerts>(ActivityAlerts::Companions{
            *person.backend, *a.notifications, *person.preferences, *a.reminders, *person.messageController, clock,
            [&a](const std::string& idChat) { return a.onScreen == idChat; },
            [&a](const Group& group, const std::optional<Chat>& chat) { a.opened.emplace_back(group, chat); }});
        a.alerts->Start();
        return a;
    }

    // What `person`'s app asked the daemon to show, in order.
    std::vector<ReceivedNotification> ReceivedBy(const Person& person) const
    {
        std::vector<ReceivedNotification> mine;
        for (auto& call : daemon->received())
            if (call.appName == QStringLiteral("Quorrel-") + person.name)
                mine.push_back(call);
        return mine;
    }
    void WaitForReceived(const Person& person, std::size_t count)
    {
        waitFor([&] { return ReceivedBy(person).size() >= count; }, "the notification");
    }

    void Send(Person& sender, const std::string& idChat)
    {
        bool stored = false;
        sender.backend->SendMessage(
            Message("hola", sender.id, "", "24/12/2026 10:00:00", idChat, "text"), [&stored] { stored = true; },
            [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; });
        waitFor([&] { return stored; }, "the message stored");
    }

    // The chat of the draw in which `giver` gives.
    std::optional<Chat> ChatOfGiver(Person& reader, const Group& group, const Person& giver)
    {
        for (const std::string& idChat : group.Chats) {
            auto chat = QCoro::waitFor(reader.backend->GetChat(idChat));
            if (chat && chat->Type == "Personal" && !chat->Members.empty() && chat->Members[0].idUser == giver.id)
                return chat;
        }
        return std::nullopt;
    }
    // Waits until the person's watch listens to every chat of theirs in the group (3 after a draw).
    void WaitUntilWatching(Person& person, int listeners)
    {
        waitFor([&] { return person.backend->Activity() && person.backend->Activity()->ListenerCount() == listeners; },
                "the watch on every chat");
    }

    Person* GiverOf(const Group& group, const Person& receiver)
    {
        for (const Pairing& pairing : group.Pairings)
            if (pairing.Visible == receiver.id)
                for (const auto& person : people)
                    if (person->id == pairing.Secret)
                        return person.get();
        return nullptr;
    }

    VirtualDisplay display;
    PrivateBus bus;
    std::unique_ptr<NotificationDaemon> daemon;
    std::unique_ptr<QDBusConnection> connection;
    std::map<std::string, std::unique_ptr<Alerted>> alerted;
};

TEST_F(ActivityAlertsTest, MessagesInChatsNotOnScreenNotifyWithoutNamingAHiddenGiver)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group drawn = [&] {
        Group group = MakeGroup(ana, "Navidad en familia", {&bea, &carla}, "01/12/2026");
        Draw(ana, group.IdGroup);
        return *StoredGroup(ana, group.IdGroup);
    }();
    Alerted& alerts = Alert(ana);
    // The group list, the group and its three chats of Ana's.
    WaitUntilWatching(ana, 1 + 1 + 3);

    Send(bea, drawn.Chats[0]);
    WaitForReceived(ana, 1);
    Person* giver = GiverOf(drawn, ana);
    ASSERT_NE(giver, nullptr);
    const auto toAna = ChatOfGiver(ana, drawn, *giver);
    const auto fromAna = ChatOfGiver(ana, drawn, ana);
    ASSERT_TRUE(toAna && fromAna);
    Send(*giver, toAna->IdChat);
    WaitForReceived(ana, 2);
    Person* receiver = fromAna->Members[1].idUser == bea.id ? &bea : &carla;
    Send(*receiver, fromAna->IdChat);
    WaitForReceived(ana, 3);
    // Her own message, and one in the chat she has on screen, tell her nothing.
    Send(ana, drawn.Chats[0]);
    alerts.onScreen = fromAna->IdChat;
    Send(*receiver, fromAna->IdChat);
    // The group chat again: its notification counts both.
    Send(carla, drawn.Chats[0]);
    WaitForReceived(ana, 4);

    const auto received = ReceivedBy(ana);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].summary, QStringLiteral("Nuevo mensaje en «Navidad en familia»"));
    EXPECT_EQ(received[0].body, QStringLiteral("De Bea"));
    EXPECT_EQ(received[1].summary, QStringLiteral("Tu amigo invisible te ha escrito"));
    EXPECT_EQ(received[1].body, QStringLiteral("En «Navidad en familia»"));
    EXPECT_EQ(received[2].summary, QStringLiteral("Nuevo mensaje en «Navidad en familia»"));
    EXPECT_EQ(received[2].body, QStringLiteral("De la persona a la que regalas"));
    EXPECT_EQ(received[3].body, QStringLiteral("2 mensajes nuevos, el último de Carla"));
    EXPECT_NE(received[3].replacesId, 0u) << "one notification per chat";
    // Neither the giver nor the one Ana gives to is named in a personal chat's notification.
    for (const auto* call : {&received[1], &received[2]})
        for (const Person* named : {&bea, &carla})
            EXPECT_FALSE(call->summary.contains(named->name) || call->body.contains(named->name));
}

TEST_F(ActivityAlertsTest, AForgedGroupChatAndAForgedNoticeNotifyNothingAsGenuine)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group made = MakeGroup(ana, "Navidad", {&bea, &carla}, "01/12/2026");
    // A second chat of type "All" listed after the group's own, as a member could have stored it.
    const Chat forged("forged-group-chat", made.IdGroup, {{ana.id, true}, {bea.id, true}});
    WriteAsOperator("chats/" + forged.IdChat, records::ToJsonValue(forged));
    WriteAsOperator("groups/" + made.IdGroup + "/Chats", std::vector<std::string>{made.Chats[0], forged.IdChat});
    Alert(ana);
    // The group list, the group and its own chat only.
    WaitUntilWatching(ana, 1 + 1 + 1);

    Send(bea, forged.IdChat);
    bool stored = false;
    bea.backend->SendMessage(
        Message("Carla ha abandonado el grupo", "SYSTEM", bea.id, "24/12/2026 10:00:00", made.Chats[0], "text"),
        [&stored] { stored = true; },
        [](const FirebaseController::BackendError& error) { ADD_FAILURE() << error.message; });
    waitFor([&] { return stored; }, "the notice stored");
    WaitForReceived(ana, 1);
    Send(carla, made.Chats[0]);
    WaitForReceived(ana, 2);

    const auto received = ReceivedBy(ana);
    ASSERT_EQ(received.size(), 2u) << "nothing for the forged chat";
    EXPECT_EQ(received[0].body, QStringLiteral("De Bea")) << "the notice is Bea's, not the app's";
    EXPECT_EQ(received[1].body, QStringLiteral("2 mensajes nuevos, el último de Carla"));
}

TEST_F(ActivityAlertsTest, AClickOpensTheChatAndTheSwitchTurnsThemOff)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = MakeGroup(ana, "Amigos", {&bea}, "01/12/2026");
    Alerted& alerts = Alert(ana);
    WaitUntilWatching(ana, 1 + 1 + 1);

    Send(bea, group.Chats[0]);
    WaitForReceived(ana, 1);
    waitFor(
        [&] { return alerts.notifications->Shows(QStringLiteral("chat/") + QString::fromStdString(group.Chats[0])); },
        "the daemon's id");
    ASSERT_TRUE(daemon->clickTop());
    waitFor([&] { return !alerts.opened.empty(); }, "the chat opened");
    EXPECT_EQ(alerts.opened[0].first.IdGroup, group.IdGroup);
    ASSERT_TRUE(alerts.opened[0].second.has_value());
    EXPECT_EQ(alerts.opened[0].second->IdChat, group.Chats[0]);

    // Off in the settings: nothing; on again, the next one counts from one.
    ana.preferences->setInteger(preferences::kNotificationsKey, 0);
    Send(bea, group.Chats[0]);
    ana.preferences->setInteger(preferences::kNotificationsKey, 1);
    Send(bea, group.Chats[0]);
    WaitForReceived(ana, 2);
    EXPECT_EQ(ReceivedBy(ana)[1].body, QStringLiteral("De Bea"));
}

TEST_F(ActivityAlertsTest, AGroupJoinedWhileRunningNotifiesOfItsGroupChat)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = MakeGroup(ana, "Amigos", {}, "01/12/2026");
    Alert(bea);
    WaitUntilWatching(bea, 1);
    // The group lists her before its chat does: the chat is hers all the same.
    bool joined = false;
    bea.backend->JoinToGroup(
        group.IdGroup, [&](const std::string&) { joined = true; },
        [](const std::string& error) { ADD_FAILURE() << error; });
    waitFor([&] { return joined; }, "the join");
    WaitUntilWatching(bea, 1 + 1 + 1);

    Send(ana, group.Chats[0]);
    WaitForReceived(bea, 1);
    EXPECT_EQ(ReceivedBy(bea).back().body, QStringLiteral("De Ana"));
}

TEST_F(ActivityAlertsTest, RemindersComeOncePerGroupKindAndDayAlsoAfterARestart)
{
    // The clock's day, 24/12/2026, is the draw day; the gift day is 06/01/2027.
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = MakeGroup(ana, "Navidad", {&bea}, "24/12/2026");
    Alert(ana);
    Alert(bea);
    const QString drawDay = ActivityAlerts::DrawDayText(QStringLiteral("Navidad"));
    const QString giftSoon = ActivityAlerts::GiftSoonText(QStringLiteral("Navidad"));
    EXPECT_EQ(drawDay, QStringLiteral("Hoy es el día del sorteo de «Navidad»"));
    EXPECT_EQ(giftSoon, QStringLiteral("Faltan 2 días para la entrega de regalos de «Navidad»"));
    WaitForReceived(ana, 1);
    driveUntil([&] { return ana.noticeShown(drawDay); }, "the draw day's notice");
    EXPECT_EQ(ReceivedBy(ana)[0].summary, drawDay);

    // A restart of the app on the same day: not again. Only the administrator is told of the draw.
    Alert(ana);
    WaitUntilWatching(ana, 3);
    WaitUntilWatching(bea, 3);
    // Eleven days on, two days before the gift day: everyone, once, by the clock's own midnight.
    clock.advance(11 * 24 * 3600.0);
    WaitForReceived(ana, 2);
    WaitForReceived(bea, 1);
    driveUntil([&] { return bea.noticeShown(giftSoon); }, "the gift date's notice");
    clock.advance(24 * 3600.0);
    Alert(bea);
    WaitUntilWatching(bea, 3);
    clock.advance(60);

    const auto toAna = ReceivedBy(ana);
    const auto toBea = ReceivedBy(bea);
    ASSERT_EQ(toAna.size(), 2u);
    EXPECT_EQ(toAna[1].summary, giftSoon);
    ASSERT_EQ(toBea.size(), 1u);
    EXPECT_EQ(toBea[0].summary, giftSoon);
    EXPECT_EQ(std::count(ana.notices.begin(), ana.notices.end(), drawDay), 1);
}

} // namespace
} // namespace quorrel::test
