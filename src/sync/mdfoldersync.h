#pragma once

#include "mdsyncoutcome.h"

#include "platform/mdworker.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// Sync through a folder that a desktop sync client keeps in step between machines (Dropbox's
// own client, Nextcloud, Syncthing, a network share): "Database.mardel" in the folder is
// merged into the local database, the conflict copies a sync client left beside it are merged
// too, and the merged database is written back atomically (a temporary file in the same
// folder, then a rename). It is written only when the shared file has not changed since it was
// read; otherwise it is read and merged again. A conflict copy is removed only once it was
// checked and merged. A shared file that cannot be read stops the run and is left alone.
class MDFolderSync
{
public:
    // The worker gives progress and the cancel flag; the local connection stays the caller's.
    MDFolderSync(MDWorker &worker, sqlite3 *local);

    MDSyncOutcome sync(const QString &folder);

    // The conflict copies in the folder, by name order.
    static QStringList conflictCopies(const QString &folder);
    static QString sharedFileName() { return QStringLiteral("Database.mardel"); }

    // What identifies one state of a file: size, modification time and content hash.
    struct Fingerprint
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QByteArray hash;
        bool operator==(const Fingerprint &other) const = default;
    };
    static Fingerprint fingerprint(const QString &path);

private:
    enum class WriteBack { Written, SharedChanged, Failed };

    // Copies path into a private temporary file, answering the fingerprint of what was copied.
    static bool copyToPrivate(const QString &path, const QString &target, Fingerprint *read);
    // Merges the shared copy; false (the outcome says why) when it could not be read or merged.
    bool mergeShared(const QString &sharedPath, Fingerprint *read, MDSyncOutcome *outcome);
    // Merges the conflict copies: those merged with what was read of each, the names of the
    // unreadable ones in unreadable.
    QList<QPair<QString, Fingerprint>> mergeConflicts(const QString &folder, MDSyncOutcome *outcome, QStringList *unreadable);
    // Writes the merged database over the shared copy when that is still as expected (a
    // default fingerprint: no shared copy).
    WriteBack writeBack(const QDir &folder, const QString &sharedPath, const Fingerprint &expected, MDSyncOutcome *outcome);

    MDWorker &m_worker;
    sqlite3 *m_local;
};
