#pragma once

#include "mddropboxfiles.h"
#include "mdsyncoutcome.h"

#include "platform/mdworker.h"

#include <QString>

#include <sqlite3.h>

// Sync through Dropbox's HTTP API: "/Database.mardel" in the app's folder is downloaded into a
// private temporary file, checked (content hash, then as a Mardel database) and merged into the
// local database; then a snapshot of the local database is uploaded over exactly the revision
// that was merged, or added when there was none. When another machine uploaded meanwhile,
// Dropbox refuses the upload as a conflict: the new copy is downloaded and merged too and the
// upload tried again, a few rounds at most. Nothing is uploaded over a copy that could not be
// read or checked, and a refused upload is never reported as a completed sync.
class MDDropboxApiSync
{
public:
    // The worker gives progress and the cancel flag; the local connection stays the caller's.
    MDDropboxApiSync(MDWorker &worker, sqlite3 *local, MDDropboxFiles &files);

    MDSyncOutcome sync();

    static QString remotePath() { return QStringLiteral("/Database.mardel"); }
    // Download, merge and upload rounds before the run gives up on a copy that keeps changing.
    static constexpr int maxRounds = 5;

private:
    MDSyncOutcome failed(const QString &message, MDSyncOutcome::Status status = MDSyncOutcome::Failed) const;
    MDSyncOutcome fromFiles(const MDDropboxFiles::Outcome &outcome, const QString &tail) const;

    MDWorker &m_worker;
    sqlite3 *m_local;
    MDDropboxFiles &m_files;
};
