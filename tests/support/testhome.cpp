/*
 * Keeps one temporary home for the whole test process in a function-local static, points HOME and
 * the XDG data, config, cache and download variables at folders inside it, and wipes the data and
 * config folders between tests. installProcessHome must run first; until then root answers an
 * empty string.
 */
#include "testhome.h"

#include "platform/settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> &homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Answers a reference to the stored pointer, so setResetHook assigns through it and reset calls
// it.
void (*&resetHook())()
{
    static void (*hook)() = nullptr;
    return hook;
}

} // namespace

namespace TestHome {

void installProcessHome()
{
    auto &dir = homeDir();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mardel-test-XXXXXX"));
    const QString base = dir->path();
    for (const char *sub : {"data", "config", "cache", "Downloads"})
        QDir(base).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", base.toUtf8());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DOWNLOAD_DIR", (base + QStringLiteral("/Downloads")).toUtf8());
    // With test mode off, QStandardPaths resolves through the XDG variables just set.
    QStandardPaths::setTestModeEnabled(false);
}

QString root()
{
    return homeDir() ? homeDir()->path() : QString();
}

void reset()
{
    // The hook runs before the wipe so the database it closes no longer holds files being removed.
    if (resetHook())
        resetHook()();
    Settings::reset();
    for (const char *sub : {"data", "config"}) {
        QDir dir(root() + QLatin1Char('/') + QString::fromLatin1(sub));
        dir.removeRecursively();
        QDir(root()).mkpath(QString::fromLatin1(sub));
    }
}

void setResetHook(void (*hook)())
{
    resetHook() = hook;
}

QString fixture(const QString &relativePath)
{
    return QStringLiteral(MARDEL_TEST_FIXTURES) + QLatin1Char('/') + relativePath;
}

} // namespace TestHome
