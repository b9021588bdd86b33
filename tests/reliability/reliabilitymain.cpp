// mardel-reliability: the long form of the kill tests. Runs mardel-cli's import, the update of an
// old database, the merge of a peer's copy from a sync folder and the compaction of an older
// file, kills each at seeded random moments and checks what every kill left behind.

#include "killscenarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Printed to standard output with status 0 for -h or --help. Printed to standard error with status
// 2 for an unknown option, a bad value, or a scenario name that matches none of the four.
const char *const kHelp =
    "Usage: mardel-reliability [--kills N] [--seed S] [--scenario import|update|merge|compact|all] [--days D]\n"
    "                          [--merge-days M]\n"
    "\n"
    "Starts mardel-cli N times per scenario (default 200) and kills it with SIGKILL at a random\n"
    "moment of its run, chosen from the seed (default 1). After each kill the database must pass\n"
    "PRAGMA integrity_check and hold each report day wholly or not at all; a second run must\n"
    "then give exactly the figures of an uninterrupted run. Exit status 1 on any fault.\n"
    "  --days D        Report days imported by the import scenario (default 150)\n"
    "  --merge-days M  Report days of the peer's copy in the merge scenario, the first tenth of\n"
    "                  them in the local database already (default 1400: the merge adds more\n"
    "                  sales rows than one of its write transactions takes)\n";

void print(const QString &line)
{
    // Flushed after every line so that progress shows during a long run even when standard output
    // is a pipe or a file.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int kills = 200;
    int days = 150;
    int mergeDays = 1400;
    quint32 seed = 1;
    QString only = QStringLiteral("all");
    const QStringList args = app.arguments().mid(1);
    // Each option that takes a value consumes the next argument. A missing value is an empty
    // string, which fails toInt or toUInt. --scenario takes any text here; an unknown name only
    // shows up later, when no scenario is chosen.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = true;
        if (a == QLatin1String("--kills"))
            kills = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--seed"))
            seed = value.toUInt(&ok), ++i;
        else if (a == QLatin1String("--days"))
            days = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--merge-days"))
            mergeDays = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--scenario"))
            only = value, ++i;
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::printf("%s", kHelp);
            return 0;
        } else
            ok = false;
        // Checked after every argument, so the last value given for an option is the one that
        // counts. --merge-days must be at least 20, since the local database gets mergeDays / 10
        // of them.
        if (!ok || kills < 1 || days < 1 || mergeDays < 20) {
            std::fprintf(stderr, "%s", kHelp);
            return 2;
        }
    }

    // One temporary folder holds the report folders, the pristine files and every run's home, and
    // it is removed when main returns.
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    std::vector<std::unique_ptr<KillScenario>> scenarios;
    // Reports are written only for the scenarios that read them. Import and merge each get their
    // own folder, both made from the same seed.
    if (only == QLatin1String("all") || only == QLatin1String("import")) {
        const QString error = writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, days, seed);
        if (!error.isEmpty()) {
            print(error);
            return 1;
        }
        scenarios.push_back(std::make_unique<ImportKillScenario>(reports));
    }
    if (only == QLatin1String("all") || only == QLatin1String("update"))
        scenarios.push_back(std::make_unique<UpdateKillScenario>(90, 100));
    if (only == QLatin1String("all") || only == QLatin1String("merge")) {
        const QString peerReports = work.filePath(QStringLiteral("peer-reports"));
        QDir().mkpath(peerReports);
        const QString error = writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), peerReports, mergeDays, seed);
        if (!error.isEmpty()) {
            print(error);
            return 1;
        }
        // The local database starts with a tenth of the peer's days; the default of 1400 gives
        // 140.
        scenarios.push_back(std::make_unique<MergeKillScenario>(QStringLiteral(MARDEL_CLI_PATH), QStringLiteral(MARDEL_SAMPLEDATA_PATH),
                                                                peerReports, mergeDays / 10));
    }
    if (only == QLatin1String("all") || only == QLatin1String("compact"))
        scenarios.push_back(std::make_unique<CompactKillScenario>(120, 2000));
    // Reached only when --scenario names none of all, import, update, merge or compact.
    if (scenarios.empty()) {
        std::fprintf(stderr, "%s", kHelp);
        return 2;
    }

    int failures = 0;
    // Scenarios run one after another with the same seed, kill count and work folder. The faults
    // of all of them are added up.
    for (const auto &scenario : scenarios) {
        KillRunOptions options;
        options.cliPath = QStringLiteral(MARDEL_CLI_PATH);
        options.workFolder = work.path();
        options.kills = kills;
        options.seed = seed;
        options.log = print;
        const KillRunResult result = runKillTest(*scenario, options);
        print(QStringLiteral("%1: %2 kills, %3 runs ended before their kill, uninterrupted run %4 ms, %5 faults")
                  .arg(scenario->name()).arg(result.kills).arg(result.finishedEarly).arg(result.referenceMs)
                  .arg(result.failures.size()));
        failures += int(result.failures.size());
    }
    // Exit status 1 as soon as any scenario found a fault.
    return failures == 0 ? 0 : 1;
}
