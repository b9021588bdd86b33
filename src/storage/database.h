#pragma once

#include <QString>

#include <atomic>
#include <functional>

#include <sqlite3.h>

// The one SQLite connection of the process, opened in serialized mode so that the main thread
// and the job threads may share it. Nothing else ever closes it.
//
// Compaction costs the user nothing: the file is in incremental-vacuum mode, so deleted rows
// leave free pages that freePages() hands back to the file system a slice at a time while the
// application is idle, and quitting never compacts. The long maintenance (compact(), reindex())
// runs as a job or from mardel-cli, reports its progress and can be interrupted at any point.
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
    // Full path of the database file; known after the first sharedDatabase().
    static QString path();

    // The folder and file name the connection uses: "<data folder>/Database.sqlite".
    static QString defaultPath();
    // A connection of its own on another file (or the same one), with the same busy wait and
    // memory bounds as the shared one; the caller closes it with sqlite3_close_v2. Null when the
    // file cannot be opened.
    static sqlite3 *openPrivate(const QString &path, bool readOnly = false);
    // How long a connection waits for another process's lock before a statement gives up.
    static int busyTimeoutMilliseconds() { return 10000; }
    // Bounds the memory a connection may use (page cache, sorts, memory-mapped pages) whatever
    // the size of the file: see database.cpp. Applied to every connection Database opens.
    static void boundMemory(sqlite3 *db);

    // Creates the (apple_id, date) index of the sales table when it is missing.
    static void ensureIndexes(sqlite3 *db);
    // Creates the look-up indexes of the store data (a review by store, product, title and name;
    // a rank record by chart, product and day) that are missing. Each writes nothing when its
    // indexes are there.
    static void ensureStoreIndexes(sqlite3 *db);

    // --- Compaction and maintenance ---

    // What compact() or reindex() came to.
    struct MaintenanceResult
    {
        enum class Status { Done, Interrupted, Failed };
        Status status = Status::Done;
        QString error; // SQLite's words when it failed
        qint64 bytesBefore = 0;
        qint64 bytesAfter = 0;
        bool ok() const { return status == Status::Done; }
    };
    // How far a maintenance run is, from 0 to 1. Called on the running thread while SQLite
    // holds the connection: it must not wait for another thread (which may be waiting for the
    // connection in turn).
    using Progress = std::function<void(double fraction)>;

    // Whether the file frees its pages incrementally (auto_vacuum = INCREMENTAL). Files of
    // releases before 1.6.4 do not until compact() has converted them.
    static bool isIncremental(sqlite3 *db);
    // The file still has to be converted to incremental vacuum (by compact()).
    static bool isConversionDue(sqlite3 *db);
    // Notes, durably (the setting "Database Needs Compaction", written to disk at once, so a
    // crash does not lose it), that an import or merge changed indexed rows: reindex() is due.
    static void noteBulkChange();
    static bool isReindexDue();

    // Rewrites the whole file (VACUUM) in incremental-vacuum mode: every free page goes, the
    // indexes are rebuilt and an older file is converted. Clears the mark of noteBulkChange().
    // A kill or an interruption at any moment leaves the file as it was or compacted, never
    // damaged. Both this and reindex() work on a connection of their own while the other
    // writers of the process wait: the shared connection's readers read on until the new file
    // is written back.
    static MaintenanceResult compact(const Progress &progress = {});
    // Rebuilds every index (REINDEX), one index at a time, and clears the mark of
    // noteBulkChange(). Interrupted, the indexes rebuilt so far stay rebuilt.
    static MaintenanceResult reindex(const Progress &progress = {});

    // Pages of the file that hold nothing.
    static qint64 freePageCount(sqlite3 *db);
    // Gives up to maxPages free pages back to the file system, for at most about budgetMs, in a
    // write transaction of its own. Never waits: not for another writer of this process, nor
    // for another process's lock. Answers the pages freed, or -1 when the file was busy or the
    // write failed (nothing changed then).
    static int freePages(sqlite3 *db, int maxPages, int budgetMs);

    // The process is quitting: every statement on any connection Database opened, of any
    // thread, stops with SQLITE_INTERRUPT from now on, so that a long query (the window's
    // figures after another program's commit) does not hold the quit. Async-signal-safe.
    static void interruptAllForQuit();

    // While one lives, the statements of the calling thread on any connection Database opened
    // stop with SQLITE_INTERRUPT as soon as the flag is set; others' statements go on. Progress
    // is called every few thousand steps of a statement.
    class InterruptScope
    {
    public:
        explicit InterruptScope(const std::atomic<bool> *flag, std::function<void()> progress = {});
        ~InterruptScope();
        InterruptScope(const InterruptScope &) = delete;
        InterruptScope &operator=(const InterruptScope &) = delete;

    private:
        const std::atomic<bool> *m_previousFlag;
        std::function<void()> *m_previousProgress;
        std::function<void()> m_progress;
    };

    // While one lives, statements of the calling thread give up at once where another
    // connection holds a lock, instead of waiting up to busyTimeoutMilliseconds().
    class NoBusyWait
    {
    public:
        NoBusyWait();
        ~NoBusyWait();
        NoBusyWait(const NoBusyWait &) = delete;
        NoBusyWait &operator=(const NoBusyWait &) = delete;

    private:
        bool m_previous;
    };

private:
    Database() = delete;
};
