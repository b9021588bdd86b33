#include "storagefixture.h"

#include "storage/mdwritetransaction.h"

#include <atomic>
#include <thread>

using WriteTransactionTest = StorageTest;

namespace {

bool insertApplication(sqlite3 *db, int id)
{
    SqlStatement insert(db, "INSERT INTO applications (id, name, type, account) VALUES (?, 'App', 'iphone', '')");
    insert.bind(1, id);
    return insert.exec();
}

} // namespace

// Two jobs write through the one shared connection at the same moment; one of them fails half
// way and rolls back. The other's rows must all be kept, the failed one's all gone.
TEST_F(WriteTransactionTest, TwoWritersOnTwoThreadsDoNotShareATransaction)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_NE(db, nullptr);

    std::atomic<bool> firstInside{false};
    std::atomic<bool> secondStarted{false};
    std::thread committer([&] {
        MDWriteTransaction transaction(db);
        ASSERT_TRUE(transaction.isActive()) << transaction.error().toStdString();
        firstInside = true;
        for (int i = 0; i < 50; ++i) {
            insertApplication(db, 1000 + i);
            // Give the other writer every chance to slip its statements in.
            if (i == 10) {
                while (!secondStarted.load())
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        EXPECT_TRUE(transaction.commit());
    });
    std::thread failer([&] {
        while (!firstInside.load())
            std::this_thread::yield();
        secondStarted = true;
        MDWriteTransaction transaction(db);
        ASSERT_TRUE(transaction.isActive()) << transaction.error().toStdString();
        for (int i = 0; i < 20; ++i)
            insertApplication(db, 2000 + i);
        transaction.rollback();
    });
    committer.join();
    failer.join();

    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id BETWEEN 1000 AND 1049"), 50);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id BETWEEN 2000 AND 2019"), 0);
    EXPECT_NE(sqlite3_get_autocommit(db), 0) << "no transaction may be left open";
}

TEST_F(WriteTransactionTest, LeavingTheScopeRollsBackAndNestingIsRefused)
{
    sqlite3 *db = Database::sharedDatabase();
    {
        MDWriteTransaction outer(db);
        ASSERT_TRUE(outer.isActive());
        EXPECT_TRUE(MDWriteTransaction::isHeldByCurrentThread());
        insertApplication(db, 3000);
        MDWriteTransaction inner(db);
        EXPECT_FALSE(inner.isActive()) << "a nested writer would join the outer transaction";
        EXPECT_FALSE(inner.error().isEmpty());
    }
    EXPECT_FALSE(MDWriteTransaction::isHeldByCurrentThread());
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id = 3000"), 0);

    // The lock is free again: a new writer commits.
    MDWriteTransaction again(db);
    ASSERT_TRUE(again.isActive());
    insertApplication(db, 3001);
    EXPECT_TRUE(again.commit());
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id = 3001"), 1);
}

// Another process holding the file's write lock: BEGIN waits its busy time, then fails cleanly
// and leaves the lock free for the next writer.
TEST_F(WriteTransactionTest, AnotherConnectionHoldingTheFileFailsCleanly)
{
    sqlite3 *db = Database::sharedDatabase();
    sqlite3_busy_timeout(db, 50);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(Database::path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_TRUE(sqlExec(other, "BEGIN EXCLUSIVE"));
    {
        MDWriteTransaction blocked(db);
        EXPECT_FALSE(blocked.isActive());
        EXPECT_FALSE(blocked.error().isEmpty());
    }
    sqlExec(other, "ROLLBACK");
    sqlite3_close(other);
    MDWriteTransaction next(db);
    EXPECT_TRUE(next.isActive());
}
