// The short form of the kill tests (mardel-reliability runs the long one): mardel-cli killed at
// seeded random moments of an import and of an old database's update.

#include "killscenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

KillRunResult killRun(KillScenario &scenario, const QString &work, int kills, quint32 seed)
{
    KillRunOptions options;
    options.cliPath = QStringLiteral(MARDEL_CLI_PATH);
    options.workFolder = work;
    options.kills = kills;
    options.seed = seed;
    return runKillTest(scenario, options);
}

} // namespace

TEST(KillTest, ImportKilledAnywhereKeepsWholeDaysAndFinishesOnTheNextRun)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 40, 3), QString());
    ImportKillScenario scenario(reports);
    const KillRunResult result = killRun(scenario, work.path(), 4, 20261214);
    EXPECT_TRUE(result.ok()) << result.failures.join(QLatin1Char('\n')).toStdString();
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
