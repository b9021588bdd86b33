#include "notifications.h"

#include "mdstatustext.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

enum class Markup { Plain, Escaped, NoService };

// Servers that announce "body-markup" read the text as markup; texts from the network (a
// service's error message) must show as they are. The question doubles as the check that a
// server is there at all, so a missing or stuck one costs one bounded call, not two.
Markup askMarkup(const QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, Notifications::callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const bool markup = !reply.arguments().isEmpty()
            && reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
        return markup ? Markup::Escaped : Markup::Plain;
    }
    // A server without the (mandatory) capabilities method may still show notifications.
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
        return Markup::Plain;
    return Markup::NoService;
}

} // namespace

bool Notifications::post(const QString &title, const QString &text, const QString &name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    const Markup markup = askMarkup(bus);
    if (markup == Markup::NoService)
        return false;
    // The lower layers post in English; the window shows their texts in its language.
    const QString shown = MDStatusText::shown(text);
    const QString body = markup == Markup::Escaped ? shown.toHtmlEscaped() : shown;
    QVariantMap hints;
    hints.insert(QStringLiteral("x-mardel-name"), name);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("mardel"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Notify"));
    call << QStringLiteral("Mardel") // app_name
         << 0u                       // replaces_id: a new notification each time
         << QString()                // app_icon: none
         << title << body
         << QStringList()            // actions: none
         << hints
         << -1;                      // expire_timeout: the server's default
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
