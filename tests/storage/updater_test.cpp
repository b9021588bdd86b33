/*
 * Exercises the database updater against real SQLite files in the test data folder: copies of the
 * bundled template altered with SQL to look like older releases, hand-built pre-1.3.9 files, files
 * locked by a second connection, and files that are not databases at all. runUpdate installs a
 * statement trace on the shared connection, so tests can assert exactly which SQL ran and which
 * schema versions were recorded, and it keeps the MDUpdateResult for status checks. Final contents
 * are compared row by row with a read-only connection to the template, which stands as the
 * expected layout after a full update.
 */
#include "storagefixture.h"

#include "olddatabase.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "storage/mdupdater.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Statements the connection ran, with their bound values.
int traceStatements(unsigned type, void *context, void *statement, void *)
{
    // Only statement-start events are recorded. The expanded text has the bound values filled in,
    // so the schema version can later be read out of it. A null expansion is stored as an empty
    // string. The buffer belongs to the caller and goes back through sqlite3_free, which accepts
    // null.
    if (type == SQLITE_TRACE_STMT) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<QStringList *>(context)->append(QString::fromUtf8(sql ? sql : ""));
        sqlite3_free(sql);
    }
    return 0;
}

// Turns each result row into one string with its columns joined by '|' and SQL NULL written as
// "NULL". An invalid statement gives zero columns, so lists from two databases can be compared
// directly.
QStringList rows(sqlite3 *db, const char *sql)
{
    QStringList result;
    SqlStatement s(db, sql);
    const int columns = s.isValid() ? sqlite3_column_count(s.handle()) : 0;
    while (s.next()) {
        QStringList fields;
        for (int c = 0; c < columns; ++c)
            fields << (s.columnIsNull(c) ? QStringLiteral("NULL") : s.columnText(c));
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

// Ordered by tier, currency, version (column 13), royalty (4) and from_date (11), so rows that
// share a tier and currency across versions still come out in a fixed order.
const char *const kTierRows = "SELECT tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad, from_date, to_date, version FROM tiers ORDER BY 1, 2, 13, 4, 11";
const char *const kCurrencyRows = "SELECT currency_code, tier_currency_code, version FROM currencies ORDER BY 1, 2, 3";

} // namespace

class UpdaterTest : public StorageTest
{
protected:
    // Puts a copy of the template in the data folder and changes it with the given statements.
    void installTemplate(const char *changes = nullptr)
    {
        // QFile::copy does not overwrite, so the copy only succeeds on a fresh data folder.
        QDir().mkpath(dataFile(QString()));
        const QString target = dataFile(QStringLiteral("Database.sqlite"));
        ASSERT_TRUE(QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), target));
        // The copy may keep the template's read-only permissions; owner read/write lets both the
        // changes below and the updater write to it.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (changes) {
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(target).constData(), &db), SQLITE_OK);
            char *error = nullptr;
            // On failure SQLite's message is printed with the assertion.
            ASSERT_EQ(sqlite3_exec(db, changes, nullptr, nullptr, &error), SQLITE_OK) << error;
            sqlite3_close(db);
        }
    }

    // Opened once, read-only, and kept for the whole run as the reference layout that updated
    // files must match.
    static sqlite3 *templateDb()
    {
        static sqlite3 *db = [] {
            sqlite3 *handle = nullptr;
            sqlite3_open_v2(QFile::encodeName(Paths::resource(QStringLiteral("Database.sqlite"))).constData(),
                            &handle, SQLITE_OPEN_READONLY, nullptr);
            return handle;
        }();
        return db;
    }

    // Every statement the update runs on the shared connection is collected in order. The trace is
    // removed afterwards so later queries in the test are not recorded into a dead list.
    QStringList runUpdate()
    {
        QStringList statements;
        sqlite3 *db = Database::sharedDatabase();
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatements, &statements);
        // The result is kept in m_result for status and message checks.
        m_result = MDUpdater::initWithDatabase(db).update();
        sqlite3_trace_v2(Database::sharedDatabase(), 0, nullptr, nullptr);
        return statements;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFileBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The bytes of an SQLite database without any table (a header page only).
    static QByteArray emptyDatabase()
    {
        // The temporary folder and its file go away when this returns, after the bytes have been
        // read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.sqlite"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // Setting user_version forces SQLite to write its header page, so the file is not empty
        // but holds no table.
        sqlExec(db, "PRAGMA user_version = 1");
        sqlite3_close_v2(db);
        return fileBytes(path);
    }

    // A file as a release before 1.3.9 left it: sales with dates in seconds, ranks without a
    // chart kind, and the accounts table. `withRanks` false leaves the ranks table out.
    static void writeOldFile(bool withRanks = true)
    {
        QDir().mkpath(dataFile(QString()));
        sqlite3 *old = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile(QStringLiteral("Database.sqlite"))).constData(), &old), SQLITE_OK);
        ASSERT_TRUE(sqlExec(old,
            "CREATE TABLE sales (developer TEXT, application_name TEXT, application_id TEXT, apple_id TEXT, type_id TEXT, units INTEGER, currency_code TEXT, country_code TEXT, price REAL, royalty REAL, date REAL, royalty_in_usd REAL, royalty_in_eur REAL, royalty_in_gbp REAL, royalty_in_jpy REAL, royalty_in_aud REAL, royalty_in_cad REAL);"
            "CREATE TABLE accounts (application_id INTEGER, apple_id TEXT);"
            "INSERT INTO accounts VALUES (111, 'seller@example.com');"));
        if (withRanks) {
            ASSERT_TRUE(sqlExec(old, "CREATE TABLE ranks (apple_id INTEGER, store_id INTEGER, category_id INTEGER, rank INTEGER, date REAL);"));
        }
        // Sales and ranks store dates as seconds in a REAL column. The rebuild is expected to turn
        // them into the day 2010-05-03.
        const double noon = double(QDateTime(QDate(2010, 5, 3), QTime(12, 0)).toSecsSinceEpoch());
        SqlStatement sale(old, "INSERT INTO sales VALUES ('Dev', ?, 'SKU', ?, ?, ?, 'USD', 'US', ?, ?, ?, ?, 0.5, 0.4, 60, 0.8, 0.7)");
        struct Row { const char *name; const char *id; const char *type; int units; double price; double royalty; };
        // One paid row (type "1") and one free row (type "1F"). After the rebuild these become
        // applications of type iphone and universal, and the paid one gets its account from the
        // accounts row for id 111.
        for (const Row &r : {Row{"Paid App", "111", "1", 3, 0.99, 0.70}, Row{"Free App", "222", "1F", 9, 0.0, 0.0}}) {
            sale.reset();
            sale.bind(1, r.name); sale.bind(2, r.id); sale.bind(3, r.type); sale.bind(4, r.units);
            sale.bind(5, r.price); sale.bind(6, r.royalty); sale.bind(7, noon); sale.bind(8, r.royalty);
            ASSERT_TRUE(sale.exec());
        }
        if (withRanks) {
            SqlStatement rank(old, "INSERT INTO ranks VALUES (?, 143441, 6014, ?, ?)");
            for (auto [id, place] : {std::pair{111, 5}, std::pair{222, 9}}) {
                rank.reset();
                // Ranks are an hour after the sales but on the same day, so both rebuild to the
                // same date.
                rank.bind(1, id); rank.bind(2, place); rank.bind(3, noon + 3600);
                ASSERT_TRUE(rank.exec());
            }
        }
        // The statements are still open here: sqlite3_close would refuse and leave the
        // connection open for good; close_v2 closes it once they are finalized.
        sqlite3_close_v2(old);
    }

    MDUpdateResult m_result;

    // Takes the text between the first pair of single quotes in each schema insert, which is the
    // version literal. For example, VALUES (8, '1.5.0') gives "1.5.0". This shows which steps
    // committed and in what order.
    static QStringList recordedVersions(const QStringList &statements)
    {
        QStringList versions;
        for (const QString &s : statements)
            if (s.startsWith(QLatin1String("INSERT OR REPLACE INTO schema")))
                versions << s.section(QLatin1Char('\''), 1, 1);
        return versions;
    }
};

// A database as 1.4.6 left it: without what the steps 1.5.0 to 1.6.3 add.
static const char *const kDowngradeTo146 =
    "DELETE FROM schema WHERE id >= 8;"
    "DELETE FROM categories WHERE id = 29721;"
    "DELETE FROM currencies WHERE version >= 3 OR (currency_code = 'CNY' AND version = 2);"
    "DELETE FROM tiers WHERE version >= 3;"
    "UPDATE tiers SET to_date = NULL WHERE from_date = '2011-07-20';";

// Versions map to integers by their digits, with a missing patch number counted as zero ("1.5" is
// 150). Empty or non-numeric text gives 0.
TEST(UpdaterVersions, IntegerAndTextForms)
{
    struct Case { const char *text; int number; };
    const Case cases[] = {{"1.4.6", 146}, {"1.5", 150}, {"1.5.9", 159}, {"1.3.8", 138}, {"", 0}, {"abc", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(MDUpdater::intFromVersion(QString::fromLatin1(c.text)), c.number) << c.text;
    EXPECT_EQ(MDUpdater::versionFromInt(159), QStringLiteral("1.5.9"));
    EXPECT_EQ(MDUpdater::versionFromInt(146), QStringLiteral("1.4.6"));
}

// The template is already current, so reading the latest version is the only statement.
TEST_F(UpdaterTest, FreshTemplateRunsNothingButTheVersionQuery)
{
    Database::sharedDatabase();
    const QStringList statements = runUpdate();
    EXPECT_EQ(statements, QStringList{QStringLiteral("SELECT MAX(id), version FROM schema")});
    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Current);
}

// A version above the updater's own, 9.9.9, makes it stop after the version query, without running
// steps or making a backup.
TEST_F(UpdaterTest, NewerDatabaseIsLeftAlone)
{
    installTemplate("INSERT INTO schema (id, version) VALUES (99, '9.9.9');");
    const QStringList statements = runUpdate();
    EXPECT_EQ(statements, QStringList{QStringLiteral("SELECT MAX(id), version FROM schema")});
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Backup"))));
}

TEST_F(UpdaterTest, From146RunsTheLaterStepsInOrderAndMatchesTheTemplate)
{
    // Rolling back to 1.4.6 makes every step from 1.5.0 on due. Each step must record its version
    // once, in ascending order, and leave currencies, tiers, categories and schema equal to the
    // template.
    installTemplate(kDowngradeTo146);
    const QStringList statements = runUpdate();
    EXPECT_EQ(recordedVersions(statements),
              (QStringList{"1.5.0", "1.5.1", "1.5.2", "1.5.3", "1.5.9", "1.6.1", "1.6.2", "1.6.3", "1.6.4", "1.6.5", "1.6.6", "1.6.7"}));
    sqlite3 *db = Database::sharedDatabase();
    EXPECT_EQ(rows(db, kCurrencyRows), rows(templateDb(), kCurrencyRows));
    EXPECT_EQ(rows(db, kTierRows), rows(templateDb(), kTierRows));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM categories WHERE id = 29721"), 1);
    EXPECT_EQ(rows(db, "SELECT id, version FROM schema ORDER BY id"),
              rows(templateDb(), "SELECT id, version FROM schema ORDER BY id"));
    EXPECT_TRUE(Settings::boolValue(QString::fromLatin1(MDUpdater::sendsProfileSetting())));
}

// A database as 1.6.1 left it gets the subscription tables, and keeps its sales.
TEST_F(UpdaterTest, From161AddsTheSubscriptionTables)
{
    // layoutOf gives the SQL that rolls the template back to that release. The added sale checks
    // that the steps keep existing rows.
    installTemplate((layoutOf("1.6.1") + "INSERT INTO sales (apple_id, type_id, units, date) VALUES ('5', '1', 3, '2012-12-05');").constData());
    EXPECT_EQ(recordedVersions(runUpdate()), (QStringList{"1.6.2", "1.6.3", "1.6.4", "1.6.5", "1.6.6", "1.6.7"}));
    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Updated);
    sqlite3 *db = Database::sharedDatabase();
    const char *const layout = "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE tbl_name LIKE 'subscription%' ORDER BY name";
    EXPECT_EQ(rows(db, layout), rows(templateDb(), layout));
    EXPECT_EQ(count(db, "SELECT SUM(units) FROM sales"), 3);
}

// A file as 1.6.2 left it: the step records 1.6.4 in its transaction and changes nothing else;
// the conversion to incremental vacuum stays due, for the maintenance job.
TEST_F(UpdaterTest, From159RecordsTheVersionAndLeavesTheConversionDue)
{
    // writePre164Database returns an empty string on success and an error text otherwise.
    ASSERT_EQ(writePre164Database(dataFile(QStringLiteral("Database.sqlite")),
                                  "INSERT INTO sales (apple_id, type_id, units, date) VALUES ('5', '1', 3, '2012-12-05')"),
              QString());
    const QStringList statements = runUpdate();
    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Updated) << m_result.message.toStdString();
    EXPECT_EQ(recordedVersions(statements), (QStringList{"1.6.4", "1.6.5", "1.6.6", "1.6.7"}));
    sqlite3 *db = Database::sharedDatabase();
    EXPECT_EQ(rows(db, "SELECT id, version FROM schema ORDER BY id"),
              rows(templateDb(), "SELECT id, version FROM schema ORDER BY id"));
    // The step leaves the file in its old vacuum mode. Converting it is left to Database::compact
    // below.
    EXPECT_TRUE(Database::isConversionDue(db));
    EXPECT_EQ(count(db, "SELECT SUM(units) FROM sales"), 3);
    // The indexes of the rows are the template's: those by country gone, the one by day there.
    const char *const indexes = "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'sales' ORDER BY name";
    EXPECT_EQ(rows(db, indexes), rows(templateDb(), indexes));

    // Converted later, the file is current: the next update runs nothing.
    ASSERT_TRUE(Database::compact().ok());
    EXPECT_EQ(runUpdate(), QStringList{QStringLiteral("SELECT MAX(id), version FROM schema")});
}

// A review and a rating of 1.6.2's time.
static const char *const kReviewAndRatingOf162 =
    "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new)"
    " VALUES (143441, 7, 'Fine', 'ann', 'Works', 4, '', '2012-12-05', 1);"
    "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date)"
    " VALUES (143441, 7, 10, 0, 2, 5, 40, 2.1, '2012-12-05');";

TEST_F(UpdaterTest, From162AddsReviewIdsRepliesRatingCountsAndStorefrontCodes)
{
    // The review and rating come in with only the columns that 1.6.2 had.
    installTemplate((layoutOf("1.6.2") + kReviewAndRatingOf162).constData());
    const QStringList statements = runUpdate();
    EXPECT_EQ(recordedVersions(statements), (QStringList{"1.6.3", "1.6.4", "1.6.5", "1.6.6", "1.6.7"}));
    sqlite3 *db = Database::sharedDatabase();
    EXPECT_EQ(rows(db, "SELECT title, is_new, review_id, source, reply_id, reply_text, reply_date, reply_state FROM reviews"),
              QStringList{"Fine|1|NULL|NULL|NULL|NULL|NULL|NULL"});
    // rating_count is the sum of the five star counts: 10+0+2+5+40 = 57.
    EXPECT_EQ(rows(db, "SELECT stars_1, rating_count FROM ratings"), QStringList{"40|57"});
    const char *const codes = "SELECT id, country_code FROM stores ORDER BY id";
    EXPECT_EQ(rows(db, codes), rows(templateDb(), codes));
    // The storefront step gives 115 stores a two-letter country code, the same as in the template.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM stores WHERE length(country_code) = 2"), 115);
    EXPECT_EQ(rows(db, "SELECT sql FROM sqlite_master WHERE name = 'reviews_review_id_index'"),
              rows(templateDb(), "SELECT sql FROM sqlite_master WHERE name = 'reviews_review_id_index'"));
}

TEST_F(UpdaterTest, StepKilledHalfWayIsRepeatedWithoutDuplicates)
{
    installTemplate(kDowngradeTo146);
    // The connection is closed and settings are synced before fork, so the child opens its own
    // connection and no SQLite handle is carried across the fork.
    Database::close();
    Settings::sync();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies like a killed process right after the new tiers of 1.5.9 went in.
        sqlite3 *db = Database::sharedDatabase();
        // The trace fires as each statement starts. Exiting through _exit skips every destructor,
        // so the step's transaction is neither committed nor rolled back, as if the process had
        // been killed.
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, [](unsigned, void *, void *statement, void *) -> int {
            const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (sql && QByteArray(sql).startsWith("UPDATE 'tiers' SET version = 4"))
                _exit(3);
            return 0;
        }, nullptr);
        MDUpdater::initWithDatabase(db).update();
        _exit(0);
    }
    int status = 0;
    // Exit code 3 proves the child reached the tiers update. Code 0 would mean the update finished
    // without ever running it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the child must have died inside the last step";

    sqlite3 *db = Database::sharedDatabase();
    // The interrupted 1.5.9 step left no schema row, while 1.5.3 stays because it committed in its
    // own transaction. SQLite rolls the unfinished transaction back when the file is opened again.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM schema WHERE version = '1.5.9'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM schema WHERE version = '1.5.3'"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM tiers WHERE version IS NULL"), 0)
        << "the half-done step must leave nothing behind";

    // Running again repeats the whole 1.5.9 step. Equal rows with the template show that it
    // inserted nothing twice.
    runUpdate();
    EXPECT_EQ(rows(db, kCurrencyRows), rows(templateDb(), kCurrencyRows));
    EXPECT_EQ(rows(db, kTierRows), rows(templateDb(), kTierRows));
}

TEST_F(UpdaterTest, EmptySchemaTableCountsAsCurrentLayout)
{
    // With no schema rows the file counts as current: the application row must survive and no
    // backup is taken.
    installTemplate("DELETE FROM schema; INSERT INTO applications (id, name, type, account) VALUES (5, 'Mine', 'mac', '');");
    runUpdate();
    sqlite3 *db = Database::sharedDatabase();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM applications WHERE id = 5"), 1);
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Backup"))));
}

TEST_F(UpdaterTest, SettingsCleanUpKeepsOnlyTheKnownNames)
{
    installTemplate();
    Settings::setValue(QStringLiteral("Download Path"), QStringLiteral("/tmp/reports"));
    Settings::setValue(QStringLiteral("Accounts"), QVariantList{QVariantMap{{"id", "me"}}});
    Settings::setValue(QStringLiteral("Selected Tops"), QVariantMap{{"6014", true}});
    Settings::setValue(QStringLiteral("Some Old Key"), 3);
    // updateTo141 runs on its own here, outside of update().
    MDUpdater(Database::sharedDatabase()).updateTo141();
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Download Path")), QStringLiteral("/tmp/reports"));
    EXPECT_TRUE(Settings::contains(QStringLiteral("Selected Tops")));
    // "Accounts" holds a value but is not among the names kept, so it is removed with the unknown
    // key.
    EXPECT_FALSE(Settings::contains(QStringLiteral("Accounts")));
    EXPECT_FALSE(Settings::contains(QStringLiteral("Some Old Key")));
}

TEST_F(UpdaterTest, FileOlderThan139IsBackedUpAndRebuilt)
{
    ASSERT_NO_FATAL_FAILURE(writeOldFile());

    runUpdate();
    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Updated) << m_result.message.toStdString();

    // The backup is named after the last release that wrote the old layout.
    const QString backup = dataFile(QStringLiteral("Backup/Database.1.3.8.sqlite"));
    ASSERT_TRUE(QFileInfo::exists(backup));
    sqlite3 *backupDb = nullptr;
    sqlite3_open(QFile::encodeName(backup).constData(), &backupDb);
    // The accounts table exists only in the old file, so finding it proves the backup is the file
    // as it was.
    EXPECT_EQ(count(backupDb, "SELECT COUNT(*) FROM accounts"), 1) << "the backup is the old file";
    sqlite3_close(backupDb);
    // No Database.v2.sqlite may remain next to the rebuilt database.
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Database.v2.sqlite"))));

    sqlite3 *db = Database::sharedDatabase();
    EXPECT_EQ(rows(db, "SELECT apple_id, units, date, royalty_in_usd FROM sales ORDER BY apple_id"),
              (QStringList{"111|3|2010-05-03|0.7", "222|9|2010-05-03|0.0"}));
    EXPECT_EQ(rows(db, "SELECT application_id, pop_id, place, date FROM ranks ORDER BY application_id"),
              (QStringList{"111|30|5|2010-05-03", "222|27|9|2010-05-03"}));
    EXPECT_EQ(rows(db, "SELECT id, name, type, account FROM applications ORDER BY id"),
              (QStringList{"111|Paid App|iphone|seller@example.com", "222|Free App|universal|"}));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM schema WHERE version = '1.3.9'"), 1);
    EXPECT_EQ(rows(db, "SELECT version FROM schema ORDER BY id DESC LIMIT 1"), QStringList{"1.6.7"});
    // Rebuilt from the template: incremental from the start.
    EXPECT_TRUE(Database::isIncremental(db));
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM stores"), 100);
}

// Another process holding the file (BEGIN EXCLUSIVE) makes every read fail: the updater must not
// take that for a file without a `schema` table and rebuild it from nothing.
TEST_F(UpdaterTest, LockedDatabaseIsLeftWithAllItsSales)
{
    // The units sum to 3+4 = 7. Removing schema rows from id 12 up makes a step due, so the
    // updater has a reason to write.
    installTemplate("INSERT INTO sales (apple_id, type_id, units, date) VALUES ('5', '1', 3, '2012-12-05'), ('5', '1', 4, '2012-12-06');"
                    "DELETE FROM schema WHERE id >= 12;");
    sqlite3 *db = Database::sharedDatabase();
    // The short busy timeout makes the locked reads fail after 100 ms instead of waiting.
    sqlite3_busy_timeout(db, 100);
    sqlite3 *other = Database::openPrivate(dataFile(QStringLiteral("Database.sqlite")));
    // An exclusive transaction on a second connection blocks even reads from the shared
    // connection.
    ASSERT_TRUE(sqlExec(other, "BEGIN EXCLUSIVE"));

    m_result = MDUpdater(db).update();
    sqlExec(other, "ROLLBACK");
    sqlite3_close_v2(other);

    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Failed);
    EXPECT_TRUE(m_result.message.contains(QStringLiteral("locked by another program"))) << m_result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Backup"))));
    EXPECT_EQ(count(Database::sharedDatabase(), "SELECT SUM(units) FROM sales"), 7);
    // The highest id stays at 11, as the deletion left it.
    EXPECT_EQ(count(Database::sharedDatabase(), "SELECT MAX(id) FROM schema"), 11) << "no step ran";
}

// A step whose transaction cannot begin stops the update instead of writing outside it.
TEST_F(UpdaterTest, StepOnALockedDatabaseStopsWithAMessage)
{
    installTemplate(kDowngradeTo146);
    sqlite3 *db = Database::sharedDatabase();
    sqlite3_busy_timeout(db, 100);
    sqlite3 *other = Database::openPrivate(dataFile(QStringLiteral("Database.sqlite")));
    // A reader keeps the version query working but holds off every writer.
    ASSERT_TRUE(sqlExec(other, "BEGIN IMMEDIATE"));

    m_result = MDUpdater(db).update();
    sqlExec(other, "ROLLBACK");
    sqlite3_close_v2(other);

    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Failed);
    EXPECT_TRUE(m_result.message.contains(QStringLiteral("could not be brought up to date"))) << m_result.message.toStdString();
    // The highest schema id stays at 5: the step whose transaction could not begin recorded
    // nothing.
    EXPECT_EQ(count(Database::sharedDatabase(), "SELECT MAX(id) FROM schema"), 5);

    // Once the other writer is gone the same update completes.
    runUpdate();
    EXPECT_TRUE(m_result.ok()) << m_result.message.toStdString();
    // After the lock is released, every due step runs, and the highest id becomes 20.
    EXPECT_EQ(count(Database::sharedDatabase(), "SELECT MAX(id) FROM schema"), 20);
}

// Files that are not readable databases stay byte for byte as they were.
TEST_F(UpdaterTest, ForeignOrUnreadableFileIsNeverReplaced)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // The 16-byte SQLite magic string followed by 4080 filler bytes makes a 4096-byte file whose
    // header looks right but whose contents are not a valid database.
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x7f'));
    const Case cases[] = {
        {"plain text", QByteArray("Date\tUnits\n2012-12-05\t3\n").repeated(200), "not a Mardel database"},
        {"damaged header", damaged, "not a Mardel database"},
        // A file of some bytes without any table: not a layout that can be converted. (An empty
        // file holds nothing and is replaced by the template when the database is opened.)
        {"no tables", emptyDatabase(), "could not be converted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no open connection and a clean home folder, so nothing from the
        // last case carries over.
        Database::close();
        TestHome::reset();
        const QString path = dataFile(QStringLiteral("Database.sqlite"));
        ASSERT_NO_FATAL_FAILURE(writeFileBytes(path, c.bytes));

        runUpdate();
        Database::close();

        EXPECT_EQ(m_result.status, MDUpdateResult::Status::Failed);
        EXPECT_TRUE(m_result.message.contains(QLatin1String(c.message))) << m_result.message.toStdString();
        // The file must be left byte for byte as it was written.
        EXPECT_EQ(fileBytes(path), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Database.v2.sqlite"))));
    }
}

// A rebuild that cannot read all of the old file keeps the old file.
TEST_F(UpdaterTest, RebuildThatCannotReadEverythingKeepsTheOldFile)
{
    // Without the ranks table, the rebuild cannot read everything the old layout should contain.
    ASSERT_NO_FATAL_FAILURE(writeOldFile(false));

    runUpdate();
    Database::close();

    EXPECT_EQ(m_result.status, MDUpdateResult::Status::Failed);
    // The failure message names the table it could not read.
    EXPECT_TRUE(m_result.message.contains(QStringLiteral("ranks"))) << m_result.message.toStdString();
    // The backup is still made first, and the database file stays identical to it.
    EXPECT_EQ(fileBytes(dataFile(QStringLiteral("Database.sqlite"))),
              fileBytes(dataFile(QStringLiteral("Backup/Database.1.3.8.sqlite"))));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Database.v2.sqlite"))));
    sqlite3 *db = Database::sharedDatabase();
    // The sales keep their REAL dates, so no converted rows were written.
    EXPECT_EQ(rows(db, "SELECT apple_id, units, typeof(date) FROM sales ORDER BY apple_id"),
              (QStringList{"111|3|real", "222|9|real"}));
    // Neither schema nor stores exists, which shows that no part of the template was put in place.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('schema', 'stores')"), 0);
}
