#include "mdsynccopy.h"

#include "platform/config.h"
#include "storage/mdrowrepair.h"
#include "storage/mdsummarytables.h"
#include "storage/database.h"
#include "storage/mdupdater.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

#include <unistd.h>

namespace {

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// What every connection to a foreign file gets: no function or virtual table the schema names
// may run with side effects, and no way to corrupt the file through the schema itself.
void distrust(sqlite3 *db)
{
    sqlExec(db, "PRAGMA trusted_schema = OFF");
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

DbHandle open(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    DbHandle handle(db);
    if (rc != SQLITE_OK)
        return DbHandle();
    sqlite3_extended_result_codes(db, 1);
    // A copy is as large as the database: the same memory bounds.
    Database::boundMemory(db);
    return handle;
}

MDSyncCopy::Result fail(MDSyncCopy::Status status, const QString &message)
{
    MDSyncCopy::Result result;
    result.status = status;
    result.message = message;
    return result;
}

// The 1.4.1 step without its settings clean-up.
void stepTo141(sqlite3 *db)
{
    SqlStatement insert(db, "INSERT INTO currencies (currency_code, tier_currency_code, version) VALUES (?, ?, ?)");
    insert.bind(1, "MXN");
    insert.bind(2, "MXP");
    insert.bind(3, 2);
    insert.exec();
    sqlExec(db, "UPDATE tiers SET to_date = '2011-07-20' WHERE to_date = '14-07-2011'");
}

// Runs the database part of the updater's step for the version; false when there is none.
bool runStep(MDUpdater &updater, int version)
{
    switch (version) {
    case 141:
        stepTo141(updater.db());
        updater.addSchema(2, QStringLiteral("1.4.0"));
        updater.addSchema(3, QStringLiteral("1.4.1"));
        return true;
    case 143: updater.updateTo143(); return true;
    case 146: updater.updateTo146(); return true;
    case 150: updater.updateTo150(); return true;
    case 151: updater.addSchema(9, QStringLiteral("1.5.1")); return true; // only a setting besides
    case 152: updater.updateTo152(); return true;
    case 153: updater.updateTo153(); return true;
    case 159: updater.updateTo159(); return true;
    // The layout only: the merge itself leaves out, and counts, the rows it does not take.
    case 161:
        MDRowRepair::createTables(updater.db());
        updater.addSchema(14, QStringLiteral("1.6.1"));
        return true;
    case 162: updater.updateTo162(); return true;
    case 163: updater.updateTo163(); return true;
    case 164: updater.updateTo164(); return true; // a private copy is never converted, only merged
    // The merge reads the copy's rows, never its summaries: they are made, and left Stale.
    case 165:
        MDSummaryTables::create(updater.db());
        updater.addSchema(18, QStringLiteral("1.6.5"));
        return true;
    case 166:
        MDSummaryTables::rekeyDayProductTable(updater.db());
        updater.addSchema(19, QStringLiteral("1.6.6"));
        return true;
    case 167: updater.updateTo167(); return true;
    default: return false;
    }
}

} // namespace

const char *const MDSyncCopy::mergedTables[5] = {"sales", "reviews", "ratings", "ranks", "applications"};

MDSyncCopy::Result MDSyncCopy::prepare(const QString &path)
{
    const QString notDatabase = QCoreApplication::translate("MDSyncCopy", "The shared copy is not a readable Mardel database.");
    DbHandle db = open(path, SQLITE_OPEN_READWRITE);
    if (!db)
        return fail(NotDatabase, notDatabase);
    distrust(db.get());

    {
        SqlStatement check(db.get(), "PRAGMA quick_check");
        if (!check.next() || check.columnText(0) != QLatin1String("ok"))
            return fail(NotDatabase, notDatabase);
    }

    // A view or virtual table under a merged table's name would run the copy's own SQL.
    bool hasSales = false;
    {
        SqlStatement kinds(db.get(), "SELECT name, type FROM sqlite_master WHERE lower(name) IN ('sales', 'reviews', 'ratings', 'ranks', 'applications', 'schema')");
        if (!kinds.isValid())
            return fail(NotDatabase, notDatabase);
        while (kinds.next()) {
            if (kinds.columnText(1) != QLatin1String("table"))
                return fail(NoSales, QCoreApplication::translate("MDSyncCopy", "The shared copy is not a Mardel database (\"%1\" is not a table).").arg(kinds.columnText(0)));
            if (kinds.columnText(0).compare(QLatin1String("sales"), Qt::CaseInsensitive) == 0)
                hasSales = true;
        }
        // Virtual tables are tables in sqlite_master; refuse them by their SQL.
        SqlStatement virtuals(db.get(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL%'");
        if (virtuals.next() && virtuals.columnInt(0) > 0)
            return fail(NoSales, QCoreApplication::translate("MDSyncCopy", "The shared copy is not a Mardel database."));
    }
    if (!hasSales)
        return fail(NoSales, QCoreApplication::translate("MDSyncCopy", "The shared copy is not a Mardel database (it has no sales)."));

    Result result;
    {
        SqlStatement hasSchema(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema'");
        if (!hasSchema.next())
            return fail(TooOld, QCoreApplication::translate("MDSyncCopy", "The shared copy was written by a Mardel older than 1.3.9 and cannot be merged. Open it with this release once to convert it."));
        SqlStatement version(db.get(), "SELECT version FROM schema ORDER BY id DESC LIMIT 1");
        if (version.next())
            result.version = version.columnText(0);
    }

    const QString appVersion = Config::applicationVersion();
    const int ours = MDUpdater::intFromVersion(appVersion);
    // A `schema` table without rows belongs to the current layout.
    const int theirs = result.version.isEmpty() ? ours : MDUpdater::intFromVersion(result.version);
    if (theirs > ours)
        return fail(TooNew, QCoreApplication::translate("MDSyncCopy", "The shared copy was written by Mardel %1, newer than this Mardel %2. Update Mardel on this machine, then sync again.")
                                .arg(result.version, appVersion));

    if (theirs < ours) {
        MDUpdater updater(db.get());
        for (int v = theirs + 1; v <= ours; ++v) {
            if (updater.isVersionExists(MDUpdater::versionFromInt(v)))
                continue;
            if (!sqlExec(db.get(), "BEGIN IMMEDIATE"))
                return fail(Failed, QCoreApplication::translate("MDSyncCopy", "The shared copy could not be brought up to date."));
            if (!runStep(updater, v)) {
                sqlExec(db.get(), "ROLLBACK");
                continue;
            }
            if (!sqlExec(db.get(), "COMMIT")) {
                sqlExec(db.get(), "ROLLBACK");
                return fail(Failed, QCoreApplication::translate("MDSyncCopy", "The shared copy could not be brought up to date."));
            }
        }
    }

    // The merge walks the copy's sales by day and product.
    if (!sqlExec(db.get(), "CREATE INDEX IF NOT EXISTS sales_da_index ON sales (date, apple_id)"))
        return fail(NotDatabase, notDatabase);

    result.status = Ready;
    return result;
}

MDSyncCopy::Result MDSyncCopy::merge(sqlite3 *local, const QString &path,
                                     const std::atomic<bool> *cancelFlag, MDSyncData::Counts *counts)
{
    Result result = prepare(path);
    if (result.status != Ready)
        return result;
    DbHandle copy(openReadOnly(path));
    if (!copy)
        return fail(NotDatabase, QCoreApplication::translate("MDSyncCopy", "The shared copy is not a readable Mardel database."));
    MDSyncData merger(local, copy.get());
    merger.setCancelFlag(cancelFlag);
    const bool complete = merger.startSync();
    if (counts)
        counts->add(merger.counts());
    if (!complete && !(cancelFlag && cancelFlag->load())) {
        result.status = Incomplete;
        // SQLite's own words say what stopped it: a full disk, a busy or read-only database.
        const QString why = merger.error().isEmpty() ? QStringLiteral("the local database may be busy") : merger.error();
        result.message = QCoreApplication::translate("MDSyncCopy", "Part of the shared copy could not be merged (%1); nothing was written back. Sync again.").arg(why);
    }
    return result;
}

sqlite3 *MDSyncCopy::openReadOnly(const QString &path)
{
    DbHandle db = open(path, SQLITE_OPEN_READONLY);
    if (!db)
        return nullptr;
    distrust(db.get());
    sqlExec(db.get(), "PRAGMA query_only = ON");
    return db.release();
}

bool MDSyncCopy::snapshot(sqlite3 *local, const QString &target, QString *error)
{
    const auto setError = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A connection of its own sees committed data only, never another job's open transaction
    // on the shared connection.
    const char *file = sqlite3_db_filename(local, "main");
    DbHandle own;
    sqlite3 *source = local;
    if (file && *file) {
        if (QFileInfo(QFile::decodeName(file)).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
            return setError(QCoreApplication::translate("MDSyncCopy", "The snapshot cannot be written over the database itself."));
        own = open(QFile::decodeName(file), SQLITE_OPEN_READONLY);
        if (!own)
            return setError(QCoreApplication::translate("MDSyncCopy", "The local database could not be read."));
        sqlite3_busy_timeout(own.get(), 10000);
        source = own.get();
    }
    // The target is usually an empty private temporary file: written in place, it keeps its
    // owner-only permissions.
    DbHandle dest = open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!dest)
        return setError(QCoreApplication::translate("MDSyncCopy", "The snapshot file could not be created."));
    sqlite3_backup *backup = sqlite3_backup_init(dest.get(), "main", source, "main");
    if (!backup)
        return setError(QString::fromUtf8(sqlite3_errmsg(dest.get())));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 200; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return setError(QCoreApplication::translate("MDSyncCopy", "The snapshot of the local database failed: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return true;
}

QString MDSyncCopy::privateTemplate()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("mardel-sync-XXXXXX.sqlite"));
}

int MDSyncCopy::removeStalePrivateFiles(const QDateTime &now, qint64 olderThanSeconds)
{
    // The copy itself and the journal SQLite may have kept beside it.
    const QFileInfoList found = QDir(QDir::tempPath())
        .entryInfoList({QStringLiteral("mardel-sync-??????.sqlite"), QStringLiteral("mardel-sync-??????.sqlite-*")},
                       QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    int removed = 0;
    for (const QFileInfo &file : found) {
        if (file.ownerId() != ::getuid())
            continue;
        if (file.lastModified().secsTo(now) < olderThanSeconds)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
