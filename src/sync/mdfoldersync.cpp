/*
 * Merges a shared database file kept in a folder, and any conflict copies a sync client left
 * beside it, into the local SQLite database, then writes a snapshot of the local database back
 * over the shared file. sync runs up to three rounds. Each round copies the shared file to a
 * private temporary file while fingerprinting it, merges that copy, merges the conflict copies the
 * same way, and then writeBack commits the snapshot only if the shared file still matches the
 * fingerprint taken when it was read. A mismatch starts another round. Conflict copies are deleted
 * only after a successful write-back. The worker's cancel flag is checked between the steps and is
 * also passed into every merge.
 */
#include "mdfoldersync.h"

#include "mdsynccopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// Names sync clients give the losing side of a conflict: "Database (conflicted copy ...).mardel"
// (Dropbox and others), "Database.sync-conflict-....mardel" (Syncthing),
// "Database (conflicted copy 2026-12-14 101500).mardel" (Nextcloud).
const QRegularExpression &conflictPattern()
{
    // The pattern is anchored and case-insensitive. For example, "database (Conflicted copy of
    // x).MARDEL" matches, while "Database.mardel" itself and "Database (copy).mardel" do not,
    // because the parenthesised part must contain "conflicted copy". As a function-local static it
    // is built once and shared by every later call.
    static const QRegularExpression pattern(
        QStringLiteral("^Database( \\(.*conflicted copy.*\\)|\\.sync-conflict-[^/]*)\\.mardel$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// This is the number of full read-merge-write rounds sync tries before giving up when the shared
// copy keeps changing between being read and being written back.
constexpr int kAttempts = 3;

} // namespace

MDFolderSync::MDFolderSync(MDWorker &worker, sqlite3 *local)
    : m_worker(worker)
    , m_local(local)
{
}

QStringList MDFolderSync::conflictCopies(const QString &folder)
{
    QStringList copies;
    // QDir::Hidden makes names starting with a dot count as well, and the name sort fixes the
    // order in which the copies are merged.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (conflictPattern().match(entry.fileName()).hasMatch())
            copies.append(entry.absoluteFilePath());
    }
    return copies;
}

// A missing, unopenable or non-file path gives a default Fingerprint (exists false, empty hash). A
// default Fingerprint equals the expected value used when no shared file existed, so a file that
// is still absent counts as unchanged.
MDFolderSync::Fingerprint MDFolderSync::fingerprint(const QString &path)
{
    Fingerprint print;
    QFile file(path);
    const QFileInfo info(path);
    // A pipe or a device would block or never end: only a file is read.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return print;
    print.exists = true;
    print.size = info.size();
    print.modified = info.lastModified();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    print.hash = hash.result();
    return print;
}

bool MDFolderSync::copyToPrivate(const QString &path, const QString &target, Fingerprint *read)
{
    QFile in(path);
    QFile out(target);
    const QFileInfo info(path);
    if (!info.isFile() || !in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    read->exists = true;
    read->size = info.size();
    read->modified = info.lastModified();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer;
    qint64 total = 0;
    // The copy reads in chunks of 1 << 20 = 1,048,576 bytes, so a large file is never held in
    // memory whole, and a short write ends the copy with false. The hash covers exactly the bytes
    // written to target.
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        hash.addData(buffer);
        total += buffer.size();
        if (out.write(buffer) != buffer.size())
            return false;
    }
    read->hash = hash.result();
    // A file that grew or shrank while it was read is read again by the caller.
    read->size = total;
    // The answer is whether the buffered output reached the file. Both files close when they go
    // out of scope.
    return out.flush();
}

MDSyncOutcome MDFolderSync::sync(const QString &folderPath)
{
    MDSyncOutcome outcome;
    const QFileInfo folderInfo(folderPath);
    // An empty path, a non-directory or a closed local database returns at once with only a
    // message set, before anything is read.
    if (folderPath.isEmpty() || !folderInfo.isDir()) {
        outcome.message = QCoreApplication::translate("MDFolderSync", "The sync folder \"%1\" does not exist.").arg(folderPath);
        return outcome;
    }
    const QDir folder(folderInfo.absoluteFilePath());
    const QString sharedPath = folder.filePath(sharedFileName());
    if (!m_local) {
        outcome.message = QCoreApplication::translate("MDFolderSync", "The local database is not open.");
        return outcome;
    }
    MDSyncCopy::removeStalePrivateFiles();

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_worker.isCanceled()) {
            outcome.status = MDSyncOutcome::Canceled;
            outcome.message = QCoreApplication::translate("MDFolderSync", "Sync cancelled.");
            return outcome;
        }
        // 1. The shared copy.
        m_worker.setPhase(QCoreApplication::translate("MDFolderSync", "Reading the shared copy..."));
        Fingerprint sharedRead;
        const bool sharedExists = QFileInfo::exists(sharedPath);
        // When there is no shared file, step 1 is skipped and sharedRead stays default, so the
        // write-back expects the file still to be absent.
        if (sharedExists && !mergeShared(sharedPath, &sharedRead, &outcome))
            return outcome;

        // 2. Conflict copies beside it: merged, and removed only after the write-back.
        QStringList unreadable;
        const QList<QPair<QString, Fingerprint>> mergedConflicts = mergeConflicts(folder.path(), &outcome, &unreadable);
        if (m_worker.isCanceled()) {
            outcome.status = MDSyncOutcome::Canceled;
            outcome.message = QCoreApplication::translate("MDFolderSync", "Sync cancelled; nothing was written to the sync folder.");
            return outcome;
        }

        // 3. The merged database, written beside the shared file and renamed over it.
        const Fingerprint expected = sharedExists ? sharedRead : Fingerprint();
        const WriteBack written = writeBack(folder, sharedPath, expected, &outcome);
        // A changed shared copy sends the loop round again to re-read and re-merge the new file.
        // The local database already holds whatever the earlier rounds merged, so the new file is
        // merged on top of that.
        if (written == WriteBack::SharedChanged)
            continue;
        if (written == WriteBack::Failed)
            return outcome;
        // A conflict copy is removed only if its fingerprint still equals what was read when it
        // was merged. A copy that the sync client rewrote in the meantime is left for a later run.
        for (const auto &conflict : mergedConflicts) {
            if (fingerprint(conflict.first) == conflict.second)
                QFile::remove(conflict.first);
        }
        outcome.status = MDSyncOutcome::Completed;
        outcome.message = QCoreApplication::translate("MDFolderSync", "Sync completed through %1.").arg(folder.path());
        if (!unreadable.isEmpty())
            outcome.message += QStringLiteral(" Left in place, not readable as a Mardel database: %1.").arg(unreadable.join(QStringLiteral(", ")));
        return outcome;
    }
    // This is reached only after all kAttempts (3) rounds ended with the shared copy changed.
    outcome.message = QCoreApplication::translate("MDFolderSync", "The shared copy in %1 kept changing while it was merged; nothing was written. Sync again later.").arg(folder.path());
    return outcome;
}

// The temporary file is opened and closed only to reserve a unique private name. The merge reads
// that private copy and never the shared file itself. QTemporaryFile deletes the copy when it goes
// out of scope, after the merge has finished.
bool MDFolderSync::mergeShared(const QString &sharedPath, Fingerprint *read, MDSyncOutcome *outcome)
{
    QTemporaryFile copy(MDSyncCopy::privateTemplate());
    if (!copy.open()) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "No private temporary file could be made.");
        return false;
    }
    copy.close();
    if (!copyToPrivate(sharedPath, copy.fileName(), read)) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "The shared copy %1 could not be read; nothing was changed.").arg(sharedPath);
        return false;
    }
    m_worker.setPhase(QCoreApplication::translate("MDFolderSync", "Sync data..."));
    const MDSyncCopy::Result merged = MDSyncCopy::merge(m_local, copy.fileName(), m_worker.cancelFlag(), &outcome->counts);
    if (merged.status != MDSyncCopy::Ready) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "%1 (%2) Nothing was written to the sync folder.").arg(merged.message, sharedPath);
        return false;
    }
    return true;
}

// Unlike the shared copy, a conflict copy that cannot be copied or merged does not stop the run:
// its file name goes into unreadable and the loop moves on. Cancelling breaks the loop and returns
// the copies merged so far, and sync then checks the flag itself.
QList<QPair<QString, MDFolderSync::Fingerprint>> MDFolderSync::mergeConflicts(const QString &folder, MDSyncOutcome *outcome,
                                                                              QStringList *unreadable)
{
    QList<QPair<QString, Fingerprint>> merged;
    for (const QString &conflict : conflictCopies(folder)) {
        if (m_worker.isCanceled())
            break;
        QTemporaryFile copy(MDSyncCopy::privateTemplate());
        Fingerprint read;
        if (!copy.open()) {
            unreadable->append(QFileInfo(conflict).fileName());
            continue;
        }
        copy.close();
        if (!copyToPrivate(conflict, copy.fileName(), &read)) {
            unreadable->append(QFileInfo(conflict).fileName());
            continue;
        }
        const MDSyncCopy::Result result = MDSyncCopy::merge(m_local, copy.fileName(), m_worker.cancelFlag(), &outcome->counts);
        if (result.status == MDSyncCopy::Ready)
            merged.append({conflict, read});
        else
            unreadable->append(QFileInfo(conflict).fileName());
    }
    return merged;
}

MDFolderSync::WriteBack MDFolderSync::writeBack(const QDir &folder, const QString &sharedPath, const Fingerprint &expected,
                                                MDSyncOutcome *outcome)
{
    m_worker.setPhase(QCoreApplication::translate("MDFolderSync", "Writing the shared copy..."));
    QTemporaryFile snapshot(MDSyncCopy::privateTemplate());
    if (!snapshot.open()) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "No private temporary file could be made.");
        return WriteBack::Failed;
    }
    snapshot.close();
    QString error;
    if (!MDSyncCopy::snapshot(m_local, snapshot.fileName(), &error)) {
        outcome->message = error;
        return WriteBack::Failed;
    }
    QSaveFile out(sharedPath);
    // With the direct-write fallback off, QSaveFile always writes a temporary file in the same
    // folder and renames it over sharedPath on commit, so the shared file is never left
    // half-written.
    out.setDirectWriteFallback(false);
    QFile in(snapshot.fileName());
    if (!out.open(QIODevice::WriteOnly) || !in.open(QIODevice::ReadOnly)) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "The sync folder %1 cannot be written to.").arg(folder.path());
        return WriteBack::Failed;
    }
    QByteArray buffer;
    // A short write breaks out of the loop. QSaveFile keeps the write error, so the later commit()
    // fails and reports it through errorString.
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size())
            break;
    }
    // Another machine's client may have put a new shared copy in place meanwhile: merge that
    // one too instead of writing over it.
    if (!(fingerprint(sharedPath) == expected)) {
        // cancelWriting followed by commit discards the temporary file and leaves the new shared
        // copy untouched.
        out.cancelWriting();
        out.commit();
        return WriteBack::SharedChanged;
    }
    if (!out.commit()) {
        outcome->message = QCoreApplication::translate("MDFolderSync", "The shared copy %1 could not be written: %2").arg(sharedPath, out.errorString());
        return WriteBack::Failed;
    }
    return WriteBack::Written;
}
