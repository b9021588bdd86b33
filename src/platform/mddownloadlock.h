#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps two downloads from running at once across processes: the window's jobs, mardel-cli and
// the scheduled runs of the systemd timer all take this lock (a lock file in the data folder)
// for the length of a download. A lock left by a process that died is taken over.
class MDDownloadLock
{
public:
    MDDownloadLock();
    ~MDDownloadLock();

    MDDownloadLock(const MDDownloadLock &) = delete;
    MDDownloadLock &operator=(const MDDownloadLock &) = delete;

    // Takes the lock without waiting; false when another process holds it.
    bool tryLock();
    bool isLocked() const { return m_locked; }
    void unlock();

    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_file;
    bool m_locked = false;
};
