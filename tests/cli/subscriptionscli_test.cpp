// mardel-cli subscriptions and export subscriptions, on the hand-computed business of
// tests/reports/subscriptionfixture.h imported through mardel-cli import.

#include "clirun.h"
#include "../reports/subscriptionfixture.h"
#include "testhome.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts with the database closed and a fresh home. It writes the fixture's
// exchange-rate table into the data folder and sets Currency to 1, the euro figures the checks
// expect.
class SubscriptionsCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared connection is closed before the home is reset, so a connection opened by an
        // earlier test does not outlive that test's home folder.
        Database::close();
        TestHome::reset();
        ASSERT_TRUE(m_files.isValid());
        // The exchange rates are in the cache: the import's conversion needs no network.
        QDir().mkpath(Paths::dataFolder());
        QFile rates(QDir(Paths::dataFolder()).filePath(QStringLiteral("eurofxref-hist.csv")));
        ASSERT_TRUE(rates.open(QIODevice::WriteOnly));
        // The rates go into the cache file name the import looks for. The QFile closes when SetUp
        // returns, before any CLI child reads it. sync persists the currency setting for those
        // children.
        rates.write(SubscriptionFixture::handComputedRates());
        Settings::setValue(QStringLiteral("Currency"), 1);
        Settings::sync();
    }

    // LC_ALL is forced so the child formats numbers with a comma thousands separator and a point
    // decimal, as in "€2,946.00" and "75.0 %". The rest of the environment is inherited.
    CliRun cli(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments, env);
    }

    // Each fixture file is written under its own name in m_files. Each QFile closes at the end of
    // its loop pass, so every file is complete before a single import call receives all the paths.
    QStringList importFixture()
    {
        QStringList paths;
        for (const auto &[name, bytes] : SubscriptionFixture::handComputedFiles()) {
            QFile file(QDir(m_files.path()).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            paths << file.fileName();
        }
        const CliRun run = cli(QStringList{QStringLiteral("import")} + paths);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return paths;
    }

    QTemporaryDir m_files;
};

TEST_F(SubscriptionsCliTest, PrintsTheFiguresAndExportsTheViewsCsv)
{
    // Before the import, subscriptions exits 1, so an empty database is reported as an error and
    // not as a table of zeros.
    EXPECT_EQ(cli({QStringLiteral("subscriptions"), QStringLiteral("--from"), QStringLiteral("2024-11-01"),
                   QStringLiteral("--to"), QStringLiteral("2024-11-30")})
                  .exitCode,
              1)
        << "nothing imported yet";
    importFixture();

    const CliRun run = cli({QStringLiteral("subscriptions"), QStringLiteral("--from"), QStringLiteral("2024-11-01"),
                         QStringLiteral("--to"), QStringLiteral("2024-11-30"), QStringLiteral("--by"), QStringLiteral("month")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Grouping by month over one month gives a single row. The output is therefore a "Period"
    // header followed by the November line.
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Period"))) << run.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("November"))) << run.out.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("€245.50"))) << lines[1].toStdString();
    // Each expected line is matched whole, spacing included, which fixes both the label column
    // width and the number format. ARR 2,946.00 is 12 × 245.50. The last line shows that paid
    // subscriptions in a currency without a rate are left out of MRR and named by currency.
    for (const char *expected : {"MRR                 €245.50  (+1.3 %)", "ARR                 €2,946.00",
                                 "Trial conversion    75.0 %", "Churn               9.7 %  (+9.7 pts)",
                                 "Cancellations by reason: Not given 2, Billing issue 1, Canceled 1",
                                 "MRR leaves out 3 paid subscriptions whose proceeds have no exchange rate: KZT"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(expected))) << expected << "\nin\n" << run.out.toStdString();

    const QString path = QDir(m_files.path()).filePath(QStringLiteral("subscriptions.csv"));
    const CliRun exported = cli({QStringLiteral("export"), QStringLiteral("subscriptions"), QStringLiteral("--from"),
                              QStringLiteral("2024-11-01"), QStringLiteral("--to"), QStringLiteral("2024-11-30"),
                              QStringLiteral("--by"), QStringLiteral("month"), QStringLiteral("--product"),
                              QStringLiteral("203"), QStringLiteral("--table"), QStringLiteral("subscriptions"), path});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty parts are skipped so the trailing newline adds no line. Two lines remain: the header
    // and the single product-203 row. Its pair 37.50 and 450.00 keeps the same one-to-twelve ratio
    // as MRR and ARR above.
    const QStringList csv = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 2);
    EXPECT_TRUE(csv[1].startsWith(QStringLiteral("\"Plan 203\",\"203\",\"Knots · 1 Year\",\"6\",\"6\""))) << csv[1].toStdString();
    EXPECT_TRUE(csv[1].contains(QStringLiteral("\"37.50\",\"450.00\""))) << csv[1].toStdString();

    // Each misuse must exit 2, distinct from the 1 of a command that fails, and the error text
    // must name the offending option or rule.
    const struct
    {
        QStringList arguments;
        const char *complaint;
    } misuses[] = {
        {{"export", "subscriptions", "--from", "2024-11-01", "--to", "2024-11-30", "--table", "apps", path}, "--table takes"},
        {{"subscriptions", "--from", "2024-11-01", "--to", "2024-11-30", "--by", "year"}, "--by takes"},
        {{"subscriptions", "--from", "2024-11-30", "--to", "2024-11-01"}, "--from is after --to"},
        {{"subscriptions", "--from", "2024-11-01", "--to", "2024-11-30", "--product", "x"}, "--product needs"},
    };
    for (const auto &misuse : misuses) {
        const CliRun wrong = cli(misuse.arguments);
        EXPECT_EQ(wrong.exitCode, 2) << misuse.complaint;
        EXPECT_TRUE(wrong.err.contains(QLatin1String(misuse.complaint))) << wrong.err.toStdString();
    }
}

} // namespace
