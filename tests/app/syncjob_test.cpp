// The window's sync job with the real sync worker, through a shared folder standing for the
// other machine: started from its command, it merges the other copy, writes the union back and
// tells the user.
#include "apptestfixture.h"

#include "storage/sqlstatement.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

qint64 count(sqlite3 *db, const char *sql)
{
    SqlStatement s(db, QString::fromLatin1(sql));
    return s.next() ? s.columnInt64(0) : -1;
}

} // namespace

class SyncJob : public ::testing::Test
{
protected:
    // The sleeper and timer factory do nothing, so no waits or scheduled callbacks run during a
    // test. The poster logs each notification as "notify:title:text" so the tests can match one
    // whole message.
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
        ASSERT_TRUE(shared.isValid());
        delegate = std::make_unique<AppDelegate>();
        delegate->setSleeper([](int) {});
        delegate->setPoster([this](const QString &title, const QString &text) {
            log.add(QStringLiteral("notify:%1:%2").arg(title, text));
        });
        delegate->setTimerFactory([](qint64, std::function<void()>) {});
        ASSERT_TRUE(MDApplicationBuilder::build(*delegate));
        // The first hook logs "refresh" each time it is called; the second hook is left empty.
        delegate->setMenuHooks([this] { log.add(QStringLiteral("refresh")); }, [] {});
    }
    void TearDown() override
    {
        // The delegate is destroyed first, then the database is closed.
        delegate.reset();
        Database::close();
    }

    // The other machine's copy: this database as it is now, plus a product and a day of its own.
    void writeOtherCopy()
    {
        sqlite3 *db = Database::sharedDatabase();
        const QString path = QDir(shared.path()).filePath(QStringLiteral("Database.mardel"));
        // VACUUM INTO writes a snapshot of the live database, so the other copy starts with the
        // same schema and rows. SQLite refuses when the target file exists and is not empty, which
        // is why each test needs its fresh temporary folder.
        SqlStatement copy(db, "VACUUM INTO ?");
        copy.bind(1, path);
        ASSERT_TRUE(copy.exec());
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_TRUE(sqlExec(other, "INSERT INTO applications (id, name, type, account) VALUES (500500, 'Other', 'iphone', 'b@example.com');"
                                   "INSERT INTO sales (apple_id, date, units, type_id, currency_code, country_code, price, royalty) "
                                   "VALUES ('500500', '2012-12-05', 9, '1', 'USD', 'US', 0.99, 0.7);"));
        // The handle is closed before the sync job reads the file.
        sqlite3_close(other);
    }

    std::unique_ptr<AppDelegate> delegate;
    EventLog log;
    // A new empty folder for each test, removed with the fixture.
    QTemporaryDir shared;
};

// Trace: 400100 has 4 units on 2012-12-06 before the copy and 2 units on 2012-12-07 after it. So
// the shared copy must end at 4 + 2 = 6, with the shared day not counted twice. This machine must
// gain the other copy's 9 units for 500500.
TEST_F(SyncJob, SyncThroughTheSharedFolderMergesBothWaysAndSaysSo)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES (400100, 'Mine', 'iphone', 'a@example.com');"
                            "INSERT INTO sales (apple_id, date, units, type_id, country_code) VALUES ('400100', '2012-12-06', 4, '1', 'DE');"));
    writeOtherCopy();
    ASSERT_TRUE(sqlExec(db, "INSERT INTO sales (apple_id, date, units, type_id, country_code) VALUES ('400100', '2012-12-07', 2, '1', 'DE');"));
    // The folder must be set before syncDropbox, which the job looks up under this key.
    Settings::setValue(QStringLiteral("Sync Folder"), shared.path());

    delegate->syncDropbox();
    // Waits up to 20000 ms for every job of the delegate to finish, not only the sync.
    ASSERT_TRUE(waitUntil([this] { return !delegate->hasRunningJobs(); }, 20000));

    EXPECT_TRUE(log.events().contains(QStringLiteral("notify:Sync:Sync with the shared folder completed")))
        << log.events().join(u'|').toStdString();
    EXPECT_TRUE(log.events().contains(QStringLiteral("refresh")));
    EXPECT_EQ(count(db, "SELECT SUM(units) FROM sales WHERE apple_id = '500500'"), 9);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id = 500500"), 1);

    // The shared copy now holds this machine's later day too.
    sqlite3 *other = nullptr;
    // The copy is opened read-only so that checking it cannot change it.
    ASSERT_EQ(sqlite3_open_v2(QDir(shared.path()).filePath(QStringLiteral("Database.mardel")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(count(other, "SELECT SUM(units) FROM sales WHERE apple_id = '400100'"), 6);
    sqlite3_close(other);
}

// A shared file that is not a database: nothing is written back over it and the user is told.
TEST_F(SyncJob, AnUnreadableSharedCopyIsLeftAsItIsAndReported)
{
    const QString path = QDir(shared.path()).filePath(QStringLiteral("Database.mardel"));
    // A file with the database's name but plain text content.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database at all");
    file.close();
    Settings::setValue(QStringLiteral("Sync Folder"), shared.path());

    delegate->syncDropbox();
    ASSERT_TRUE(waitUntil([this] { return !delegate->hasRunningJobs(); }, 20000));

    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The same bytes afterwards show that nothing was written back.
    EXPECT_EQ(again.readAll(), QByteArray("not a database at all"));
    EXPECT_FALSE(log.events().contains(QStringLiteral("notify:Sync:Sync with the shared folder completed")));
    // Any notification titled "Sync" counts as telling the user, as long as it is not the success
    // message checked above.
    bool told = false;
    for (const QString &event : log.events())
        told = told || event.startsWith(QStringLiteral("notify:Sync:"));
    EXPECT_TRUE(told) << log.events().join(u'|').toStdString();
}
