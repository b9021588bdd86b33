/*
 * Checks desktop notifications and the launcher badge. The code under test talks over the session
 * bus to a FakeNotificationServer registered in the test process, and the test then reads back
 * what that server recorded. DesktopBusTest holds a bus-name lock for the whole test, so parallel
 * test processes never register the notification name at the same time, and it skips when a real
 * server owns that name. Each test builds its own server, so recorded calls never carry over from
 * one test to the next. The timing tests bound how long post may wait when no server or a silent
 * one is present.
 */
#include "busnamelock.h"
#include "fakenotificationserver.h"

#include "platform/launcherentry.h"
#include "platform/notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");

// The D-Bus tests need a session bus of their own (scripts/with-test-services gives one):
// they register the well-known name that a real desktop's notification server would hold.
// Test processes running in parallel take turns through a lock name.
class DesktopBusTest : public ::testing::Test
{
protected:
    // The lock is taken before checking for a registered server. Without it, another test
    // process's fake server holding the name would look like a real one, or would clash with this
    // test's registration.
    void SetUp() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            GTEST_SKIP() << "No session bus; run under scripts/with-test-services";
        m_lock = std::make_unique<BusNameLock>(QStringLiteral("org.mardel.Tests.NotificationsLock"));
        ASSERT_TRUE(m_lock->isHeld());
        if (bus.interface()->isServiceRegistered(kNotificationService))
            GTEST_SKIP() << "A real notification server owns the name; run under "
                            "scripts/with-test-services";
    }
    // Releasing the lock lets the next waiting test process register the name.
    void TearDown() override { m_lock.reset(); }

    std::unique_ptr<BusNameLock> m_lock;
};

using NotificationsTest = DesktopBusTest;

// With no name given, the expected hint defaults to "New event". No icon, no actions, replacesId 0
// (a new notification) and expireTimeout -1 (server's default) are expected.
TEST_F(NotificationsTest, DeliversTitleTextAndNameHint)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());

    EXPECT_TRUE(Notifications::post(QStringLiteral("me@example.com"),
                                    QStringLiteral("Report for 3 March downloaded")));

    const auto received = server.notifications();
    ASSERT_EQ(received.size(), 1);
    const ReceivedNotification &n = received.first();
    EXPECT_EQ(n.appName, QStringLiteral("Mardel"));
    EXPECT_EQ(n.title, QStringLiteral("me@example.com"));
    EXPECT_EQ(n.body, QStringLiteral("Report for 3 March downloaded"));
    EXPECT_EQ(n.hints.value(QStringLiteral("x-mardel-name")).toString(), QStringLiteral("New event"));
    EXPECT_TRUE(n.icon.isEmpty());
    EXPECT_TRUE(n.actions.isEmpty());
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_EQ(n.expireTimeout, -1);
}

TEST_F(NotificationsTest, GivenNameTravelsAsHint)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    EXPECT_TRUE(Notifications::post(QStringLiteral("Sync"), QStringLiteral("Dropbox sync completed"),
                                    QStringLiteral("Sync finished")));
    ASSERT_EQ(server.notifications().size(), 1);
    EXPECT_EQ(server.notifications().first().hints.value(QStringLiteral("x-mardel-name")).toString(),
              QStringLiteral("Sync finished"));
}

// A service's message comes from the network: a server that reads markup must still show it
// as plain text, and one that does not must get it unchanged.
TEST_F(NotificationsTest, TextIsEscapedOnlyForMarkupServers)
{
    const QString message = QStringLiteral("Login <b>failed</b> & retry \"now\"");
    struct Case
    {
        QStringList capabilities;
        QString expected;
    };
    // A server advertising only "body" must get the text untouched. A server with "body-markup"
    // must get &, <, > and " as entities, so the markup in the message shows as literal text.
    const Case cases[] = {
        {{QStringLiteral("body")}, message},
        {{QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Login &lt;b&gt;failed&lt;/b&gt; &amp; retry &quot;now&quot;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capabilities.join(QLatin1Char(',')).toStdString());
        FakeNotificationServer server(c.capabilities);
        ASSERT_TRUE(server.isRegistered());
        EXPECT_TRUE(Notifications::post(QStringLiteral("me@example.com"), message));
        ASSERT_EQ(server.notifications().size(), 1);
        EXPECT_EQ(server.notifications().first().body, c.expected);
    }
}

// Workers post from their job threads, which run no event loop.
TEST_F(NotificationsTest, PostsFromAThreadWithoutEventLoop)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    // Each thread writes only its own slot, and the slots are read after every join, so the three
    // results need no locking.
    bool posted[3] = {false, false, false};
    std::thread workers[3];
    // Three concurrent posts must each return true, and all three must reach the server.
    for (int i = 0; i < 3; ++i)
        workers[i] = std::thread([&posted, i] {
            posted[i] = Notifications::post(QStringLiteral("Job %1").arg(i), QStringLiteral("done"));
        });
    for (auto &w : workers)
        w.join();
    EXPECT_TRUE(posted[0] && posted[1] && posted[2]);
    EXPECT_EQ(server.notifications().size(), 3);
}

TEST_F(NotificationsTest, FalseAtOnceWhenNoServerRuns)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // If the bus could activate a real server on demand, post would succeed or wait, so the test
    // has nothing to measure.
    if (bus.interface()->activatableServiceNames().value().contains(kNotificationService))
        GTEST_SKIP() << "The bus would start a real notification server";
    QElapsedTimer timer;
    timer.start();
    // With no owner of the name, post must fail within a second rather than wait out a call
    // timeout.
    EXPECT_FALSE(Notifications::post(QStringLiteral("Ranks"), QStringLiteral("Ranks checked successfully")));
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(NotificationsTest, StuckServerCostsOneBoundedWait)
{
    FakeNotificationServer server({QStringLiteral("body")}, FakeNotificationServer::Mode::NeverAnswer);
    ASSERT_TRUE(server.isRegistered());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Notifications::post(QStringLiteral("Import"), QStringLiteral("Import completed")));
    // The lower bound shows that post did wait for the silent server. The upper bound, the timeout
    // plus 1.5 s, shows that it waited only once and gave up.
    EXPECT_GE(timer.elapsed(), Notifications::callTimeoutMs / 2);
    EXPECT_LT(timer.elapsed(), Notifications::callTimeoutMs + 1500);
}

using LauncherEntryTest = DesktopBusTest;

TEST_F(LauncherEntryTest, BadgeShowsCountAndEmptyTextHidesIt)
{
    // The same fake server also records the launcher-entry updates that setBadge sends.
    FakeNotificationServer watcher;
    ASSERT_TRUE(watcher.isRegistered());

    struct Case
    {
        QString text;
        qint64 count;
        bool visible;
    };
    // Non-numeric text such as "abc" must give count 0 and a hidden badge, the same as "" and "0".
    // 5000000000 exceeds the 32-bit range, so it only comes back whole if the count travels as a
    // 64-bit value.
    const Case cases[] = {
        {QStringLiteral("250"), 250, true},
        {QStringLiteral(""), 0, false},
        {QStringLiteral("0"), 0, false},
        {QStringLiteral("5000000000"), 5000000000LL, true},
        {QStringLiteral("abc"), 0, false},
    };
    // Every setBadge call sends one update, so the expected total grows by one per case, and the
    // newest update is the one checked.
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(LauncherEntry::setBadge(c.text));
        ++expected;
        ASSERT_TRUE(watcher.waitForLauncherUpdates(expected));
        const ReceivedLauncherUpdate update = watcher.launcherUpdates().constLast();
        EXPECT_EQ(update.appUri, QStringLiteral("application://mardel.desktop"));
        EXPECT_TRUE(update.path.startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")));
        const QVariant count = update.properties.value(QStringLiteral("count"));
        EXPECT_EQ(count.typeId(), QMetaType::LongLong); // int64 on the wire
        EXPECT_EQ(count.toLongLong(), c.count);
        const QVariant visible = update.properties.value(QStringLiteral("count-visible"));
        EXPECT_EQ(visible.typeId(), QMetaType::Bool);
        EXPECT_EQ(visible.toBool(), c.visible);
    }
}

} // namespace
