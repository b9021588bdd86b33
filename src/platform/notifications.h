#pragma once

#include <QString>

// Desktop notifications through the freedesktop notification service on the session bus.
// Safe to call from any thread: each call is a blocking D-Bus call with a short time limit on
// the process's shared session connection (which Qt serves from its own thread), so a job
// thread needs no event loop and is never held up long when no service is running.
class Notifications
{
public:
    // Posts a notification from "Mardel" with the title and text; the notification's name
    // ("New event" for every download outcome) travels as the hint "x-mardel-name". No icon,
    // normal urgency, the server's default lifetime. Answers whether the service took it.
    static bool post(const QString &title, const QString &text,
                     const QString &name = QStringLiteral("New event"));

    // Limit of each D-Bus call, in milliseconds.
    static constexpr int callTimeoutMs = 3000;
};
