// Re-indexing and compacting at quit only when it is worth it: free pages above a tenth of the
// file, or imports, merges or deletions noted since the last compaction.
#include "testhome.h"

#include "platform/settings.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

qint64 pragma(const char *sql)
{
    SqlStatement statement(Database::sharedDatabase(), sql);
    return statement.next() ? statement.columnInt64(0) : -1;
}

// The header's file change counter: any transaction that changed the file, VACUUM included,
// moves it.
QByteArray changeCounter()
{
    QFile file(Database::path());
    return file.open(QIODevice::ReadOnly) ? file.read(28).mid(24) : QByteArray();
}

// Grows the file by about `keptPages` pages that stay, then frees about `freedPages`.
void shapeFile(int keptPages, int freedPages)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_NE(db, nullptr);
    const auto fill = [db](const char *table, int pages) {
        // Three rows of 1000 characters fill about one 4096-byte page.
        SqlStatement insert(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < ?) INSERT INTO %1 SELECT printf('%0999d', i) FROM n")
                                    .arg(QLatin1String(table)));
        insert.bind(1, pages * 3);
        ASSERT_TRUE(insert.exec());
    };
    ASSERT_TRUE(sqlExec(db, "CREATE TABLE kept (x TEXT)"));
    ASSERT_TRUE(sqlExec(db, "CREATE TABLE scratch (x TEXT)"));
    if (keptPages > 0)
        fill("kept", keptPages);
    if (freedPages > 0)
        fill("scratch", freedPages);
    ASSERT_TRUE(sqlExec(db, "DROP TABLE scratch"));
}

class Compaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
    }
    void TearDown() override { Database::close(); }
};

} // namespace

TEST_F(Compaction, RunsOnlyWhenFreePagesExceedATenthOrBulkChangesWereNoted)
{
    struct Case
    {
        const char *what;
        int keptPages;
        int freedPages;
        bool noted;
        bool expected;
    };
    const QList<Case> cases = {
        {"fresh file", 0, 0, false, false},
        {"a few free pages", 2000, 60, false, false},
        {"free pages over a tenth", 200, 400, false, true},
        {"an import was noted", 2000, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        shapeFile(c.keptPages, c.freedPages);
        if (c.noted)
            Database::noteBulkChange();
        const qint64 pagesBefore = pragma("PRAGMA page_count");
        const QByteArray counterBefore = changeCounter();

        EXPECT_EQ(Database::needsCompaction(), c.expected);
        EXPECT_EQ(Database::compactIfNeeded(), c.expected);
        if (c.expected) {
            EXPECT_EQ(pragma("PRAGMA freelist_count"), 0);
            // Done: the next quit has nothing to do.
            EXPECT_FALSE(Database::needsCompaction());
        } else {
            EXPECT_EQ(pragma("PRAGMA page_count"), pagesBefore);
            EXPECT_EQ(changeCounter(), counterBefore) << "the file was rewritten";
        }
        EXPECT_TRUE(sqlite3_get_autocommit(Database::sharedDatabase()));
    }
}

TEST_F(Compaction, TheMarkIsOnDiskAtOnce)
{
    Database::sharedDatabase();
    Database::noteBulkChange();
    // What a crash right now would leave: the settings file as it is on disk.
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Mardel/Mardel.conf");
    QSettings onDisk(file, QSettings::IniFormat);
    EXPECT_TRUE(onDisk.value(QStringLiteral("Database Needs Compaction")).toBool());

    Database::reindex();
    QSettings after(file, QSettings::IniFormat);
    EXPECT_FALSE(after.contains(QStringLiteral("Database Needs Compaction")));
}
