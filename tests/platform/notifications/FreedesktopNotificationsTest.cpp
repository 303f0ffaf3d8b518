// The freedesktop notifications against dunst: what the daemon receives, replacing under one
// key, a click coming back as the key's activation, and withdrawing.

#include "NotificationDaemon.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include "platform/notifications/FreedesktopNotifications.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

namespace quorrel::test {
namespace {

using platform::notifications::FreedesktopNotifications;

// Runs the event loop until `done` holds; false after `seconds`.
bool processUntil(const std::function<bool()>& done, int seconds = 30)
{
    // The seconds become milliseconds, so the default 30 gives 30000. The condition is tested
    // before the deadline in every round, so one that already holds succeeds even with 0 seconds.
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // This call returns as soon as no events are pending rather than waiting for new ones, so
        // the short sleep below keeps the loop from spinning a core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Gives each test its own display, bus and daemon. A fatal failure in SetUp skips the test body
// but still runs TearDown, which therefore has to cope with pointers that were never filled.
class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_display.running()) << "no Xvfb";
        ASSERT_FALSE(_bus.address().isEmpty()) << _bus.error().toStdString();
        _daemon = std::make_unique<NotificationDaemon>(_display, _bus.address());
        ASSERT_TRUE(_daemon->error().isEmpty()) << _daemon->error().toStdString();
        // Qt keeps connections in a process-wide table by name, and asking for a name still in it
        // returns the old connection. The name is reused by every test here, so TearDown has to
        // release it or the next test would talk to the previous bus.
        _connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(_bus.address(), QStringLiteral("notifications-test")));
        ASSERT_TRUE(_connection->isConnected());
        _notifications = std::make_unique<FreedesktopNotifications>(QStringLiteral("Quorrel"),
                                                                    QStringLiteral("quorrel"), *_connection);
    }
    void TearDown() override
    {
        // The notifications were built on the connection, so they go first; the handle follows,
        // and last the entry Qt holds under the name.
        _notifications.reset();
        _connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications-test"));
    }

    // Members are destroyed in reverse order, so the daemon goes before the bus and the display it
    // was started on.
    VirtualDisplay _display;
    PrivateBus _bus;
    std::unique_ptr<NotificationDaemon> _daemon;
    std::unique_ptr<QDBusConnection> _connection;
    std::unique_ptr<FreedesktopNotifications> _notifications;
};

TEST_F(FreedesktopNotificationsTest, TheDaemonShowsOneNotificationPerKeyWithTheTextsGiven)
{
    _notifications->Show(QStringLiteral("chat-a"), QStringLiteral("Nuevo mensaje en «Navidad en familia»"),
                         QStringLiteral("De Marta"), QStringLiteral("im.received"));
    // Waiting here separates the two calls for chat-a, so that the second one has a shown
    // notification to replace.
    ASSERT_TRUE(processUntil([&] { return _notifications->Shows(QStringLiteral("chat-a")); }));
    ASSERT_EQ(_daemon->displayed(), 1);
    // The second one under the key replaces the first.
    _notifications->Show(QStringLiteral("chat-a"), QStringLiteral("Nuevo mensaje en «Navidad en familia»"),
                         QStringLiteral("2 mensajes nuevos"), QStringLiteral("im.received"));
    _notifications->Show(QStringLiteral("chat-b"), QStringLiteral("Tu amigo invisible te ha escrito"),
                         QStringLiteral("En «Navidad en familia»"), QStringLiteral("im.received"));
    ASSERT_TRUE(_daemon->waitForReceived(3));
    // Three calls leave two on screen: chat-a's second took the place of its first, and chat-b has
    // its own.
    ASSERT_TRUE(processUntil([&] { return _daemon->displayed() == 2; }));

    const auto received = _daemon->received();
    EXPECT_EQ(received[0].appName, QStringLiteral("Quorrel"));
    EXPECT_EQ(received[0].summary, QStringLiteral("Nuevo mensaje en «Navidad en familia»"));
    EXPECT_EQ(received[0].body, QStringLiteral("De Marta"));
    // In the notification protocol a replaces id of 0 asks for a new notification; any other value
    // names the one to take over.
    EXPECT_EQ(received[0].replacesId, 0u);
    EXPECT_NE(received[1].replacesId, 0u) << "the second message of a chat must replace its notification";
    EXPECT_EQ(received[1].body, QStringLiteral("2 mensajes nuevos"));
    EXPECT_EQ(received[2].summary, QStringLiteral("Tu amigo invisible te ha escrito"));
    EXPECT_EQ(received[2].replacesId, 0u);
}

TEST_F(FreedesktopNotificationsTest, AClickReportsTheKeyOfThatNotificationOnly)
{
    std::vector<QString> activated;
    _notifications->Activated = [&](const QString& key) { activated.push_back(key); };

    // Another program's notification: its click is not ours.
    QProcess other;
    auto environment = QProcessEnvironment::systemEnvironment();
    // gdbus finds the session bus through this variable, so the call reaches the test's daemon and
    // not the desktop's own.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address());
    other.setProcessEnvironment(environment);
    // The values follow the order of Notify's parameters: application, replaced id, icon, summary,
    // body, actions, hints and timeout. The "default" action is what a click on the notification
    // invokes.
    other.start(QStringLiteral("gdbus"),
                {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                 "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", "Otro", "0", "",
                 "Otro programa", "", R"(["default","Abrir"])", "{}", "0"});
    ASSERT_TRUE(other.waitForFinished(20000) && other.exitCode() == 0);
    ASSERT_TRUE(processUntil([&] { return _daemon->displayed() == 1; }));
    ASSERT_TRUE(_daemon->clickTop());
    // Clears the screen so that the count of 1 and the top notification below can only be
    // chat-a's.
    ASSERT_TRUE(_daemon->closeAll());

    _notifications->Show(QStringLiteral("chat-a"), QStringLiteral("Nuevo mensaje en «Amigos»"),
                         QStringLiteral("De Luis"), QStringLiteral("im.received"));
    ASSERT_TRUE(processUntil([&] { return _daemon->displayed() == 1; }));
    ASSERT_TRUE(_daemon->clickTop());
    ASSERT_TRUE(processUntil([&] { return !activated.empty(); }));
    // Comparing the whole list also covers the earlier click: had it been reported, there would be
    // a second entry.
    EXPECT_EQ(activated, std::vector<QString>{QStringLiteral("chat-a")});
    // What was clicked has done its work: it leaves the screen.
    EXPECT_TRUE(processUntil([&] { return _daemon->displayed() == 0; }));
}

TEST_F(FreedesktopNotificationsTest, AWithdrawnNotificationLeavesTheScreenAlsoWhenTheDaemonHadNotAnswered)
{
    _notifications->Show(QStringLiteral("chat-a"), QStringLiteral("Nuevo mensaje en «Amigos»"),
                         QStringLiteral("De Luis"), QStringLiteral("im.received"));
    ASSERT_TRUE(processUntil([&] { return _daemon->displayed() == 1; }));
    _notifications->Withdraw(QStringLiteral("chat-a"));
    ASSERT_TRUE(processUntil([&] { return _daemon->displayed() == 0; }));

    // Withdrawn before the daemon gave its id: closed once the id comes.
    _notifications->Show(QStringLiteral("chat-b"), QStringLiteral("Nuevo mensaje en «Amigos»"),
                         QStringLiteral("De Ana"), QStringLiteral("im.received"));
    // The event loop does not run between Show and this call, so no reply from the daemon can have
    // been handled yet.
    _notifications->Withdraw(QStringLiteral("chat-b"));
    // One close request belongs to chat-a and one to chat-b. Waiting for an empty screen instead
    // would prove nothing, since it is already empty before chat-b appears.
    ASSERT_TRUE(processUntil([&] { return _daemon->closeRequests().size() == 2; }));
    EXPECT_EQ(_daemon->displayed(), 0);
}

} // namespace
} // namespace quorrel::test
