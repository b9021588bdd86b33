/*
 * Runs one sync as at most maxRounds rounds. Each round downloads, merges, snapshots and uploads,
 * checking the worker's cancel flag between steps and setting its phase text. The download's rev
 * is given to the upload, so the upload only lands over the copy that was just merged. A Conflict
 * answer starts another round, which downloads the newer copy. fromFiles maps the file layer's
 * statuses onto sync statuses, and failed() builds every outcome that is not Completed.
 */
#include "mddropboxapisync.h"

#include "mdsynccopy.h"

#include <QCoreApplication>
#include <QTemporaryFile>

MDDropboxApiSync::MDDropboxApiSync(MDWorker &worker, sqlite3 *local, MDDropboxFiles &files)
    : m_worker(worker)
    , m_local(local)
    , m_files(files)
{
}

MDSyncOutcome MDDropboxApiSync::failed(const QString &message, MDSyncOutcome::Status status) const
{
    MDSyncOutcome outcome;
    outcome.status = status;
    outcome.message = message;
    return outcome;
}

MDSyncOutcome MDDropboxApiSync::fromFiles(const MDDropboxFiles::Outcome &outcome, const QString &tail) const
{
    switch (outcome.status) {
    case MDDropboxFiles::Outcome::Canceled:
        // A cancel from the file layer always reports that nothing was uploaded.
        return failed(QCoreApplication::translate("MDDropboxApiSync", "Sync cancelled; nothing was uploaded."), MDSyncOutcome::Canceled);
    case MDDropboxFiles::Outcome::NotLinked:
        return failed(outcome.message, MDSyncOutcome::NotLinked);
    case MDDropboxFiles::Outcome::NotConfigured:
        return failed(outcome.message, MDSyncOutcome::NotConfigured);
    // Every other status becomes a plain failure with the caller's tail added.
    default:
        break;
    }
    return failed(outcome.message + tail);
}

MDSyncOutcome MDDropboxApiSync::sync()
{
    MDSyncOutcome outcome;
    if (!m_local)
        return failed(QCoreApplication::translate("MDDropboxApiSync", "The local database is not open."));
    for (int round = 0; round < maxRounds; ++round) {
        if (m_worker.isCanceled())
            return failed(QCoreApplication::translate("MDDropboxApiSync", "Sync cancelled; nothing was uploaded."), MDSyncOutcome::Canceled);

        // 1. The shared copy, if there is one, checked and merged.
        m_worker.setPhase(QCoreApplication::translate("MDDropboxApiSync", "Downloading data..."));
        // Opening and then closing the file only reserves a private name for the download to write
        // into; the file is removed when the object goes out of scope.
        QTemporaryFile copy(MDSyncCopy::privateTemplate());
        if (!copy.open())
            return failed(QCoreApplication::translate("MDDropboxApiSync", "No private temporary file could be made."));
        copy.close();
        // On NotFound, rev stays empty and the merge is skipped, so the upload below adds the
        // first copy.
        const MDDropboxFiles::Outcome downloaded = m_files.download(remotePath(), copy.fileName());
        QString rev;
        if (downloaded.status == MDDropboxFiles::Outcome::Done) {
            rev = downloaded.metadata.rev;
            if (m_worker.isCanceled())
                return failed(QCoreApplication::translate("MDDropboxApiSync", "Sync cancelled; nothing was merged or uploaded."), MDSyncOutcome::Canceled);
            m_worker.setPhase(QCoreApplication::translate("MDDropboxApiSync", "Sync data..."));
            const MDSyncCopy::Result merged = MDSyncCopy::merge(m_local, copy.fileName(), m_worker.cancelFlag(), &outcome.counts);
            // Checked before the merge's status, so a merge stopped by the flag is reported as
            // cancelled.
            if (m_worker.isCanceled())
                return failed(QCoreApplication::translate("MDDropboxApiSync", "Sync cancelled; nothing was uploaded."), MDSyncOutcome::Canceled);
            // Any merge result other than Ready stops the run before a snapshot, so a copy that
            // could not be read or checked is never overwritten.
            if (merged.status != MDSyncCopy::Ready)
                return failed(merged.message + QStringLiteral(" Nothing was uploaded."));
        } else if (downloaded.status != MDDropboxFiles::Outcome::NotFound) {
            return fromFiles(downloaded, QStringLiteral(" Nothing was uploaded."));
        }
        // The downloaded copy is no longer needed once it has been merged.
        copy.remove();

        // 2. The merged database, over the revision merged (or as the first copy).
        if (m_worker.isCanceled())
            return failed(QCoreApplication::translate("MDDropboxApiSync", "Sync cancelled; nothing was uploaded."), MDSyncOutcome::Canceled);
        m_worker.setPhase(QCoreApplication::translate("MDDropboxApiSync", "Uploading data..."));
        QTemporaryFile snapshot(MDSyncCopy::privateTemplate());
        if (!snapshot.open())
            return failed(QCoreApplication::translate("MDDropboxApiSync", "No private temporary file could be made."));
        snapshot.close();
        QString error;
        // The snapshot is taken after the merge, so the upload carries the merged data.
        if (!MDSyncCopy::snapshot(m_local, snapshot.fileName(), &error))
            return failed(error);
        const MDDropboxFiles::Outcome uploaded = m_files.upload(snapshot.fileName(), remotePath(), rev);
        if (uploaded.status == MDDropboxFiles::Outcome::Done) {
            outcome.status = MDSyncOutcome::Completed;
            outcome.message = QCoreApplication::translate("MDDropboxApiSync", "Dropbox sync completed");
            return outcome;
        }
        // Only a Conflict goes round again; every other refusal ends the run as a failure.
        if (uploaded.status != MDDropboxFiles::Outcome::Conflict)
            return fromFiles(uploaded, QString());
        // Another machine uploaded after this one downloaded: merge its copy too.
        m_worker.setPhase(QCoreApplication::translate("MDDropboxApiSync", "Another machine synced meanwhile; merging its copy..."));
    }
    // Reached only after maxRounds uploads in a row were refused as conflicts.
    return failed(QCoreApplication::translate("MDDropboxApiSync", "The shared copy kept changing while it was merged (%1 rounds); nothing was overwritten. Sync again later.")
                      .arg(maxRounds));
}
