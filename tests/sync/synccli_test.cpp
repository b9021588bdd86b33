#include "syncfixture.h"

#include <QProcess>
#include <QProcessEnvironment>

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
