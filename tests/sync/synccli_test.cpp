#include "syncfixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class SyncCliTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        ASSERT_TRUE(QFile::exists(QStringLiteral(MARDEL_CLI_PATH)));
        QDir().mkpath(shared());
    }

    QString shared() const { return path(QStringLiteral("Shared")); }
    QString home(const QString &machine) const { return path(QStringLiteral("home-") + machine); }
    QString database(const QString &machine) const { return home(machine) + QStringLiteral("/data/Mardel/Database.sqlite"); }

    // mardel-cli as run on the machine: its own data and settings folders, no Dropbox keys.
    CliRun cli(const QString &machine, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home(machine));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home(machine) + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home(machine) + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home(machine) + QStringLiteral("/cache"));
        env.remove(QStringLiteral("MARDEL_DROPBOX_KEY"));
        env.remove(QStringLiteral("MARDEL_DROPBOX_SECRET"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MARDEL_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        CliRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Adds sales to a machine's database between runs.
    void sell(const QString &machine, const QString &product, int firstDay, int lastDay)
    {
        sqlite3 *db = open(database(machine));
        addSales(db, product, firstDay, lastDay);
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
    }
    qint64 salesOf(const QString &machine)
    {
        sqlite3 *db = open(database(machine));
        const qint64 n = count(db, "SELECT COUNT(*) FROM sales");
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
        return n;
    }
};

TEST_F(SyncCliTest, TwoMachinesSyncThroughAFolder)
{
    const QStringList args{QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")};
    // The first runs create each machine's database; A's first run also creates the shared copy.
    for (const QString &machine : {QStringLiteral("a"), QStringLiteral("b")}) {
        const CliRun first = cli(machine, args);
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    }
    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    sell(QStringLiteral("b"), QStringLiteral("200"), 1, 5);

    CliRun a = cli(QStringLiteral("a"), args);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    CliRun b = cli(QStringLiteral("b"), args);
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_TRUE(b.out.contains(QStringLiteral("Merged: 10 sales rows"))) << b.out.toStdString();
    CliRun again = cli(QStringLiteral("a"), args);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();

    EXPECT_EQ(salesOf(QStringLiteral("a")), 15);
    EXPECT_EQ(salesOf(QStringLiteral("b")), 15);
}

TEST_F(SyncCliTest, FailuresExitWithOneAndSayWhy)
{
    const QString sharedFile = QDir(shared()).filePath(QStringLiteral("Database.mardel"));
    QFile garbage(sharedFile);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("<html>not found</html>");
    garbage.close();

    CliRun bad = cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("not a readable Mardel database"))) << bad.err.toStdString();
    EXPECT_EQ(fileBytes(sharedFile), QByteArray("<html>not found</html>"));

    // No folder set and no Dropbox keys: nothing to sync with.
    CliRun unconfigured = cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.err.contains(QStringLiteral("not configured"))) << unconfigured.err.toStdString();

    EXPECT_EQ(cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--folder")}).exitCode, 2);
}

// Shared copies written by someone else, or damaged: what cannot be trusted is refused whole and
// nothing is written to the folder; rows that no import would take are left out and said. The
// local figures stay as they were in every case.
TEST_F(SyncCliTest, HostileCopiesLeaveTheLocalFiguresAsTheyWere)
{
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")};
    ASSERT_EQ(cli(QStringLiteral("a"), sync).exitCode, 0);
    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    const CliRun before = cli(QStringLiteral("a"), {QStringLiteral("summary")});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    ASSERT_TRUE(before.out.startsWith(QStringLiteral("0 downloads, 10 sales"))) << before.out.toStdString();
    const auto localContents = [this] {
        sqlite3 *db = open(database(QStringLiteral("a")));
        const QStringList all = contents(db);
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
        return all;
    };
    const QStringList local = localContents();

    const char *sale = "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                       "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
                       "royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES ";
    struct Case
    {
        const char *name;
        std::function<void(sqlite3 *copy)> make;
        int exitCode;
        QString said;
    };
    const Case cases[] = {
        {"sales as a view",
         [&](sqlite3 *c) {
             exec(c, "DROP TABLE sales");
             exec(c, "CREATE VIEW sales AS SELECT 'Dev' AS developer, 'App' AS application_name, 'SKU' AS application_id, "
                     "'999' AS apple_id, '1' AS type_id, 5 AS units, 'USD' AS currency_code, 'US' AS country_code, "
                     "0.99 AS price, 0.7 AS royalty, '2012-12-20' AS date, 0.7 AS royalty_in_usd, 0.5 AS royalty_in_eur, "
                     "0.4 AS royalty_in_gbp, 60 AS royalty_in_jpy, 0.9 AS royalty_in_aud, 0.8 AS royalty_in_cad");
         },
         1, QStringLiteral("(\"sales\" is not a table)")},
        {"a trigger",
         [&](sqlite3 *c) {
             // Claims 1.5.3: bringing it up to date inserts currencies, which would fire the trigger.
             exec(c, "DELETE FROM schema WHERE id >= 12");
             exec(c, QStringLiteral("CREATE TRIGGER plant AFTER INSERT ON currencies BEGIN %1"
                                    "('Dev', 'App', 'SKU', '999', '1', 5, 'USD', 'US', 0.99, 0.7, '2012-12-20', 0.7, 0.5, 0.4, 60, 0.9, 0.8); END")
                         .arg(QLatin1String(sale)));
         },
         0, QStringLiteral("Merged: 0 sales rows")},
        {"a newer schema",
         [&](sqlite3 *c) {
             addSale(c, "999", day(20));
             exec(c, "INSERT INTO schema (id, version) VALUES (99, '9.9.9')");
         },
         1, QStringLiteral("newer than this Mardel")},
        {"huge units",
         [&](sqlite3 *c) {
             exec(c, QLatin1String(sale) + QStringLiteral("('Dev', 'App', 'SKU', '999', '1', 9223372036854775807, 'USD', 'US', "
                                                          "0.99, 0.7, '2012-12-20', 0.7, 0.5, 0.4, 60, 0.9, 0.8)"));
         },
         0, QStringLiteral("1 row of the shared copy was not merged: units out of range")},
        {"year 9999", [&](sqlite3 *c) { addSale(c, "999", QStringLiteral("9999-12-31")); },
         0, QStringLiteral("1 row of the shared copy was not merged: date out of range")},
        {"a negative rating",
         [&](sqlite3 *c) {
             exec(c, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                     "VALUES (143441, 100, 'Awful', 'eve', 'x', -1, '1.0', '2012-12-01', 1)");
             exec(c, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date) "
                     "VALUES (143441, 100, 0, 0, 0, 0, -5, 1.0, '2012-12-01')");
         },
         0, QStringLiteral("2 rows of the shared copy were not merged: rating out of range (1), star counts out of range (1)")},
        {"rank 0", [&](sqlite3 *c) { addRank(c, 6014, 0, day(1)); },
         0, QStringLiteral("1 row of the shared copy was not merged: place out of range")},
    };
    const QString sharedFile = QDir(shared()).filePath(QStringLiteral("Database.mardel"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3 *copy = machine(QString::fromLatin1(c.name));
        c.make(copy);
        const QString made = path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        m_open.erase(std::find(m_open.begin(), m_open.end(), copy));
        sqlite3_close_v2(copy);
        QFile::remove(sharedFile);
        ASSERT_TRUE(QFile::copy(made, sharedFile));
        const QByteArray hostile = fileBytes(sharedFile);

        const CliRun run = cli(QStringLiteral("a"), sync);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.said)) << (run.out + run.err).toStdString();
        const CliRun after = cli(QStringLiteral("a"), {QStringLiteral("summary")});
        EXPECT_EQ(after.out, before.out);
        EXPECT_EQ(localContents(), local);
        if (c.exitCode != 0) {
            EXPECT_EQ(fileBytes(sharedFile), hostile) << "nothing is written to the folder";
        } else {
            // Written back: the local database, without the copy's trigger or refused rows.
            sqlite3 *written = open(sharedFile);
            EXPECT_EQ(contents(written), local);
            EXPECT_EQ(count(written, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
            m_open.erase(std::find(m_open.begin(), m_open.end(), written));
            sqlite3_close_v2(written);
        }
    }
}
