// The short form of the kill tests (mardel-reliability runs the long one): mardel-cli killed at
// seeded random moments of an import, of an old database's update, of a sync folder's merge and
// of the compaction of an older file.

#include "killscenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storage/sqlstatement.h"

#include <sqlite3.h>

namespace {

// Runs one scenario under the CLI built alongside the tests, inside the given work folder, with
// the given number of kills and the given seed.
KillRunResult killRun(KillScenario &scenario, const QString &work, int kills, quint32 seed)
{
    KillRunOptions options;
    options.cliPath = QStringLiteral(MARDEL_CLI_PATH);
    options.workFolder = work;
    options.kills = kills;
    options.seed = seed;
    // runKillTest times a complete run first and uses its figures as the reference for every
    // killed run that follows.
    return runKillTest(scenario, options);
}

} // namespace

TEST(KillTest, ImportKilledAnywhereKeepsWholeDaysAndFinishesOnTheNextRun)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    // An empty string back means the sample reports were written.
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 40, 3), QString());
    ImportKillScenario scenario(reports);
    // A fixed seed makes the kill moments the same on every run; failure messages carry the seed,
    // so a failure can be repeated.
    const KillRunResult result = killRun(scenario, work.path(), 4, 20261214);
    EXPECT_TRUE(result.ok()) << result.failures.join(QLatin1Char('\n')).toStdString();
    // Runs that finish before their moment are not counted as kills, so this checks that four runs
    // really were interrupted within the limited number of attempts.
    EXPECT_EQ(result.kills, 4);
}

TEST(KillTest, UpdateOfAnOldFileKilledAnywhereLosesNothing)
{
    QTemporaryDir work;
    UpdateKillScenario scenario(40, 100);
    const KillRunResult result = killRun(scenario, work.path(), 3, 20261214);
    EXPECT_TRUE(result.ok()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.kills, 3);
}

TEST(KillTest, MergeOfAPeersCopyKilledAnywhereKeepsWholeDaysAndFinishesOnTheNextRun)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 60, 6), QString());
    MergeKillScenario scenario(QStringLiteral(MARDEL_CLI_PATH), QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 15);
    const KillRunResult result = killRun(scenario, work.path(), 4, 20261214);
    EXPECT_TRUE(result.ok()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.kills, 4);
}

TEST(KillTest, CompactionOfAnOlderFileKilledAnywhereLosesNothing)
{
    QTemporaryDir work;
    CompactKillScenario scenario(60, 1500);
    const KillRunResult result = killRun(scenario, work.path(), 4, 20261214);
    EXPECT_TRUE(result.ok()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.kills, 4);
}

// The check after a kill must see half a day and a damaged file, or the kill tests prove nothing.
TEST(KillTest, CheckFindsHalfADayAndADamagedFile)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 3, 4), QString());
    ImportKillScenario scenario(reports);
    const QString home = work.filePath(QStringLiteral("home"));
    QString output;
    // A complete import gives the reference: three whole days.
    ASSERT_EQ(runCli(QStringLiteral(MARDEL_CLI_PATH), home, scenario.arguments(home), &output), 0) << output.toStdString();
    QString error;
    const KillFigures reference = scenario.figures(home, &error);
    ASSERT_EQ(reference.rowsPerDay.size(), 3);
    // An undamaged database must pass the check with no message.
    EXPECT_EQ(scenario.checkInterrupted(home, reference), QString());

    const QString path = KillScenario::databasePath(home);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // Deletes two rows of the earliest day, which leaves that day partial, as a run killed halfway
    // through the day would.
    ASSERT_TRUE(sqlExec(db, "DELETE FROM sales WHERE rowid IN (SELECT rowid FROM sales WHERE date = (SELECT MIN(date) FROM sales) LIMIT 2)"));
    sqlite3_close(db);
    // The check reports the day whose row count differs from the reference.
    EXPECT_TRUE(scenario.checkInterrupted(home, reference).contains(QLatin1String("the whole day has")));
    // The figures with their digest no longer equal the reference either.
    EXPECT_FALSE(scenario.figures(home, &error) == reference);

    // Pages overwritten in the middle of the file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    // Overwrites 8192 bytes starting at the middle of the file, over the pages stored there, so
    // the integrity check or the reads must fail.
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    // Any message counts, since the damage can surface in the integrity check, in a query, or in
    // the summary comparison.
    EXPECT_FALSE(scenario.checkInterrupted(home, reference).isEmpty());
}
