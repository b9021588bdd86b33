#pragma once

// A stand-in for the desktop's notification server, on a connection of its own to the session
// bus and served from a thread of its own (the test's main thread blocks in its calls and runs
// no event loop). It records every notification, and can also watch the launcher-entry signal.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <functional>

struct ReceivedNotification
{
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString title;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

struct ReceivedLauncherUpdate
{
    QString appUri;
    QString path;
    QVariantMap properties;
};

class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    enum class Mode { Answer, NeverAnswer };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("body")},
                                    Mode mode = Mode::Answer)
        : m_capabilities(std::move(capabilities))
        , m_mode(mode)
    {
        m_thread.start();
        moveToThread(&m_thread);
        // Connecting and registering happen in the serving thread, where the calls arrive.
        QMetaObject::invokeMethod(this, [this] { setUp(); }, Qt::BlockingQueuedConnection);
    }

    ~FakeNotificationServer() override
    {
        QMetaObject::invokeMethod(this, [this] { tearDown(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Whether the fake got the well-known name (false without a session bus).
    bool isRegistered() const { return m_registered; }

    QList<ReceivedNotification> notifications() const
    {
        QMutexLocker lock(&m_mutex);
        return m_notifications;
    }
    QList<ReceivedLauncherUpdate> launcherUpdates() const
    {
        QMutexLocker lock(&m_mutex);
        return m_launcherUpdates;
    }
    // Waits (bounded) until at least count launcher updates arrived.
    bool waitForLauncherUpdates(int count, int timeoutMs = 3000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (launcherUpdates().size() >= count)
                return true;
            QThread::msleep(10);
        }
        return launcherUpdates().size() >= count;
    }

public slots:
    QStringList GetCapabilities()
    {
        if (m_mode == Mode::NeverAnswer)
            setDelayedReply(true); // and never send it
        return m_capabilities;
    }

    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &title,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int expireTimeout)
    {
        if (m_mode == Mode::NeverAnswer) {
            setDelayedReply(true);
            return 0;
        }
        QMutexLocker lock(&m_mutex);
        m_notifications.append(
            {appName, replacesId, icon, title, body, actions, hints, expireTimeout});
        return static_cast<uint>(m_notifications.size());
    }

private slots:
    void onLauncherUpdate(const QString &appUri, const QVariantMap &properties)
    {
        QMutexLocker lock(&m_mutex);
        m_launcherUpdates.append({appUri, message().path(), properties});
    }

private:
    static QString connectionName() { return QStringLiteral("mardel-fake-notifications"); }

    void setUp()
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName());
        if (!bus.isConnected())
            return;
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                           QDBusConnection::ExportAllSlots);
        m_registered = bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                    QStringLiteral("Update"), this,
                    SLOT(onLauncherUpdate(QString, QVariantMap)));
    }

    void tearDown()
    {
        {
            QDBusConnection bus(connectionName());
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
        QDBusConnection::disconnectFromBus(connectionName());
    }

    QStringList m_capabilities;
    Mode m_mode;
    QThread m_thread;
    bool m_registered = false;
    mutable QMutex m_mutex;
    QList<ReceivedNotification> m_notifications;
    QList<ReceivedLauncherUpdate> m_launcherUpdates;
};
