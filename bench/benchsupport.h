#pragma once

// Small helpers the benchmark programs share.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <functional>

namespace BenchSupport {

// Standard error: standard output belongs to the benchmark report (JSON included).
inline void note(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Points the data, settings and cache folders into home and names the application as Mardel
// does, so a benchmark never touches the user's own data. Call before the application object
// exists: Qt reads the environment then.
inline void usePrivateHome(const QString &home)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home).filePath(QString::fromLatin1(name)).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Mardel"));
    QCoreApplication::setApplicationName(QStringLiteral("Mardel"));
}

// Runs the event loop until the condition holds (false after timeoutMs, a minute unless told).
// With longestStallMs, also gives the longest single pass of the loop: how long the window
// could not take input.
inline bool spinUntil(const std::function<bool()> &condition, double *longestStallMs = nullptr,
                      int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (longestStallMs)
            *longestStallMs = qMax(*longestStallMs, double(pass.nsecsElapsed()) / 1e6);
    }
    return true;
}

} // namespace BenchSupport
