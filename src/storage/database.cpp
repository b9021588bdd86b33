#include "database.h"

#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

const QString kNeedsCompaction = QStringLiteral("Database Needs Compaction");

QMutex s_mutex;
sqlite3 *s_db = nullptr;
quint64 s_openings = 0;
QString s_path;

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
    // The command-line tool and the application may use the file at the same time.
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds());
    // The views group a few million rows at most: keep the sorter's temporary trees in memory
    // instead of temporary files.
    sqlExec(db, "PRAGMA temp_store = MEMORY");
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

void Database::reindex()
{
    sqlite3 *db = sharedDatabase();
    if (!db)
        return;
    // A job still writing finishes its transaction first: rolling it back underneath would
    // leave the rest of its work to autocommit, half a file imported.
    bool compacted = false;
    MDWriteTransaction::whileWritersWait([db, &compacted] {
        // A transaction left open outside the writer lock would make VACUUM fail.
        if (!sqlite3_get_autocommit(db))
            sqlExec(db, "ROLLBACK");
        sqlExec(db, "REINDEX");
        compacted = sqlExec(db, "VACUUM");
    });
    if (compacted && Settings::contains(kNeedsCompaction)) {
        Settings::remove(kNeedsCompaction);
        Settings::sync();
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
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds());
    return db;
}

bool Database::needsCompaction()
{
    if (Settings::boolValue(kNeedsCompaction))
        return true;
    sqlite3 *db = sharedDatabase();
    if (!db)
        return false;
    SqlStatement pages(db, "PRAGMA page_count");
    SqlStatement free(db, "PRAGMA freelist_count");
    if (!pages.next() || !free.next())
        return false;
    return free.columnInt64(0) * 10 > pages.columnInt64(0);
}

void Database::noteBulkChange()
{
    if (Settings::boolValue(kNeedsCompaction))
        return;
    Settings::setValue(kNeedsCompaction, true);
    Settings::sync();
}

bool Database::compactIfNeeded()
{
    if (!needsCompaction())
        return false;
    reindex();
    return true;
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
