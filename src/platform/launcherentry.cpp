#include "launcherentry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

QString LauncherEntry::appUri()
{
    return QStringLiteral("application://mardel.desktop");
}

QString LauncherEntry::objectPath()
{
    // Any path of our own will do; a stable hash of the URI keeps it the same across runs.
    quint32 hash = 2166136261u;
    for (const char c : appUri().toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(hash);
}

bool LauncherEntry::setBadge(const QString &text)
{
    bool ok = false;
    const qint64 count = text.trimmed().toLongLong(&ok);
    return setCount(ok ? count : 0);
}

bool LauncherEntry::setCount(qint64 count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const bool visible = count > 0;
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(visible ? count : 0));
    properties.insert(QStringLiteral("count-visible"), visible);
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << appUri() << properties;
    return bus.send(signal);
}
