#pragma once

#include <QString>

#include <sqlite3.h>

// The one SQLite connection of the process, opened in serialized mode so that the main thread
// and the job threads may share it. Nothing else ever closes it.
class Database
{
public:
    // Opens the connection on the first call (creating the data folder and copying the template
    // when no database file exists yet); later calls return the same connection. Null when the
    // file cannot be opened.
    static sqlite3 *sharedDatabase();
    static void close();
    // Counts the openings of the shared connection: a cache of what the file held is keyed on
    // it, as a new connection may have the old one's address and be on another file.
    static quint64 openingCount();
    // Rebuilds every index, then compacts the file (outside any transaction), and clears the
    // mark of noteBulkChange().
    static void reindex();
    // Whether re-indexing and compacting is worth it: when free pages are more than a tenth of
    // the file, or when imports, merges or deletions were noted since the last compaction.
    static bool needsCompaction();
    // Notes, durably (the setting "Database Needs Compaction", written to disk at once, so a
    // crash does not lose it), that imports, merges or deletions happened.
    static void noteBulkChange();
    // reindex() when needsCompaction(); answers whether it ran.
    static bool compactIfNeeded();
    // Full path of the database file; known after the first sharedDatabase().
    static QString path();

    // The folder and file name the connection uses: "<data folder>/Database.sqlite".
    static QString defaultPath();
    // A connection of its own on another file (or the same one), with the same busy wait as the
    // shared one; the caller closes it with sqlite3_close_v2. Null when the file cannot be opened.
    static sqlite3 *openPrivate(const QString &path, bool readOnly = false);
    // How long a connection waits for another process's lock before a statement gives up.
    static int busyTimeoutMilliseconds() { return 10000; }

    // Creates the (apple_id, date) index of the sales table when it is missing.
    static void ensureIndexes(sqlite3 *db);
    // Creates the look-up indexes of the store data (a review by store, product, title and name;
    // a rank record by chart, product and day) that are missing. Each writes nothing when its
    // indexes are there.
    static void ensureStoreIndexes(sqlite3 *db);

private:
    Database() = delete;
};
