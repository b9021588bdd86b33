#pragma once

#include "mdsyncdata.h"

#include <QDateTime>
#include <QString>

#include <atomic>

#include <sqlite3.h>

// Another machine's copy of the database, in a private temporary file of this run. Nothing in
// it is trusted: it is opened with the schema's own functions and views distrusted, checked as
// a database, brought to this release's layout and only then merged.
class MDSyncCopy
{
public:
    enum Status {
        Ready,        // a readable database of this release's layout, ready to merge
        NotDatabase,  // not an SQLite database, or damaged
        NoSales,      // a database, but not one of Mardel (no `sales` table)
        TooNew,       // written by a newer release
        TooOld,       // older than the first layout that can be brought up to date here
        Failed,       // the private file could not be changed
        Incomplete,   // merged, but some rows could not be looked up or written
    };

    struct Result
    {
        Status status = Failed;
        QString message; // for the user; empty when Ready
        QString version; // the copy's layout version before it was brought up to date
    };

    // Checks the file (quick_check, the tables merged are tables, `sales` exists) and brings an
    // older layout up to date with the updater's database steps (settings are left alone), then
    // adds the index the merge reads by. The file must be this run's own copy: it is changed.
    static Result prepare(const QString &path);

    // prepare(), then merges the copy into the local database. Ready when every row was
    // merged; the counts of what was merged go to counts when given.
    static Result merge(sqlite3 *local, const QString &path, const std::atomic<bool> *cancelFlag,
                        MDSyncData::Counts *counts);

    // Opens the prepared copy read-only for the merge, with the schema distrusted; null on failure.
    static sqlite3 *openReadOnly(const QString &path);

    // Writes a consistent snapshot of the local database into target (an empty or absent file) (SQLite's online backup
    // from a connection of its own, so it holds committed data only). False with a reason.
    static bool snapshot(sqlite3 *local, const QString &target, QString *error);

    // Where this run's private files go: a QTemporaryFile template in the temporary folder.
    static QString privateTemplate();

    // Removes the private files a killed sync left behind (a SIGKILL leaves no chance to clean
    // up, and each is a whole copy of a database): this user's files of that name in the
    // temporary folder that have not changed for olderThanSeconds. A running sync's own files
    // are younger than that. Returns how many were removed.
    static int removeStalePrivateFiles(const QDateTime &now = QDateTime::currentDateTimeUtc(),
                                       qint64 olderThanSeconds = 24 * 3600);

    // The tables the merge reads.
    static const char *const mergedTables[5];
};
