#include "storagefixture.h"

#include "olddatabase.h"

#include "storage/mdupdater.h"
#include "storage/mdwritetransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using DatabaseTest = StorageTest;

TEST_F(DatabaseTest, FirstStartCreatesFolderAndFileFromTemplate)
{
    ASSERT_FALSE(QFileInfo::exists(dataFile(QString())));
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("Database.sqlite"))).isFile());
    EXPECT_EQ(Database::path(), dataFile(QStringLiteral("Database.sqlite")));
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM stores"), 100);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'sales_ad_index'"), 1);
    EXPECT_EQ(sqlite3_threadsafe(), 1) << "the library must allow serialized mode";
}

// An empty file where the database belongs (left by a start without a template, a sync client
// or a full disk) is replaced by the template instead of being taken for an old database that
// every start then refuses.
TEST_F(DatabaseTest, AnEmptyDatabaseFileIsReplacedByTheTemplate)
{
    ASSERT_TRUE(QDir().mkpath(dataFile(QString())));
    const QString file = dataFile(QStringLiteral("Database.sqlite"));
    QFile empty(file);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    sqlite3 *db = Database::sharedDatabase();
    ASSERT_NE(db, nullptr);
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM stores"), 100);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".partial")));
    EXPECT_EQ(MDUpdater(db).update().status, MDUpdateResult::Status::Current);
}

TEST_F(DatabaseTest, ConnectionIsSharedUntilClosedAndFileIsNeverOverwritten)
{
    sqlite3 *first = Database::sharedDatabase();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Database::sharedDatabase(), first);
    ASSERT_TRUE(sqlExec(first, "INSERT INTO applications (id, name, type, account) VALUES (42, 'Kept', 'iphone', '')"));

    Database::close();
    sqlite3 *second = Database::sharedDatabase();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(count(second, "SELECT COUNT(*) FROM applications WHERE id = 42"), 1)
        << "an existing database must be opened as it is, never replaced by the template";
}

TEST_F(DatabaseTest, MissingIndexIsAddedOnOpen)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(sqlExec(db, "DROP INDEX sales_ad_index"));
    Database::close();
    db = Database::sharedDatabase();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sales_ad_index'"), 1);
}

namespace {

// Over 300 pages of rows dropped again: free pages. Then a few sales rows that must survive.
const char *const kFreePagesAndSales =
    "CREATE TABLE scratch (x TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1800) "
    "INSERT INTO scratch SELECT printf('%0999d', i) FROM n;"
    "DROP TABLE scratch;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
    "INSERT INTO sales (apple_id, type_id, units, country_code, date) "
    "SELECT i % 13, '1', i % 5, 'US', printf('2012-%02d-%02d', 1 + i % 12, 1 + i % 28) FROM n;";

QString integrity(sqlite3 *db)
{
    SqlStatement check(db, "PRAGMA integrity_check");
    return check.next() ? check.columnText(0) : check.errorMessage();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file of an older release is rewritten in incremental-vacuum mode: its free pages gone, its
// rows kept, its indexes rebuilt (the mark cleared), no transaction or journal left behind.
TEST_F(DatabaseTest, CompactConvertsAnOlderFileAndGivesBackItsFreePages)
{
    ASSERT_EQ(writePre164Database(dataFile(QStringLiteral("Database.sqlite")), kFreePagesAndSales), QString());
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(Database::isConversionDue(db));
    ASSERT_GT(Database::freePageCount(db), 300);
    Database::noteBulkChange();
    const qint64 before = QFileInfo(Database::path()).size();

    QList<double> progress;
    const Database::MaintenanceResult result = Database::compact([&progress](double done) { progress << done; });
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.bytesBefore, before);
    EXPECT_LT(result.bytesAfter, before - 300 * 4096);
    EXPECT_EQ(QFileInfo(Database::path()).size(), result.bytesAfter);
    EXPECT_TRUE(Database::isIncremental(db));
    EXPECT_FALSE(Database::isConversionDue(db));
    EXPECT_EQ(Database::freePageCount(db), 0);
    EXPECT_FALSE(Database::isReindexDue());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sales"), 3000);
    EXPECT_EQ(integrity(db), QStringLiteral("ok"));
    EXPECT_NE(sqlite3_get_autocommit(db), 0);

    Database::close();
    EXPECT_FALSE(QFileInfo::exists(Database::path() + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(Database::path() + QStringLiteral("-wal")));
}

// The cancel button and Ctrl+C: SQLite stops at once. A compaction leaves the file exactly as it
// was; a rebuild of the indexes keeps what it finished and stays due.
TEST_F(DatabaseTest, InterruptedMaintenanceLeavesASoundFileAndStaysDue)
{
    struct Case
    {
        const char *what;
        Database::MaintenanceResult (*run)(const Database::Progress &);
        bool fileUnchanged;
    };
    const Case cases[] = {
        {"compact", &Database::compact, true},
        {"reindex", &Database::reindex, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_EQ(writePre164Database(dataFile(QStringLiteral("Database.sqlite")), kFreePagesAndSales), QString());
        sqlite3 *db = Database::sharedDatabase();
        Database::noteBulkChange();
        const QByteArray before = fileBytes(Database::path());

        Database::MaintenanceResult result;
        {
            std::atomic<bool> stop{false};
            const Database::InterruptScope interrupt(&stop);
            // Asked to stop as soon as it reports that it runs.
            result = c.run([&stop](double) { stop = true; });
        }
        EXPECT_EQ(result.status, Database::MaintenanceResult::Status::Interrupted) << result.error.toStdString();
        if (c.fileUnchanged) {
            EXPECT_EQ(fileBytes(Database::path()), before);
        }
        EXPECT_TRUE(Database::isConversionDue(db));
        EXPECT_TRUE(Database::isReindexDue());
        EXPECT_EQ(integrity(db), QStringLiteral("ok"));
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sales"), 3000);
        EXPECT_NE(sqlite3_get_autocommit(db), 0);
    }
}

// The maintenance waits for a job still writing instead of rolling its transaction back.
TEST_F(DatabaseTest, MaintenanceWaitsForAWriterToFinish)
{
    for (auto run : {&Database::compact, &Database::reindex}) {
        TearDown();
        SetUp();
        sqlite3 *db = Database::sharedDatabase();
        std::atomic<bool> inside{false};
        std::atomic<bool> committed{false};
        std::thread writer([&] {
            MDWriteTransaction transaction(db);
            ASSERT_TRUE(transaction.isActive());
            sqlExec(db, "INSERT INTO sales (apple_id, date, units, type_id) VALUES ('1', '2012-01-01', 1, '1')");
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            sqlExec(db, "INSERT INTO sales (apple_id, date, units, type_id) VALUES ('2', '2012-01-01', 1, '1')");
            committed = transaction.commit();
        });
        while (!inside)
            std::this_thread::yield();
        EXPECT_TRUE(run({}).ok());
        writer.join();

        EXPECT_TRUE(committed);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sales"), 2);
        EXPECT_NE(sqlite3_get_autocommit(db), 0);
    }
}

// The idle slices: each gives back at most its pages, and none ever waits, neither for another
// process's lock nor for a writer of this process (a wait would hold the window's connection).
TEST_F(DatabaseTest, FreePagesGivesBackASliceAndNeverWaits)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(Database::isIncremental(db));
    ASSERT_TRUE(sqlExec(db, kFreePagesAndSales));
    const qint64 free = Database::freePageCount(db);
    ASSERT_GT(free, 300);
    const qint64 size = QFileInfo(Database::path()).size();

    EXPECT_EQ(Database::freePages(db, 100, 60000), 100);
    EXPECT_EQ(Database::freePageCount(db), free - 100);
    EXPECT_EQ(QFileInfo(Database::path()).size(), size - 100 * 4096);

    // Each holder lets go half a second after the slice was asked for: a slice that waited would
    // then free pages.
    const auto heldElsewhere = [db](const std::function<void(std::atomic<bool> &, std::atomic<bool> &)> &hold) {
        std::atomic<bool> holding{false};
        std::atomic<bool> asked{false};
        std::thread holder([&] { hold(holding, asked); });
        while (!holding)
            std::this_thread::yield();
        const int freed = Database::freePages(db, 100, 60000);
        asked = true;
        holder.join();
        return freed;
    };
    const auto letGoLater = [](std::atomic<bool> &asked) {
        while (!asked)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    EXPECT_EQ(heldElsewhere([&](std::atomic<bool> &holding, std::atomic<bool> &asked) {
                  sqlite3 *other = Database::openPrivate(Database::path());
                  sqlExec(other, "BEGIN IMMEDIATE");
                  holding = true;
                  letGoLater(asked);
                  sqlExec(other, "ROLLBACK");
                  sqlite3_close_v2(other);
              }),
              -1)
        << "another process's lock";
    EXPECT_EQ(heldElsewhere([&](std::atomic<bool> &holding, std::atomic<bool> &asked) {
                  MDWriteTransaction transaction(db);
                  holding = true;
                  letGoLater(asked);
              }),
              -1)
        << "a writer of this process";
    EXPECT_EQ(Database::freePageCount(db), free - 100);

    // A file of an older release keeps its pages until it is converted.
    TearDown();
    SetUp();
    ASSERT_EQ(writePre164Database(dataFile(QStringLiteral("Database.sqlite")), kFreePagesAndSales), QString());
    db = Database::sharedDatabase();
    const qint64 old = Database::freePageCount(db);
    EXPECT_EQ(Database::freePages(db, 100, 60000), 0);
    EXPECT_EQ(Database::freePageCount(db), old);
}

// A statement of one thread is stopped by its flag; the same statement on another thread runs.
TEST_F(DatabaseTest, AnInterruptStopsOnlyTheStatementsOfItsThread)
{
    sqlite3 *db = Database::sharedDatabase();
    const char *sum = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT SUM(i) FROM n";
    std::atomic<bool> stop{true};
    {
        const Database::InterruptScope interrupt(&stop);
        SqlStatement stopped(db, sum);
        EXPECT_FALSE(stopped.next());
        EXPECT_EQ(stopped.resultCode() & 0xff, SQLITE_INTERRUPT);

        qint64 elsewhere = -1;
        std::thread other([&] {
            SqlStatement statement(db, sum);
            elsewhere = statement.next() ? statement.columnInt64(0) : -1;
        });
        other.join();
        EXPECT_EQ(elsewhere, 20000100000LL);
    }
    SqlStatement after(db, sum);
    EXPECT_TRUE(after.next());
}

// Told to quit, the process stops every statement of every thread, running or started later,
// so that a long query cannot hold the quit. The mark is for good, so the check runs in a child
// process of its own; its exit code names the first thing that went wrong.
TEST_F(DatabaseTest, TheQuitStopsEveryStatementOfEveryThread)
{
    ASSERT_NE(Database::sharedDatabase(), nullptr);
    const QString path = Database::path();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3 *db = Database::openPrivate(path);
        if (!db)
            ::_exit(10);
        const char *rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000000) SELECT i FROM n";
        std::atomic<bool> started{false};
        int code = 0;
        qint64 seen = 0;
        std::thread reader([&] {
            SqlStatement running(db, rows);
            while (running.next()) {
                ++seen;
                started = true;
            }
            code = running.resultCode() & 0xff;
        });
        while (!started.load())
            std::this_thread::yield();
        Database::interruptAllForQuit();
        reader.join();
        if (code != SQLITE_INTERRUPT || seen >= 50000000)
            ::_exit(11);
        // A statement started afterwards stops at its first look (a few thousand steps).
        SqlStatement later(db, rows);
        qint64 more = 0;
        while (later.next())
            ++more;
        if ((later.resultCode() & 0xff) != SQLITE_INTERRUPT || more > 10000)
            ::_exit(12);
        sqlite3_close_v2(db);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A grouped statement over far more data than the page cache holds sorts through temporary
// files: SQLite's memory stays near its bounds, whatever the size of the history.
TEST_F(DatabaseTest, AGroupedStatementOverManyRowsKeepsMemoryBounded)
{
    sqlite3 *db = Database::sharedDatabase();
    // 100,000 groups of about a kilobyte each: 100 MB to sort.
    ASSERT_TRUE(sqlExec(db, "CREATE TABLE wide (k TEXT, v INTEGER);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                            "INSERT INTO wide SELECT printf('%0999d', (i * 7919) % 100000), i FROM n;"));
    sqlite3_int64 current = 0;
    sqlite3_int64 highest = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
    SqlStatement grouped(db, "SELECT k, SUM(v) FROM wide GROUP BY k");
    int groups = 0;
    while (grouped.next())
        ++groups;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
    EXPECT_EQ(groups, 100000);
    ASSERT_GT(highest, 0) << "SQLite counts no memory";
    EXPECT_LT(highest, 64LL * 1024 * 1024);
}

TEST_F(DatabaseTest, DateTextOrdersAcrossMonthsAndYears)
{
    sqlite3 *db = Database::sharedDatabase();
    for (const char *date : {"2012-10-01", "2012-09-30", "2013-01-01", "2012-12-31"}) {
        SqlStatement insert(db, "INSERT INTO sales (apple_id, date, units) VALUES ('7', ?, 1)");
        insert.bind(1, date);
        insert.exec();
    }
    SqlStatement select(db, "SELECT date FROM sales WHERE apple_id = ? ORDER BY date");
    select.bind(1, QString::number(7));
    QStringList order;
    while (select.next())
        order << select.columnText(0);
    EXPECT_EQ(order, (QStringList{"2012-09-30", "2012-10-01", "2012-12-31", "2013-01-01"}));
}
