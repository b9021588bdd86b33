#include "mddownloadlock.h"

#include "paths.h"

#include <QDir>
#include <QLockFile>

MDDownloadLock::MDDownloadLock()
    : m_file(std::make_unique<QLockFile>(lockFilePath()))
{
    // A download may run for many minutes: a lock is stale only when its process is gone, which
    // QLockFile checks by itself.
    m_file->setStaleLockTime(0);
}

MDDownloadLock::~MDDownloadLock()
{
    unlock();
}

bool MDDownloadLock::tryLock()
{
    if (m_locked)
        return true;
    QDir().mkpath(Paths::dataFolder());
    m_locked = m_file->tryLock(0);
    return m_locked;
}

void MDDownloadLock::unlock()
{
    if (m_locked) {
        m_file->unlock();
        m_locked = false;
    }
}

QString MDDownloadLock::lockFilePath()
{
    return QDir(Paths::dataFolder()).filePath(QStringLiteral("Download.lock"));
}
