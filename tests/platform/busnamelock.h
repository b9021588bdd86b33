#pragma once

// A lock shared by test processes on the same session bus: owning a well-known bus name.
// CTest runs test cases in parallel processes, and the notification tests each need the one
// notification service name to themselves (or need nobody to hold it).

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

class BusNameLock
{
public:
    explicit BusNameLock(const QString &name, int timeoutMs = 120000)
        : m_name(name)
        , m_connectionName(QStringLiteral("mardel-lock-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        if (!bus.isConnected())
            return;
        // Queue for the name (flags 0): the bus hands it over when the holder goes away.
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        request << name << 0u;
        if (bus.call(request).type() != QDBusMessage::ReplyMessage)
            return;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (bus.interface()->serviceOwner(name).value() == bus.baseService()) {
                m_held = true;
                return;
            }
            QThread::msleep(20);
        }
    }

    ~BusNameLock() { QDBusConnection::disconnectFromBus(m_connectionName); }

    BusNameLock(const BusNameLock &) = delete;
    BusNameLock &operator=(const BusNameLock &) = delete;

    bool isHeld() const { return m_held; }

private:
    QString m_name;
    QString m_connectionName;
    bool m_held = false;
};
