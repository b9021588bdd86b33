#include "database.h"

#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>
#include <iterator>

namespace {

const QString kNeedsCompaction = QStringLiteral("Database Needs Compaction");

QMutex s_mutex;
sqlite3 *s_db = nullptr;
quint64 s_openings = 0;
QString s_path;

// What InterruptScope and NoBusyWait set for the statements of their thread.
thread_local const std::atomic<bool> *t_interrupt = nullptr;
thread_local std::function<void()> *t_progress = nullptr;
thread_local bool t_noBusyWait = false;

// Steps of a statement between two calls of the progress handler: often enough to stop within
// a millisecond or so, rarely enough to cost nothing.
constexpr int kProgressSteps = 4000;

// Set once the process is told to quit: from then on every statement stops at once.
std::atomic<bool> s_quitting{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

int progressHandler(void *)
{
    if (t_progress)
        (*t_progress)();
    if (s_quitting.load(std::memory_order_relaxed))
        return 1;
    return t_interrupt && t_interrupt->load() ? 1 : 0;
}

// SQLite's own busy wait (the same steps as sqlite3_busy_timeout), unless the thread asked not
// to wait.
int busyHandler(void *, int count)
{
    if (t_noBusyWait)
        return 0;
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int steps = int(std::size(delays));
    int delay = delays[steps - 1];
    int prior = totals[steps - 1] + delay * (count - (steps - 1));
    if (count < steps) {
        delay = delays[count];
        prior = totals[count];
    }
    if (prior + delay > Database::busyTimeoutMilliseconds()) {
        delay = Database::busyTimeoutMilliseconds() - prior;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

// What every connection Database opens shares: the busy wait, the interruption of one thread's
// statements, and the memory bounds.
void configure(sqlite3 *db)
{
    sqlite3_busy_handler(db, busyHandler, nullptr);
    sqlite3_progress_handler(db, kProgressSteps, progressHandler, nullptr);
    Database::boundMemory(db);
}

qint64 pragmaValue(sqlite3 *db, const char *sql)
{
    SqlStatement statement(db, sql);
    return statement.next() ? statement.columnInt64(0) : -1;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// An empty file where the database belongs holds no data (SQLite itself discards a log found
// beside one): SQLite creates such a file when a first start finds no template, and a sync
// client or a full disk can leave one. Taken for an old database it would make every start
// fail; it is replaced by the template like a missing file.
bool holdsNothing(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() == 0;
}

} // namespace

QString Database::defaultPath()
{
    return QDir(Paths::dataFolder()).filePath(QStringLiteral("Database.sqlite"));
}

sqlite3 *Database::sharedDatabase()
{
    QMutexLocker lock(&s_mutex);
    if (s_db)
        return s_db;

    const QString folder = Paths::dataFolder();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);

    s_path = defaultPath();
    const bool missing = !QFileInfo::exists(s_path);
    if (missing || holdsNothing(s_path)) {
        const QString templatePath = Paths::resource(QStringLiteral("Database.sqlite"));
        // Copy beside the target and rename, so that an interrupted first start never leaves a
        // half-copied database that later starts would take for a real one.
        const QString partial = s_path + QStringLiteral(".partial");
        QFile::remove(partial);
        if (!templatePath.isEmpty() && QFile::copy(templatePath, partial)) {
            QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // A file that appeared meanwhile (another process's first start) is never replaced;
            // an empty one is, in one step with rename(2), if it is still empty.
            const bool placed = missing ? QFile::rename(partial, s_path)
                                        : holdsNothing(s_path)
                                              && ::rename(QFile::encodeName(partial).constData(),
                                                          QFile::encodeName(s_path).constData()) == 0;
            if (!placed)
                QFile::remove(partial);
        }
    }

    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(s_path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    ++s_openings;
    // The command-line tool and the application may use the file at the same time: a
    // statement waits for the other's lock.
    configure(db);
    ensureIndexes(db);
    s_db = db;
    return s_db;
}

quint64 Database::openingCount()
{
    QMutexLocker lock(&s_mutex);
    return s_openings;
}

void Database::close()
{
    QMutexLocker lock(&s_mutex);
    if (s_db) {
        sqlite3_close_v2(s_db);
        s_db = nullptr;
    }
}

sqlite3 *Database::openPrivate(const QString &path, bool readOnly)
{
    sqlite3 *db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    configure(db);
    return db;
}

QString Database::path()
{
    QMutexLocker lock(&s_mutex);
    return s_path;
}

namespace {

// The look-ups that must not scan a table: the days of a product (import, sync, views) on every
// opened database; one review by store, product, title and name (reviews download, sync) and
// one rank record (sync) where the store data is written.
struct LookUpIndex
{
    const char *table;
    const char *name;
    const char *create;
};
constexpr LookUpIndex kSalesIndexes[] = {
    {"sales", "sales_ad_index", "CREATE INDEX IF NOT EXISTS sales_ad_index ON sales (apple_id, date)"},
};
constexpr LookUpIndex kStoreIndexes[] = {
    {"reviews", "reviews_asnt_index",
     "CREATE INDEX IF NOT EXISTS reviews_asnt_index ON reviews (application_id, store_id, name, title)"},
    {"ranks", "ranks_scapd_index",
     "CREATE INDEX IF NOT EXISTS ranks_scapd_index ON ranks (store_id, category_id, application_id, pop_id, date)"},
};

// Read first: when the indexes are in place nothing is written, and missing ones are created as
// any other write of the process, in a write transaction of their own.
template<size_t N>
void createMissing(sqlite3 *db, const LookUpIndex (&indexes)[N])
{
    SqlStatement missing(db, "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1) > 0 "
                             "AND (SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?2) = 0");
    QList<const char *> creates;
    for (const LookUpIndex &index : indexes) {
        missing.bind(1, index.table);
        missing.bind(2, index.name);
        if (missing.next() && missing.columnInt(0) != 0)
            creates << index.create;
        missing.reset();
    }
    if (creates.isEmpty())
        return;
    MDWriteTransaction transaction(db);
    if (!transaction.isActive())
        return;
    for (const char *create : std::as_const(creates)) {
        if (!sqlExec(db, create))
            return;
    }
    transaction.commit();
}

} // namespace

void Database::ensureIndexes(sqlite3 *db)
{
    createMissing(db, kSalesIndexes);
}

void Database::ensureStoreIndexes(sqlite3 *db)
{
    createMissing(db, kStoreIndexes);
}

// --- Memory bounds ---

// Memory that does not grow with the history (ten million sales rows make a 2 GB file):
// - cache_size: 16 MiB of pages per connection, where SQLite's default is 2 MB. The queries
//   read through indexes or scan the sales rows once; beyond the indexes' upper levels, the
//   operating system's file cache serves repeated reads, and that memory is not Mardel's.
// - temp_store = FILE: a sort (GROUP BY, ORDER BY) or a temporary B-tree keeps about the cache
//   size in memory and spills the rest to a temporary file. With temporary storage in memory
//   SQLite keeps a sort whole: a grouped statement over ten million rows held hundreds of
//   megabytes, and a VACUUM a second copy of the database.
// - mmap_size = 0: pages read through a memory map count as the process's resident memory,
//   and a scan would map the whole file; read into the page cache they stay within its bound.
void Database::boundMemory(sqlite3 *db)
{
    sqlExec(db, "PRAGMA cache_size = -16384; PRAGMA temp_store = FILE; PRAGMA mmap_size = 0");
}

// --- Compaction and maintenance ---

namespace {

// 0 none, 1 full, 2 incremental; -1 when the file cannot be read.
qint64 vacuumMode(sqlite3 *db)
{
    // The mode a connection reports is what it read from the file's header at its last read
    // transaction: one more brings it up to date after another connection's VACUUM.
    if (pragmaValue(db, "PRAGMA schema_version") < 0)
        return -1;
    return pragmaValue(db, "PRAGMA auto_vacuum");
}

} // namespace

bool Database::isIncremental(sqlite3 *db)
{
    return vacuumMode(db) == 2;
}

bool Database::isConversionDue(sqlite3 *db)
{
    // No vacuum mode, as every file before 1.6.4 was made.
    return vacuumMode(db) == 0;
}

void Database::noteBulkChange()
{
    if (Settings::boolValue(kNeedsCompaction))
        return;
    Settings::setValue(kNeedsCompaction, true);
    Settings::sync();
}

bool Database::isReindexDue()
{
    return Settings::boolValue(kNeedsCompaction);
}

namespace {

void clearReindexMark()
{
    if (Settings::contains(kNeedsCompaction)) {
        Settings::remove(kNeedsCompaction);
        Settings::sync();
    }
}

void noteOutcome(Database::MaintenanceResult &result, const SqlStatement &statement)
{
    if ((statement.resultCode() & 0xff) == SQLITE_INTERRUPT) {
        result.status = Database::MaintenanceResult::Status::Interrupted;
    } else if (statement.hasFailed() || !statement.isValid()) {
        result.status = Database::MaintenanceResult::Status::Failed;
        result.error = statement.errorMessage();
    }
}

// Runs work on a connection of its own to the database file, with every other writer of the
// process waiting. The shared connection stays free for the window's queries: while VACUUM
// builds its copy, or REINDEX has not yet written over what they read, SQLite's locks let them
// read on. Done, it clears the mark of noteBulkChange() and reports the whole way gone.
Database::MaintenanceResult runMaintenance(const Database::Progress &progress,
                                           const std::function<void(sqlite3 *, Database::MaintenanceResult &)> &work)
{
    Database::MaintenanceResult result;
    result.bytesBefore = fileSize(Database::defaultPath());
    sqlite3 *shared = Database::sharedDatabase();
    if (!shared) {
        result.status = Database::MaintenanceResult::Status::Failed;
        result.error = QStringLiteral("The database is not open.");
        return result;
    }
    const bool ran = MDWriteTransaction::whileWritersWait([shared, &result, &work] {
        // A transaction left open on the shared connection outside the writer lock would keep
        // the maintenance from ever writing.
        if (!sqlite3_get_autocommit(shared))
            sqlExec(shared, "ROLLBACK");
        sqlite3 *own = Database::openPrivate(Database::path());
        if (!own) {
            result.status = Database::MaintenanceResult::Status::Failed;
            result.error = QStringLiteral("The database cannot be opened.");
            return;
        }
        work(own, result);
        sqlite3_close_v2(own);
    });
    if (!ran) {
        result.status = Database::MaintenanceResult::Status::Failed;
        result.error = QStringLiteral("A write transaction is open on this thread.");
    }
    result.bytesAfter = fileSize(Database::defaultPath());
    if (result.ok()) {
        clearReindexMark();
        if (progress)
            progress(1.0);
    }
    return result;
}

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

Database::MaintenanceResult Database::compact(const Progress &progress)
{
    // VACUUM rebuilds the indexes as well.
    return runMaintenance(progress, [&](sqlite3 *db, MaintenanceResult &result) {
        // VACUUM first builds the new file as a temporary database, then copies it back over
        // the file in one transaction: the temporary file's size against the pages in use tells
        // how far it is, and the copy back is the last tenth.
        const qint64 used = (pragmaValue(db, "PRAGMA page_count") - pragmaValue(db, "PRAGMA freelist_count"))
                            * pragmaValue(db, "PRAGMA page_size");
        QElapsedTimer clock;
        clock.start();
        qint64 reportedAt = -1;
        std::function<void()> sample = [&] {
            if (!progress || used <= 0 || (reportedAt >= 0 && clock.elapsed() - reportedAt < 100))
                return;
            reportedAt = clock.elapsed();
            sqlite3_file *temporary = nullptr;
            sqlite3_int64 written = 0;
            if (sqlite3_file_control(db, "vacuum_db", SQLITE_FCNTL_FILE_POINTER, &temporary) == SQLITE_OK
                && temporary && temporary->pMethods)
                temporary->pMethods->xFileSize(temporary, &written);
            progress(qMin(0.9, 0.9 * double(written) / double(used)));
        };
        // The caller's interruption still holds; the sampling is added to it.
        InterruptScope sampling(t_interrupt, sample);
        // Takes effect with the VACUUM that follows: the rewritten file frees pages incrementally.
        sqlExec(db, "PRAGMA auto_vacuum = INCREMENTAL");
        SqlStatement vacuum(db, "VACUUM");
        vacuum.exec();
        noteOutcome(result, vacuum);
    });
}

Database::MaintenanceResult Database::reindex(const Progress &progress)
{
    return runMaintenance(progress, [&](sqlite3 *db, MaintenanceResult &result) {
        QStringList indexes;
        {
            SqlStatement names(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
            while (names.next())
                indexes << names.columnText(0);
            noteOutcome(result, names);
        }
        // One index at a time, each in a transaction of its own: an interruption keeps what was
        // rebuilt, and the progress moves with every index.
        for (qsizetype i = 0; i < indexes.size() && result.ok(); ++i) {
            if (progress)
                progress(double(i) / double(indexes.size()));
            SqlStatement rebuild(db, QStringLiteral("REINDEX %1").arg(quotedIdentifier(indexes.at(i))));
            rebuild.exec();
            noteOutcome(result, rebuild);
        }
    });
}

qint64 Database::freePageCount(sqlite3 *db)
{
    return pragmaValue(db, "PRAGMA freelist_count");
}

int Database::freePages(sqlite3 *db, int maxPages, int budgetMs)
{
    if (!db || maxPages <= 0)
        return 0;
    // Idle work gives way to everyone: a wait here would hold the shared connection, and with
    // it the window's queries.
    NoBusyWait noWait;
    if (MDWriteTransaction::isHeldByCurrentThread())
        return -1;
    const qint64 free = freePageCount(db);
    if (free <= 0)
        return free < 0 ? -1 : 0;
    if (!isIncremental(db))
        return 0;
    MDWriteTransaction transaction(db, MDWriteTransaction::Wait::No);
    if (!transaction.isActive())
        return -1;
    // One row per page moved and freed; stopped early, the pages freed so far stay freed.
    SqlStatement vacuum(db, QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(maxPages));
    QElapsedTimer clock;
    clock.start();
    int freed = 0;
    while (vacuum.next()) {
        ++freed;
        if (clock.elapsed() >= budgetMs)
            break;
    }
    if (vacuum.hasFailed())
        return -1;
    // A statement still stepping would keep COMMIT from ending the transaction.
    vacuum = SqlStatement();
    return transaction.commit() ? freed : -1;
}

void Database::interruptAllForQuit()
{
    s_quitting.store(true, std::memory_order_relaxed);
}

Database::InterruptScope::InterruptScope(const std::atomic<bool> *flag, std::function<void()> progress)
    : m_previousFlag(t_interrupt)
    , m_previousProgress(t_progress)
    , m_progress(std::move(progress))
{
    t_interrupt = flag;
    t_progress = m_progress ? &m_progress : nullptr;
}

Database::InterruptScope::~InterruptScope()
{
    t_interrupt = m_previousFlag;
    t_progress = m_previousProgress;
}

Database::NoBusyWait::NoBusyWait()
    : m_previous(t_noBusyWait)
{
    t_noBusyWait = true;
}

Database::NoBusyWait::~NoBusyWait()
{
    t_noBusyWait = m_previous;
}
