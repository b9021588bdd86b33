// A database the start cannot use (locked by another process, not a database) stops the start
// with a message and is left exactly as it was.
#include "apptestfixture.h"

#include "storage/sqlstatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads a whole file so it can be compared byte for byte before and after the start; a file that
// cannot be opened gives an empty array, which the snapshot check rejects.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DatabaseFailure : public ::testing::Test
{
protected:
    // Each case begins with the shared database closed and the test home reset, so nothing a
    // previous case opened or wrote is carried over.
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
    }
    void TearDown() override { Database::close(); }
};

TEST_F(DatabaseFailure, StartStopsWithTheMessageAndLeavesTheFile)
{
    struct Case
    {
        const char *what;
        QString expected; // part of the message shown
    };
    const QList<Case> cases = {
        {"locked", QStringLiteral("locked by another program")},
        {"plain text", QStringLiteral("not a Mardel database")},
    };
    // Both cases run inside one test, so TearDown and SetUp are called by hand to give each case
    // the fresh state a separate test would get.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The case is picked by its label: only "locked" builds a real database and locks it, and
        // any other label writes a text file where the database belongs.
        const bool locked = QLatin1String(c.what) == QLatin1String("locked");
        sqlite3 *other = nullptr;
        if (locked) {
            // A database with a sale, which the other process holds exclusively.
            sqlite3 *db = Database::sharedDatabase();
            ASSERT_NE(db, nullptr);
            {
                // Opening the shared database and counting sales makes sure a real database with
                // its tables is on disk; the statement sits in its own scope so it is finished
                // before the lock is taken.
                SqlStatement count(db, QStringLiteral("SELECT COUNT(*) FROM sales"));
                ASSERT_TRUE(count.next());
            }
            // A second, private connection plays the other process; BEGIN EXCLUSIVE keeps every
            // other connection from reading or writing until it rolls back.
            other = Database::openPrivate(Database::defaultPath());
            ASSERT_TRUE(sqlExec(other, "BEGIN EXCLUSIVE"));
            // A 50 ms busy timeout makes the start's attempt fail quickly rather than wait on the
            // lock.
            sqlite3_busy_timeout(db, 50);
        } else {
            QDir().mkpath(QFileInfo(Database::defaultPath()).path());
            QFile file(Database::defaultPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Three hundred copies of a tab-separated text give a file that is not empty and
            // plainly not SQLite.
            file.write(QByteArray("Provider\tUnits\nAPPLE\t3\n").repeated(300));
        }
        const QByteArray before = fileBytes(Database::defaultPath());
        ASSERT_FALSE(before.isEmpty());
        Database::noteBulkChange();

        QStringList shown;
        {
            // The delegate lives in its own scope, so it is gone before the lock is released and
            // the file is read again; the alerter collects messages instead of showing them.
            AppDelegate delegate;
            delegate.setAlerter([&shown](const QString &message) { shown << message; });
            EXPECT_FALSE(MDApplicationBuilder::build(delegate));
            EXPECT_TRUE(delegate.isDatabaseUnusable());
            EXPECT_EQ(delegate.mainWindow(), nullptr);
            // What main() does next: quit, with nothing compacted.
            delegate.shutDown();
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(c.expected)) << shown.first().toStdString();
        // Rolling back ends the lock without writing anything, so the comparison below sees only
        // what the start itself may have done.
        if (other) {
            sqlExec(other, "ROLLBACK");
            sqlite3_close_v2(other);
        }
        EXPECT_EQ(fileBytes(Database::defaultPath()), before);
        EXPECT_FALSE(QDir(QFileInfo(Database::defaultPath()).path()).exists(QStringLiteral("Backup")));
    }
}
