/*
 * Sets up the four scenarios that the kill driver runs against mardel-cli. Each one prepares a
 * home with a starting state and names the command to run, and some also change how figures are
 * read and how a killed run's leftovers are judged. The update, merge and compact scenarios build
 * their starting databases in the first prepare call and save them next to the home as pristine
 * files. Later calls only copy those files in, so every run starts from the same bytes. The
 * overridden checks first call the base check, then add their own tests of the backup, the shared
 * sync copy or the row digest.
 */
#include "killscenarios.h"

#include "olddatabase.h"

#include "storage/sqlstatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

// Runs the sample data tool and waits up to two minutes for it. A timeout, a crash or a nonzero
// exit becomes an error text that carries the tool's standard error; success gives an empty
// string.
QString writeSampleReports(const QString &sampledata, const QString &folder, int days, quint32 seed)
{
    QProcess process;
    process.start(sampledata, {QStringLiteral("--days"), QString::number(days), QStringLiteral("--out"), folder,
                               QStringLiteral("--end"), QStringLiteral("2012-06-30"), QStringLiteral("--seed"), QString::number(seed)});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("mardel-sampledata failed: %1").arg(QString::fromUtf8(process.readAllStandardError()));
    return {};
}

// Reads the folder once, here, taking the S_D_*.txt files sorted by name, so that every run gets
// the same argument list in the same order.
ImportKillScenario::ImportKillScenario(const QString &reportFolder)
{
    const QDir folder(reportFolder);
    for (const QString &name : folder.entryList({QStringLiteral("S_D_*.txt")}, QDir::Files, QDir::Name))
        m_files << folder.filePath(name);
}

// Nothing is written, because the import starts from an empty home. The only failure is a folder
// without matching reports.
QString ImportKillScenario::prepare(const QString &)
{
    return m_files.isEmpty() ? QStringLiteral("no report files") : QString();
}

QStringList ImportKillScenario::arguments(const QString &) const
{
    return QStringList{QStringLiteral("import")} + m_files;
}

UpdateKillScenario::UpdateKillScenario(int days, int salesPerDay)
    : m_days(days)
    , m_salesPerDay(salesPerDay)
{
}

// The first call writes the old-layout file by hand and saves it as the pristine copy. Every later
// call only copies that copy in.
QString UpdateKillScenario::prepare(const QString &home)
{
    const QString folder = home + QStringLiteral("/data/Mardel");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Database.sqlite");
    // QFile::copy does not overwrite, so this path fails when the home already holds a database.
    if (!m_pristine.isEmpty() && QFileInfo::exists(m_pristine))
        return QFile::copy(m_pristine, target) ? QString() : QStringLiteral("cannot copy the old file");

    sqlite3 *old = nullptr;
    // A failed open can still hand back a connection, so it is closed before returning.
    if (sqlite3_open(QFile::encodeName(target).constData(), &old) != SQLITE_OK) {
        sqlite3_close(old);
        return QStringLiteral("cannot create the old file");
    }
    // The trailing BEGIN leaves a transaction open. All sales and ranks below go into that one
    // transaction, which is committed after the loop.
    bool ok = sqlExec(old,
        "CREATE TABLE sales (developer TEXT, application_name TEXT, application_id TEXT, apple_id TEXT, type_id TEXT, units INTEGER, currency_code TEXT, country_code TEXT, price REAL, royalty REAL, date REAL, royalty_in_usd REAL, royalty_in_eur REAL, royalty_in_gbp REAL, royalty_in_jpy REAL, royalty_in_aud REAL, royalty_in_cad REAL);"
        "CREATE TABLE accounts (application_id INTEGER, apple_id TEXT);"
        "CREATE TABLE ranks (apple_id INTEGER, store_id INTEGER, category_id INTEGER, rank INTEGER, date REAL);"
        "INSERT INTO accounts VALUES (111, 'seller@example.com');"
        "BEGIN");
    const char *countries[] = {"US", "DE", "GB", "JP", "FR", "AU", "CA", "IT"};
    SqlStatement sale(old, "INSERT INTO sales VALUES ('Dev', ?, 'SKU', ?, ?, ?, 'USD', ?, 0.99, 0.7, ?, 0.7, 0.5, 0.4, 60, 0.8, 0.7)");
    SqlStatement rank(old, "INSERT INTO ranks VALUES (?, 143441, 6014, ?, ?)");
    for (int day = 0; ok && day < m_days; ++day) {
        // All of a day's rows share one moment, local noon of that day, stored as seconds since
        // the epoch the way the old layout keeps it.
        const double noon = double(QDateTime(QDate(2010, 1, 1).addDays(day), QTime(12, 0)).toSecsSinceEpoch());
        for (int i = 0; ok && i < m_salesPerDay; ++i) {
            // Seven products, 100 to 106, cycle through the day's sales. type_id is "7" when i is
            // a multiple of 3 and "1" otherwise. Units run from 1 to 17; for example, day 1 and
            // sale 0 give 1 + 31 % 17 = 15.
            const int app = 100 + i % 7;
            sale.reset();
            sale.bind(1, QStringLiteral("App %1").arg(app));
            sale.bind(2, QString::number(app));
            sale.bind(3, i % 3 ? "1" : "7");
            sale.bind(4, 1 + (day * 31 + i) % 17);
            sale.bind(5, countries[i % 8]);
            sale.bind(6, noon);
            // ok carries the first failure out of both loops, and the loop conditions then stop at
            // once.
            ok = sale.exec();
        }
        // One rank row per day, for product 100 + day % 7, at place 1 + day % 200.
        rank.reset();
        rank.bind(1, 100 + day % 7);
        rank.bind(2, 1 + day % 200);
        rank.bind(3, noon);
        ok = ok && rank.exec();
    }
    ok = ok && sqlExec(old, "COMMIT");
    // The statements are finalized at the end of the scope: close_v2 waits for them, where
    // sqlite3_close would refuse and leave the connection open.
    sqlite3_close_v2(old);
    if (!ok)
        return QStringLiteral("cannot fill the old file");
    // The pristine file lives in the home's parent folder and is shared by every run of this
    // scenario. It is removed first because copy does not overwrite. If it is missing later, the
    // check at the top makes the next prepare build it again.
    m_pristine = home + QStringLiteral("/../update-pristine.sqlite");
    QFile::remove(m_pristine);
    QFile::copy(target, m_pristine);
    return {};
}

QStringList UpdateKillScenario::arguments(const QString &) const
{
    // Any command that opens the database brings it up to date first.
    return {QStringLiteral("summary")};
}

// Picks the grouping by whether a table named schema exists. The file is in the old layout before
// the update or after a kill that left it unchanged; then the seconds are turned into local days.
// Otherwise the date column is grouped as it is stored.
QString UpdateKillScenario::rowsPerDayQuery(sqlite3 *db) const
{
    // The old layout keeps the moment in seconds; the current one the local day.
    QString error;
    // rows joins each result row into text, so a single count of one comes back as the list {"1"}.
    // An error gives a different list and selects the old-layout query.
    const bool current = rows(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema'"), &error)
        == QStringList{QStringLiteral("1")};
    return current ? QStringLiteral("SELECT date, COUNT(*) FROM sales GROUP BY date")
                   : QStringLiteral("SELECT date(date, 'unixepoch', 'localtime'), COUNT(*) FROM sales GROUP BY 1");
}

// These tables and columns are those of the current layout only. The checkInterrupted below reads
// figures without the digest, so these queries matter for the reference and for the rerun.
QStringList UpdateKillScenario::digestQueries() const
{
    return {QStringLiteral("SELECT apple_id, type_id, units, country_code, date, royalty_in_usd FROM sales ORDER BY 1, 2, 3, 4, 5, 6"),
            QStringLiteral("SELECT application_id, pop_id, place, date FROM ranks ORDER BY 1, 2, 3, 4"),
            QStringLiteral("SELECT id, name, type, account FROM applications ORDER BY 1, 2, 3, 4"),
            QStringLiteral("SELECT id, version FROM schema ORDER BY 1, 2")};
}

QString UpdateKillScenario::checkInterrupted(const QString &home, const KillFigures &reference) const
{
    const QString path = databasePath(home);
    // Checked first: whether or not the update had begun, a killed run must never leave the home
    // without its database.
    if (!QFileInfo::exists(path))
        return QStringLiteral("the database file is gone");
    QString problem = KillScenario::checkInterrupted(home, reference);
    if (!problem.isEmpty())
        return problem;
    QString error;
    // The base check accepts a day with none of its rows, but the update must keep every day. The
    // counts must therefore equal the reference's, whichever layout the file is in at that moment.
    const KillFigures now = readFigures(home, false, &error);
    if (now.rowsPerDay != reference.rowsPerDay)
        return QStringLiteral("the database holds %1 days, not all %2").arg(now.rowsPerDay.size()).arg(reference.rowsPerDay.size());
    // A backup, once there, is the whole old file.
    const QString backup = home + QStringLiteral("/data/Mardel/Backup/Database.1.3.8.sqlite");
    // The backup may not exist yet if the kill came early. Once it exists, it must pass
    // integrity_check and hold days × salesPerDay sales, for example 90 × 100 = 9000.
    if (QFileInfo::exists(backup)) {
        const QString check = integrity(backup);
        if (check != QLatin1String("ok"))
            return QStringLiteral("backup integrity check: %1").arg(check);
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(backup).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const QStringList count = rows(db, QStringLiteral("SELECT COUNT(*) FROM sales"), &error);
        sqlite3_close(db);
        // The product is taken in qint64 so that large sizes cannot overflow int.
        if (count != QStringList{QString::number(qint64(m_days) * m_salesPerDay)})
            return QStringLiteral("the backup holds %1 sales of %2").arg(count.value(0), QString::number(qint64(m_days) * m_salesPerDay));
    }
    return {};
}

MergeKillScenario::MergeKillScenario(const QString &cliPath, const QString &sampledata, const QString &reportFolder,
                                     int localDays)
    : m_cli(cliPath)
    , m_sampledata(sampledata)
    , m_localDays(localDays)
{
    // Same file collection as the import scenario: sorted by name, so the first localDays files
    // are the earliest reports.
    const QDir folder(reportFolder);
    for (const QString &name : folder.entryList({QStringLiteral("S_D_*.txt")}, QDir::Files, QDir::Name))
        m_files << folder.filePath(name);
}

QString MergeKillScenario::syncFolder(const QString &home)
{
    return home + QStringLiteral("/sync");
}

// The one file the sync folder may hold. checkInterrupted reports any other file there.
QString MergeKillScenario::sharedCopy(const QString &home)
{
    return syncFolder(home) + QStringLiteral("/Database.mardel");
}

// Builds both starting databases by running the real import and the sample data tool, each in its
// own home named peer or local under folder. The peer must have more report files than the local
// side, so that the merge has days to add.
QString MergeKillScenario::makePristine(const QString &folder)
{
    // For example, 1400 files with 140 local days pass this check; 140 files with 140 local days
    // do not.
    if (m_files.size() <= m_localDays)
        return QStringLiteral("%1 report files, fewer than the peer needs").arg(m_files.size());
    // Each side imports its days and gets store data of its own seed: the merge adds days,
    // reviews and ranks, and decides between two ratings per product and store.
    const auto side = [&](const QString &name, const QStringList &files, int seed, QString *database) -> QString {
        const QString sideHome = QDir(folder).filePath(name);
        // Cleared first so that a home left by an earlier attempt cannot add rows.
        QDir(sideHome).removeRecursively();
        QString output;
        // On failure, only the last 500 characters of what mardel-cli printed go into the error.
        if (runCli(m_cli, sideHome, QStringList{QStringLiteral("import")} + files, &output) != 0)
            return QStringLiteral("the %1 import failed: %2").arg(name, output.right(500));
        *database = databasePath(sideHome);
        QProcess store;
        store.start(m_sampledata, {QStringLiteral("--store-data"), *database, QStringLiteral("--seed"), QString::number(seed)});
        if (!store.waitForFinished(120000) || store.exitStatus() != QProcess::NormalExit || store.exitCode() != 0)
            return QStringLiteral("mardel-sampledata --store-data failed: %1").arg(QString::fromUtf8(store.readAllStandardError()));
        return {};
    };
    // The peer gets every file and seed 2; the local side gets the first localDays files and seed
    // 3. The peer is built first, and the local side is skipped when the peer fails.
    QString error = side(QStringLiteral("peer"), m_files, 2, &m_pristinePeer);
    if (error.isEmpty())
        error = side(QStringLiteral("local"), m_files.mid(0, m_localDays), 3, &m_pristineLocal);
    return error;
}

QString MergeKillScenario::prepare(const QString &home)
{
    // Only prepare calls made while m_pristineLocal is still unset build the starting databases;
    // every other call copies them.
    if (m_pristineLocal.isEmpty()) {
        const QString error = makePristine(home + QStringLiteral("/../merge-pristine"));
        if (!error.isEmpty())
            return error;
    }
    QDir().mkpath(home + QStringLiteral("/data/Mardel"));
    QDir().mkpath(syncFolder(home));
    // The local database goes where databasePath puts it in this home, and the peer's database
    // goes into the sync folder under the shared name.
    if (!QFile::copy(m_pristineLocal, databasePath(home)) || !QFile::copy(m_pristinePeer, sharedCopy(home)))
        return QStringLiteral("cannot copy the starting databases");
    return {};
}

QStringList MergeKillScenario::arguments(const QString &home) const
{
    return {QStringLiteral("sync"), QStringLiteral("--folder"), syncFolder(home), QStringLiteral("--no-notifications")};
}

QStringList MergeKillScenario::digestQueries() const
{
    // Row ids of the store tables are the database's own: the rows are compared by content.
    return {QStringLiteral("SELECT * FROM sales ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17"),
            QStringLiteral("SELECT * FROM applications ORDER BY 1, 2, 3, 4"),
            QStringLiteral("SELECT store_id, application_id, title, name, text, rating, version, date, is_new FROM reviews ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9"),
            QStringLiteral("SELECT store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date FROM ratings ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9"),
            QStringLiteral("SELECT store_id, category_id, pop_id, application_id, place, date FROM ranks ORDER BY 1, 2, 3, 4, 5, 6")};
}

// The figures cover both ends of the merge: the local per-day counts and digest, with the shared
// copy's digest appended. A merge that reached only one of the two files therefore changes the
// result.
KillFigures MergeKillScenario::figures(const QString &home, QString *error) const
{
    KillFigures local = readFigures(home, true, error);
    if (!error->isEmpty())
        return local;
    const KillFigures shared = readFiguresAt(sharedCopy(home), true, error);
    // The two files must hold the same days. A mismatch sets the error, but the joined figures are
    // still returned.
    if (shared.rowsPerDay != local.rowsPerDay)
        *error = QStringLiteral("the shared copy holds %1 days, the local database %2").arg(shared.rowsPerDay.size()).arg(local.rowsPerDay.size());
    local.digest += shared.digest;
    return local;
}

QString MergeKillScenario::checkInterrupted(const QString &home, const KillFigures &reference) const
{
    if (!QFileInfo::exists(databasePath(home)))
        return QStringLiteral("the local database is gone");
    QString problem = KillScenario::checkInterrupted(home, reference);
    if (!problem.isEmpty())
        return problem;
    // The copy is replaced by a rename: before and after, it is a whole database with every day.
    const QString shared = sharedCopy(home);
    if (!QFileInfo::exists(shared))
        return QStringLiteral("the shared copy is gone");
    const QString check = integrity(shared);
    if (check != QLatin1String("ok"))
        return QStringLiteral("shared copy integrity check: %1").arg(check);
    QString error;
    const KillFigures copy = readFiguresAt(shared, false, &error);
    if (!error.isEmpty())
        return QStringLiteral("shared copy: %1").arg(error);
    if (copy.rowsPerDay != reference.rowsPerDay)
        return QStringLiteral("the shared copy holds %1 days, not all %2").arg(copy.rowsPerDay.size()).arg(reference.rowsPerDay.size());
    // The negative lookahead matches every name except exactly Database.mardel, hidden files
    // included, so any temporary or partial file left by the kill is reported.
    const QStringList others = QDir(syncFolder(home)).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^(?!Database\\.mardel$)")));
    if (!others.isEmpty())
        return QStringLiteral("the sync folder holds %1 besides the shared copy").arg(others.join(QStringLiteral(", ")));
    return {};
}

CompactKillScenario::CompactKillScenario(int days, int salesPerDay)
    : m_days(days)
    , m_salesPerDay(salesPerDay)
{
}

QString CompactKillScenario::prepare(const QString &home)
{
    const QString target = databasePath(home);
    QDir().mkpath(QFileInfo(target).path());
    // After the first call, only the pristine copy is copied in. m_rowsDigest keeps the value
    // computed when the file was built.
    if (!m_pristine.isEmpty() && QFileInfo::exists(m_pristine))
        return QFile::copy(m_pristine, target) ? QString() : QStringLiteral("cannot copy the old file");

    // Days of sales, and as many pages again freed by a table dropped.
    const QByteArray fill = QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE days(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM days WHERE d < %1), "
        "lines(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM lines WHERE l < %2) "
        "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, "
        "country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, "
        "royalty_in_aud, royalty_in_cad) "
        "SELECT 'Dev', 'App ' || (l % 9), 'SKU', 100 + l % 9, '1', 1 + (d * 31 + l) % 17, 'USD', printf('C%03d', l % 150), "
        "0.99, 0.7, date('2012-01-01', '+' || d || ' days'), 0.7, 0.5, 0.4, 60, 0.8, 0.7 FROM days, lines;"
        "CREATE TABLE scratch (x TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
        "INSERT INTO scratch SELECT printf('%0999d', i) FROM n;"
        "DROP TABLE scratch;"
        "COMMIT;")
                               .arg(m_days - 1)
                               .arg(m_salesPerDay - 1)
                               .arg(m_days * m_salesPerDay / 10)
                               .toUtf8();
    // The -1 arguments make the recursive counters stop at days - 1 and salesPerDay - 1. For
    // example, 120 days × 2000 sales give 240000 sales rows, and 24000 scratch rows of 999 digits
    // each, which are then dropped.
    const QString error = writePre164Database(target, fill.constData());
    if (!error.isEmpty())
        return error;
    // Saved next to the home, as in the update scenario, after removing any old file, because copy
    // does not overwrite.
    m_pristine = home + QStringLiteral("/../compact-pristine.sqlite");
    QFile::remove(m_pristine);
    QFile::copy(target, m_pristine);
    QString readError;
    // The pristine file's row digest is the standard every killed run is held to. A read error
    // becomes prepare's result.
    m_rowsDigest = readFiguresAt(m_pristine, true, &readError).digest;
    return readError;
}

QStringList CompactKillScenario::arguments(const QString &) const
{
    return {QStringLiteral("compact")};
}

// The reference is not used. Compaction must change no row, so after the integrity check the rows
// are compared with the old file's digest, whatever vacuum mode the file is left in.
QString CompactKillScenario::checkInterrupted(const QString &home, const KillFigures &) const
{
    const QString path = databasePath(home);
    const QString check = integrity(path);
    if (check != QLatin1String("ok"))
        return QStringLiteral("integrity check: %1").arg(check);
    QString error;
    if (readFigures(home, true, &error).digest != m_rowsDigest)
        return error.isEmpty() ? QStringLiteral("the rows differ from the old file's") : error;
    return {};
}

KillFigures CompactKillScenario::figures(const QString &home, QString *error) const
{
    KillFigures figures = readFigures(home, true, error);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databasePath(home)).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        figures.digest += "\nauto_vacuum " + rows(db, QStringLiteral("PRAGMA auto_vacuum"), error).join(u',').toUtf8();
    sqlite3_close(db);
    return figures;
}
