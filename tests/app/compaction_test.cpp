// Compaction costs the user nothing: free pages go back in short slices while no job runs, the
// one-time conversion of an older file and the rebuild of the indexes run as jobs, and quitting
// never waits for any of it.
#include "apptestfixture.h"

#include "mdidlecompactor.h"
#include "olddatabase.h"

#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>

namespace {

qint64 pragma(const char *sql)
{
    SqlStatement statement(Database::sharedDatabase(), sql);
    return statement.next() ? statement.columnInt64(0) : -1;
}

qint64 fileSize()
{
    return QFileInfo(Database::defaultPath()).size();
}

// The header's file change counter: any transaction that changed the file moves it.
QByteArray changeCounter()
{
    QFile file(Database::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.read(28).mid(24) : QByteArray();
}

// Two years of a product range's daily sales, 40 rows a day.
const char *const kTwoYearsOfSales =
    "WITH RECURSIVE days(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM days WHERE d < 729), "
    "lines(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM lines WHERE l < 39) "
    "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, "
    "country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, "
    "royalty_in_aud, royalty_in_cad) "
    "SELECT 'Quayside Labs', 'Harbor Lights', 'HARBOR', 610000101 + l % 12, '1', 1 + l, 'USD', printf('C%02d', l), "
    "0.99, 0.7, date('2022-01-01', '+' || d || ' days'), 0.7, 0.6, 0.5, 70, 0.9, 0.8 FROM days, lines;";

// Pages of rows dropped again: free pages, and sales that must survive.
const char *const kFreePagesAndSales =
    "CREATE TABLE scratch (x TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO scratch SELECT printf('%0999d', i) FROM n;"
    "DROP TABLE scratch;"
    "INSERT INTO sales (apple_id, type_id, units, date) VALUES ('7', '1', 5, '2023-03-01'), ('8', '1', 2, '2023-03-02');";

class Compaction : public AppTest
{
protected:
    MDIdleCompactor *compactor() const { return delegate->idleCompactor(); }

    // The compactor runs on its own once the window has been filled.
    void launch()
    {
        delegate->start();
        ASSERT_TRUE(waitUntil([this] { return delegate->isStartUpComplete(); }));
        ASSERT_TRUE(compactor()->isRunning());
    }

    // A new private home for the next case of a table; with olderFile, its database is a file
    // of a release before 1.6.4 with free pages and two sales.
    void freshHome(bool olderFile)
    {
        TearDown();
        SetUp();
        if (olderFile) {
            ASSERT_EQ(writePre164Database(Database::defaultPath(), kFreePagesAndSales), QString());
        }
    }

    void setTiming(const std::function<void(MDIdleCompactor::Timing &)> &change)
    {
        MDIdleCompactor::Timing timing = compactor()->timing();
        change(timing);
        compactor()->setTiming(timing);
    }
};

} // namespace

// The idle step is driven here slice by slice, as many as the idle thread runs in a minute.
TEST_F(Compaction, ADeletedYearShrinksTheFileWithinAMinuteOfIdle)
{
    makeDelegate();
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(sqlExec(db, kTwoYearsOfSales));
    const qint64 before = fileSize();
    ASSERT_TRUE(sqlExec(db, "DELETE FROM sales WHERE date < '2023-01-01'"));
    const qint64 freed = pragma("PRAGMA freelist_count");
    ASSERT_GT(freed, 300);
    EXPECT_EQ(fileSize(), before) << "a deletion alone does not shrink the file";

    const MDIdleCompactor::Timing &timing = compactor()->timing();
    const int slicesInAMinute = 60000 / (timing.sliceIntervalMs + timing.sliceBudgetMs);
    int slices = 0;
    while (pragma("PRAGMA freelist_count") > 0 && slices < slicesInAMinute) {
        ASSERT_GE(compactor()->runSlice(), 0);
        ++slices;
    }
    EXPECT_EQ(pragma("PRAGMA freelist_count"), 0) << "after " << slices << " slices";
    EXPECT_LE(fileSize(), before - freed * pragma("PRAGMA page_size"));
    EXPECT_EQ(pragma("SELECT COUNT(*) FROM sales"), 365 * 40);
    SqlStatement check(db, "PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));
}

TEST_F(Compaction, TheIdleThreadFreesPagesOnlyWhileNoJobRuns)
{
    makeDelegate();
    setTiming([](MDIdleCompactor::Timing &timing) {
        timing.sliceIntervalMs = 5;
        timing.restIntervalMs = 20;
    });
    ASSERT_NO_FATAL_FAILURE(launch());
    Gate gate;
    reviews.body = [&gate](TestWorker &) { gate.wait(); };
    delegate->downloadReviews();
    ASSERT_TRUE(waitUntil([this] { return reviews.runs.load() == 1; }));

    ASSERT_TRUE(sqlExec(Database::sharedDatabase(), kFreePagesAndSales));
    const qint64 freed = pragma("PRAGMA freelist_count");
    ASSERT_GT(freed, 300);
    // Many looks of the idle thread while the job runs: none of them frees a page.
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(pragma("PRAGMA freelist_count"), freed);

    gate.open();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(waitUntil([] { return pragma("PRAGMA freelist_count") == 0; }));
}

// The long maintenance runs as a job once the window is idle: the one-time conversion of a file
// from before 1.6.4, or the rebuild of the indexes after imports. It shows its progress and tells
// nothing when it went well.
TEST_F(Compaction, MaintenanceRunsAsAJobWhenIdle)
{
    struct Case
    {
        const char *what;
        bool olderFile;
    };
    const Case cases[] = {{"an older file is converted", true}, {"imports were noted: the indexes are rebuilt", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(freshHome(c.olderFile));
        if (!c.olderFile)
            Database::noteBulkChange();
        makeDelegate();
        EXPECT_EQ(Database::isConversionDue(Database::sharedDatabase()), c.olderFile);
        setTiming([](MDIdleCompactor::Timing &timing) {
            timing.conversionDelayMs = 0;
            timing.reindexDelayMs = 0;
        });
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:compact")) == 1; }, 20000));
        ASSERT_TRUE(waitIdle());

        sqlite3 *db = Database::sharedDatabase();
        EXPECT_TRUE(Database::isIncremental(db));
        EXPECT_EQ(pragma("PRAGMA freelist_count"), 0);
        EXPECT_FALSE(Database::isReindexDue());
        EXPECT_EQ(pragma("SELECT COUNT(*) FROM sales"), c.olderFile ? 2 : 0);
        EXPECT_EQ(panel()->progress(), panel()->maximum());
        EXPECT_EQ(log.count(QStringLiteral("start:compact")), 1);
        EXPECT_TRUE(log.events().filter(QStringLiteral("notify:")).isEmpty()) << log.events().join(u' ').toStdString();
        // Done once: nothing more is planned.
        EXPECT_FALSE(compactor()->startMaintenance());
    }
}

// The rebuild of the indexes holds the file for long on a large history: it waits until nobody
// has pressed a key or a mouse button for its idle while.
TEST_F(Compaction, TheRebuildWaitsForTheUserToLeaveTheWindowAlone)
{
    Database::noteBulkChange();
    makeDelegate();
    setTiming([](MDIdleCompactor::Timing &timing) { timing.reindexDelayMs = 300; });
    ASSERT_NO_FATAL_FAILURE(launch());
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 1200) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->mainWindow(), &press);
        waitUntil([] { return false; }, 100);
    }
    EXPECT_EQ(log.count(QStringLiteral("start:compact")), 0) << "the rebuild started while the user typed";

    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:compact")) == 1; }, 20000));
    EXPECT_FALSE(Database::isReindexDue());
}

// Whatever is due stays due: quitting rewrites nothing, so it ends at once on any size of file.
TEST_F(Compaction, QuittingLeavesEveryCompactionForLater)
{
    struct Case
    {
        const char *what;
        bool olderFile;
    };
    const Case cases[] = {{"an older file, to be converted", true}, {"free pages, to be given back", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(freshHome(c.olderFile));
        makeDelegate();
        if (!c.olderFile) {
            ASSERT_TRUE(sqlExec(Database::sharedDatabase(), kFreePagesAndSales));
        }
        setTiming([](MDIdleCompactor::Timing &timing) {
            timing.sliceIntervalMs = 60000;
            timing.conversionDelayMs = 60000;
        });
        ASSERT_NO_FATAL_FAILURE(launch());
        // The start's job that sums the summaries of the rows written above commits on its own.
        ASSERT_TRUE(waitIdle());
        Database::noteBulkChange();
        const qint64 freePages = pragma("PRAGMA freelist_count");
        ASSERT_GT(freePages, 300);
        const QByteArray counter = changeCounter();

        delegate->shutDown();
        EXPECT_FALSE(compactor()->isRunning());
        EXPECT_EQ(changeCounter(), counter) << "quitting rewrote the file";
        EXPECT_TRUE(Database::isReindexDue());
        EXPECT_EQ(pragma("PRAGMA freelist_count"), freePages);
        EXPECT_EQ(Database::isConversionDue(Database::sharedDatabase()), c.olderFile);
    }
}

// Quitting while the conversion of an older file runs stops it where it is: the file is left
// sound, as it was or converted, and unlocked at once for the next start or another program.
TEST_F(Compaction, QuittingDuringTheConversionStopsItAndFreesTheFile)
{
    // Enough pages that the rewrite is still running when the quit comes.
    const QByteArray fill = QByteArray(kFreePagesAndSales)
                                .replace("i < 2000", "i < 30000")
                                .prepend(kTwoYearsOfSales);
    ASSERT_EQ(writePre164Database(Database::defaultPath(), fill.constData()), QString());
    makeDelegate();
    // Summed now, so the start's job that sums them takes none of the free pages.
    ASSERT_TRUE(MDSummaryTables::rebuild(Database::sharedDatabase()));
    const qint64 freePages = pragma("PRAGMA freelist_count");
    ASSERT_GT(freePages, 6000);
    setTiming([](MDIdleCompactor::Timing &timing) {
        timing.sliceIntervalMs = 60000;
        timing.conversionDelayMs = 0;
    });
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("start:compact")) == 1; }));

    delegate->shutDown();
    EXPECT_FALSE(compactor()->isRunning());
    // Nothing holds the file: another connection takes its write lock without waiting.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Database::defaultPath()).constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    sqlite3 *db = Database::sharedDatabase();
    SqlStatement check(db, "PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));
    EXPECT_EQ(pragma("SELECT COUNT(*) FROM sales"), 730 * 40 + 2);
    // Either whole: still due with its free pages, or converted without them.
    if (Database::isConversionDue(db))
        EXPECT_EQ(pragma("PRAGMA freelist_count"), freePages);
    else
        EXPECT_EQ(pragma("PRAGMA freelist_count"), 0);
}

TEST_F(Compaction, TheRebuildMarkIsOnDiskAtOnce)
{
    Database::sharedDatabase();
    Database::noteBulkChange();
    // What a crash right now would leave: the settings file as it is on disk.
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Mardel/Mardel.conf");
    QSettings onDisk(file, QSettings::IniFormat);
    EXPECT_TRUE(onDisk.value(QStringLiteral("Database Needs Compaction")).toBool());

    ASSERT_TRUE(Database::reindex().ok());
    QSettings after(file, QSettings::IniFormat);
    EXPECT_FALSE(after.contains(QStringLiteral("Database Needs Compaction")));
}
