/*
 * Tests MDSyncCopy on files built with the fixture's sqlite helpers. prepare sorts a shared copy
 * into not a database, no sales, too old, too new or ready, bringing an older copy up to date.
 * merge adds a prepared copy's rows to a local database, and snapshot writes the committed state
 * of a local database to a file readable by its owner only. Each test makes its databases through
 * machine, open and copyOf and checks results with row and count queries.
 */
#include "syncfixture.h"

#include "platform/config.h"
#include "platform/settings.h"
#include "storage/mdupdater.h"

#include <QTemporaryFile>

class SyncCopyTest : public SyncTest
{
protected:
    // Writes the bytes under the test folder and returns the name the file was opened with; f
    // closes when it goes out of scope.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(SyncCopyTest, RefusesWhatIsNotAMardelDatabase)
{
    struct Case { const char *name; std::function<QString()> make; MDSyncCopy::Status status; };
    // Each case gives a file maker and the status prepare must report, and every status must come
    // with a message. The empty body counts as NoSales, not NotDatabase.
    const Case cases[] = {
        {"an error page", [&] { return writeFile("page.html", "<html><body>Service unavailable</body></html>"); }, MDSyncCopy::NotDatabase},
        {"an empty body", [&] { return writeFile("empty", QByteArray()); }, MDSyncCopy::NoSales},
        {"a damaged database", [&] {
             sqlite3 *db = machine("damaged");
             addSales(db, "100", 1, 28);
             const QString file = copyOf(db, "damaged-copy.sqlite");
             QByteArray bytes = fileBytes(file);
             // The first 4096 bytes stay intact while every 97th byte after them is overwritten,
             // so the damage lies past the start of the file.
             for (qsizetype i = 4096; i < bytes.size(); i += 97)
                 bytes[i] = char(0x5a);
             return writeFile("damaged.sqlite", bytes);
         }, MDSyncCopy::NotDatabase},
        {"another program's database", [&] {
             sqlite3 *db = open(path("foreign.sqlite"));
             exec(db, "CREATE TABLE notes (text TEXT)");
             return path("foreign.sqlite");
         }, MDSyncCopy::NoSales},
        {"a file from before 1.3.9", [&] {
             sqlite3 *db = open(path("ancient.sqlite"));
             // A sales table with a REAL date column is classed TooOld.
             exec(db, "CREATE TABLE sales (apple_id INTEGER, units INTEGER, date REAL)");
             return path("ancient.sqlite");
         }, MDSyncCopy::TooOld},
        {"a view named in capitals", [&] {
             sqlite3 *db = open(path("caps.sqlite"));
             exec(db, "CREATE TABLE sales (apple_id TEXT, date TEXT)");
             // Despite the sales table, this file is expected to be classed NoSales.
             exec(db, "CREATE VIEW RANKS AS SELECT 1 AS store_id");
             return path("caps.sqlite");
         }, MDSyncCopy::NoSales},
        {"sales as a view", [&] {
             sqlite3 *db = open(path("view.sqlite"));
             exec(db, "CREATE TABLE t (x)");
             // A view named sales does not count as a sales table.
             exec(db, "CREATE VIEW sales AS SELECT x AS apple_id FROM t");
             return path("view.sqlite");
         }, MDSyncCopy::NoSales},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.make();
        const MDSyncCopy::Result result = MDSyncCopy::prepare(file);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.message.isEmpty());
    }
}

TEST_F(SyncCopyTest, ANewerCopyAsksToUpdateMardel)
{
    sqlite3 *db = machine(QStringLiteral("newer"));
    // A schema row above the program's version makes prepare answer TooNew and ask the user to
    // update.
    exec(db, "INSERT INTO schema (id, version) VALUES (99, '9.9.9')");
    const MDSyncCopy::Result result = MDSyncCopy::prepare(copyOf(db, QStringLiteral("newer-copy.sqlite")));
    EXPECT_EQ(result.status, MDSyncCopy::TooNew);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Update Mardel"))) << result.message.toStdString();
}

TEST_F(SyncCopyTest, AnOlderCopyIsBroughtUpToDateWithoutTouchingTheSettings)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    sqlite3 *old = machine(QStringLiteral("old"));
    addSales(old, "100", 1, 3);
    // A 1.5.0 file: the later steps' rows are not there yet.
    exec(old, "DELETE FROM schema WHERE id >= 9");
    exec(old, "DELETE FROM currencies WHERE version >= 3 OR currency_code = 'CNY'");
    exec(old, "DELETE FROM tiers WHERE version >= 3 OR currency_code = 'CNY'");
    exec(old, "UPDATE tiers SET to_date = NULL WHERE to_date = '01-03-2012'");
    // Removed so the check below shows that updating the copy did not write this setting.
    Settings::remove(QString::fromLatin1(MDUpdater::sendsProfileSetting()));
    const QString file = copyOf(old, QStringLiteral("old-copy.sqlite"));

    const MDSyncCopy::Result result = MDSyncCopy::prepare(file);
    EXPECT_EQ(result.status, MDSyncCopy::Ready) << result.message.toStdString();
    EXPECT_EQ(result.version, QStringLiteral("1.5.0"));
    sqlite3 *copy = open(file);
    // After prepare, the copy's newest schema row is the running version, and it has as many
    // version-4 currencies as a fresh database.
    EXPECT_EQ(rows(copy, "SELECT version FROM schema ORDER BY id DESC LIMIT 1"), QStringList({Config::applicationVersion()}));
    EXPECT_EQ(count(copy, "SELECT COUNT(*) FROM currencies WHERE version = 4"), count(local, "SELECT COUNT(*) FROM currencies WHERE version = 4"));
    EXPECT_FALSE(Settings::contains(QString::fromLatin1(MDUpdater::sendsProfileSetting())));

    MDSyncData::Counts counts;
    // Merging the updated copy brings its 3 sales into the local database.
    EXPECT_EQ(MDSyncCopy::merge(local, file, nullptr, &counts).status, MDSyncCopy::Ready);
    EXPECT_EQ(count(local, "SELECT COUNT(*) FROM sales"), 3);
}

// A copy written before reviews had ids and ratings counts: the 1.6.3 step adds them first.
TEST_F(SyncCopyTest, AnOlderCopyGainsTheReviewAndRatingColumnsBeforeTheMerge)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    sqlite3 *old = machine(QStringLiteral("old"));
    addSales(old, "100", 1, 1);
    exec(old, "DELETE FROM schema WHERE id >= 16");
    // The index goes before the columns, since SQLite will not drop a column that an index uses.
    exec(old, "DROP INDEX reviews_review_id_index");
    for (const char *column : {"review_id", "source", "reply_id", "reply_text", "reply_date", "reply_state"})
        exec(old, QStringLiteral("ALTER TABLE reviews DROP COLUMN %1").arg(QLatin1String(column)));
    exec(old, "ALTER TABLE ratings DROP COLUMN rating_count");
    addReview(old, "Old", "ann");
    addRating(old, "2012-12-05", 7);
    const QString file = copyOf(old, QStringLiteral("old-copy.sqlite"));

    MDSyncData::Counts counts;
    ASSERT_EQ(MDSyncCopy::merge(local, file, nullptr, &counts).status, MDSyncCopy::Ready);
    EXPECT_TRUE(counts.complete);
    // Old rows get NULL in the new review columns, while rating_count is filled from the star
    // counts, here 7 five-star votes.
    EXPECT_EQ(rows(local, "SELECT title, review_id, reply_state FROM reviews"), QStringList({"Old|<null>|<null>"}));
    EXPECT_EQ(rows(local, "SELECT stars_5, rating_count FROM ratings"), QStringList({"7|7"}));
}

TEST_F(SyncCopyTest, SnapshotHoldsCommittedDataOnly)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    addSales(local, "100", 1, 5);
    // Another job's transaction is open on the same connection.
    exec(local, "BEGIN IMMEDIATE");
    addSales(local, "200", 1, 5);
    QString error;
    // QTemporaryFile makes the file and deletes it when privateFile goes out of scope; it is
    // closed so snapshot can write to that name.
    QTemporaryFile privateFile(path(QStringLiteral("snapshot-XXXXXX.sqlite")));
    ASSERT_TRUE(privateFile.open());
    privateFile.close();
    const QString file = privateFile.fileName();
    const bool made = MDSyncCopy::snapshot(local, file, &error);
    // Rolled back only afterwards, so the snapshot was taken while the transaction was still open.
    exec(local, "ROLLBACK");
    ASSERT_TRUE(made) << error.toStdString();
    sqlite3 *snap = open(file);
    EXPECT_EQ(count(snap, "SELECT COUNT(*) FROM sales"), 5);
    EXPECT_EQ(rows(snap, "PRAGMA integrity_check"), QStringList({"ok"}));
    // Still readable by its owner only.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}
