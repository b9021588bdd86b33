#include "storagefixture.h"

#include "storage/mdupdater.h"
#include "storage/mdwritetransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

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

TEST_F(DatabaseTest, ReindexCompactsAndLeavesNoTransactionOrJournal)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(sqlExec(db, "BEGIN TRANSACTION"));
    for (int i = 0; i < 2000; ++i) {
        SqlStatement insert(db, "INSERT INTO sales (apple_id, date, units, type_id) VALUES (?, ?, 1, '1')");
        insert.bind(1, QString::number(i % 7));
        insert.bind(2, QStringLiteral("2012-01-01"));
        insert.exec();
    }
    ASSERT_TRUE(sqlExec(db, "COMMIT"));
    ASSERT_TRUE(sqlExec(db, "DELETE FROM sales"));
    const qint64 before = QFileInfo(Database::path()).size();

    Database::reindex();
    EXPECT_NE(sqlite3_get_autocommit(db), 0);
    EXPECT_LT(QFileInfo(Database::path()).size(), before);
    SqlStatement check(db, "PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));

    Database::close();
    EXPECT_FALSE(QFileInfo::exists(Database::path() + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(Database::path() + QStringLiteral("-wal")));
}

// The compaction at quit waits for a job still writing instead of rolling its transaction back.
TEST_F(DatabaseTest, ReindexWaitsForAWriterToFinish)
{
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
    Database::reindex();
    writer.join();

    EXPECT_TRUE(committed);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sales"), 2);
    EXPECT_NE(sqlite3_get_autocommit(db), 0);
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
