// mardel-cli run as a child process, in the test's private home (data and settings folders).

#include "clirun.h"
#include "httpserver.h"
#include "olddatabase.h"
#include "testhome.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "storage/database.h"
#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Test processes run side by side on one keyring: each uses Apple IDs of its own.
const QString kMe = QStringLiteral("me-%1@example.com").arg(QCoreApplication::applicationPid());
// Second account ID, made distinct per process like the first.
const QString kSecondId = QStringLiteral("second-%1@example.com").arg(QCoreApplication::applicationPid());

// A layout B report line: SKU, developer, name, type, units, royalty, dates, currency, country,
// Apple identifier, price.
QString line(const QString &appleId, const QString &type, int units, const QString &royalty,
             const QString &day, const QString &currency = QStringLiteral("USD"),
             const QString &country = QStringLiteral("US"))
{
    // Eighteen fields. Begin and end date are both day, customer and proceeds currency are both
    // currency, and the title "Product <id>" is what later export headers show.
    return QStringList{QStringLiteral("APPLE"), QStringLiteral("US"), QStringLiteral("SKU") + appleId,
                       QStringLiteral("Dev"), QStringLiteral("Product ") + appleId, QStringLiteral("1.0"), type,
                       QString::number(units), royalty, day, day, currency, country, currency, appleId,
                       QStringLiteral("0.99"), QString(), QString()}
        .join(QLatin1Char('\t'));
}

QByteArray report(const QStringList &lines)
{
    // A header line, then each line ended by a newline; with no lines the result is the header
    // followed by an empty line.
    return (QStringLiteral("Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\t"
                           "Units\tDeveloper Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\t"
                           "Currency of Proceeds\tApple Identifier\tCustomer Price\tPromo Code\tParent Identifier\n")
            + lines.join(QLatin1Char('\n')) + QLatin1Char('\n'))
        .toUtf8();
}

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops the process's shared database handle before the home is reset, so later use opens
        // the database afresh.
        Database::close();
        TestHome::reset();
        ASSERT_TRUE(m_files.isValid());
        // The built tool's path is fixed at compile time; without the file every test would fail
        // for the wrong reason.
        ASSERT_TRUE(QFile::exists(QStringLiteral(MARDEL_CLI_PATH)));
    }
    // Closes the shared handle so no test leaves it open for the next.
    void TearDown() override { Database::close(); }

    CliRun cli(const QStringList &arguments, const QByteArray &input = QByteArray(),
            const QProcessEnvironment &extra = QProcessEnvironment())
    {
        // The child inherits this process's environment with a fixed locale, so number and
        // currency formats such as 1,244 are the same on every machine; entries in extra override
        // both.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        // Runs the tool with input on standard input and returns its exit code and both outputs.
        return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments, env, input);
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        // Files go in the fixture's temporary folder; a failed open is recorded but the path is
        // still returned.
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Two days of one app and one in-app purchase: 5 December 2012 holds 1234 paid units at
    // 0.70, 5 free ones, 2 updates and a refund; 6 December 10 purchases at 0.48 EUR.
    void importTwoDays()
    {
        // Five rows in all, four on the first day and one on the second; later checks count on
        // that 5.
        const QString d5 = QStringLiteral("12/05/2012");
        const QString d6 = QStringLiteral("12/06/2012");
        const QString first = writeFile(QStringLiteral("d5.txt"),
                                        report({line(QStringLiteral("400100"), QStringLiteral("1"), 1234, QStringLiteral("0.70"), d5),
                                                line(QStringLiteral("400100"), QStringLiteral("1"), 5, QStringLiteral("0"), d5),
                                                line(QStringLiteral("400100"), QStringLiteral("7"), 2, QStringLiteral("0"), d5),
                                                line(QStringLiteral("400100"), QStringLiteral("1"), -1, QStringLiteral("0.70"), d5)}));
        const QString second = writeFile(QStringLiteral("d6.txt"),
                                         report({line(QStringLiteral("400200"), QStringLiteral("IA1"), 10, QStringLiteral("0.48"), d6,
                                                      QStringLiteral("EUR"), QStringLiteral("DE"))}));
        // Both files in one import. A failure here stops the calling test only through its
        // ASSERT_NO_FATAL_FAILURE wrapper.
        ASSERT_EQ(cli({QStringLiteral("import"), first, second}).exitCode, 0);
    }

    static QString settingsFileContent()
    {
        // Reads the raw native settings file of the application's scope, so a test can search it
        // for text that must not be there; a missing file gives an empty string.
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mardel"),
                             QStringLiteral("Mardel")).fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static qint64 salesRows(const char *where = "1")
    {
        // The condition is spliced into the SQL as given. The default 1 counts every row, and a
        // statement with no result row yields -1.
        SqlStatement s(Database::sharedDatabase(), QStringLiteral("SELECT COUNT(*) FROM sales WHERE %1").arg(QLatin1String(where)));
        const qint64 n = s.next() ? s.columnInt64(0) : -1;
        return n;
    }
    // What the child wrote to the settings file, read afresh.
    static QVariant setting(const QString &name)
    {
        // Resetting drops cached values, so the read reflects what the child process wrote.
        Settings::reset();
        return Settings::value(name);
    }

    // Temporary folder for input and export files, removed when the fixture ends.
    QTemporaryDir m_files;
};

// ---------------------------------------------------------------------------------------------

TEST_F(CliTest, HelpOnTheToolAndEveryCommand)
{
    // Every way of asking for help: alone, as a command, for a named command, and for each
    // subcommand.
    const QList<QStringList> asks = {
        {QStringLiteral("--help")}, {QStringLiteral("-h")}, {QStringLiteral("help")},
        {QStringLiteral("help"), QStringLiteral("totals")}, {QStringLiteral("import"), QStringLiteral("--help")},
        {QStringLiteral("summary"), QStringLiteral("--help")}, {QStringLiteral("totals"), QStringLiteral("-h")},
        {QStringLiteral("download"), QStringLiteral("--help")}, {QStringLiteral("account"), QStringLiteral("--help")},
        {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--help")},
        {QStringLiteral("account"), QStringLiteral("list"), QStringLiteral("--help")},
        {QStringLiteral("account"), QStringLiteral("remove"), QStringLiteral("--help")},
    };
    for (const QStringList &ask : asks) {
        const CliRun run = cli(ask);
        EXPECT_EQ(run.exitCode, 0) << ask.join(' ').toStdString();
        // Help goes to standard output with status 0, and nothing goes to standard error.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: mardel-cli"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // A command's help names it; the tool's help lists every command and every kind of export.
    EXPECT_TRUE(cli({QStringLiteral("totals"), QStringLiteral("--help")}).out.contains(QStringLiteral("--from YYYY-MM-DD")));
    const QString tool = cli({QStringLiteral("--help")}).out;
    for (const char *command : {"import", "summary", "totals", "download", "account"})
        EXPECT_TRUE(tool.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    for (const char *kind : {"dashboard", "product", "geography", "compare", "ranks", "reviews", "ratings"})
        EXPECT_TRUE(tool.contains(QLatin1String(kind))) << kind;
}

// Every help ends with the options its command takes, each of them.
TEST_F(CliTest, EveryHelpListsItsOptions)
{
    // A command path and the options its help must name.
    const struct {
        QStringList ask;
        QStringList options;
    } cases[] = {
        {{"import"}, {}},
        {{"summary"}, {"--product"}},
        {{"totals"}, {"--from", "--to", "--product"}},
        {{"download"}, {"--days", "--no-notifications"}},
        {{"account"}, {}},
        {{"account", "add"}, {"--replace"}},
        {{"account", "add-key"}, {"--key-file"}},
        {{"account", "list"}, {}},
        {{"account", "remove"}, {}},
        {{"schedule"}, {}},
        {{"money"}, {"--from", "--to", "--by", "--product"}},
        {{"reviews"}, {"--quiet", "--no-notifications"}},
        {{"ranks"}, {"--quiet", "--no-notifications"}},
        {{"select"}, {"--list", "--add", "--remove"}},
        {{"rates"}, {}},
        {{"sync"}, {"--folder", "--no-notifications"}},
        {{"export"}, {"--from", "--to", "--by", "--product", "--tab", "--series", "--chart"}},
        {{"export", "dashboard"}, {"--from", "--to", "--by", "--product"}},
        {{"export", "product"}, {"--product", "--tab", "--from", "--to", "--by"}},
        {{"export", "geography"}, {"--from", "--to"}},
        {{"export", "compare"}, {"--series", "--from", "--to", "--by"}},
        {{"export", "ranks"}, {"--product", "--chart", "--from", "--to"}},
        {{"export", "reviews"}, {"--product"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ask.join(QLatin1Char(' ')).toStdString());
        // Each case's words followed by --help.
        const CliRun run = cli(QStringList(c.ask) << QStringLiteral("--help"));
        EXPECT_EQ(run.exitCode, 0);
        // The last Options heading starts the option list, so mentions in the usage text above it
        // do not count.
        const qsizetype at = run.out.lastIndexOf(QStringLiteral("\nOptions"));
        ASSERT_GE(at, 0) << run.out.toStdString();
        const QString options = run.out.mid(at);
        // --help is expected in every list, and each option must follow a space, as at the start
        // of an option entry.
        for (const QString &option : c.options + QStringList{QStringLiteral("--help")})
            EXPECT_TRUE(options.contains(QLatin1Char(' ') + option)) << option.toStdString();
    }
    // A kind's help is its own, not the list of kinds.
    EXPECT_TRUE(cli({QStringLiteral("export"), QStringLiteral("ranks"), QStringLiteral("--help")})
                    .out.startsWith(QStringLiteral("Usage: mardel-cli export ranks")));
}

// What the exit status and the message say, for mistakes (2) and for what cannot be done (1).
TEST_F(CliTest, ExitStatusAndReasonOfEveryRefusal)
{
    // Five rows to refuse against, so the end can show that no refused run changed them.
    ASSERT_NO_FATAL_FAILURE(importTwoDays());
    const QString oneLine = writeFile(QStringLiteral("notes.txt"), QByteArray("Remember to renew the certificate\n"));
    const QString empty = writeFile(QStringLiteral("empty.txt"), QByteArray());
    // report({}) ends with a blank line; trimming and adding one newline leaves the header line
    // alone. The name has the form of a daily report file.
    const QString headerOnly = writeFile(QStringLiteral("S_D_1_20121207.txt"), report({}).trimmed() + '\n');
    const QString range[] = {QStringLiteral("--from"), QStringLiteral("2012-12-05"), QStringLiteral("--to"),
                             QStringLiteral("2012-12-06")};
    // The range the refusals use, covering both imported days.
    const QStringList days(std::begin(range), std::end(range));
    // A path whose parent folder does not exist, so opening it for writing fails.
    const QString unwritable = QStringLiteral("/nonexistent-folder/x.csv");
    const struct {
        QStringList arguments;
        int exitCode;
        QString message; // on standard error
    } cases[] = {
        {{"--frobnicate"}, 2, "mardel-cli: unknown option --frobnicate"},
        {{"frobnicate"}, 2, "mardel-cli: unknown command frobnicate"},
        {{"help", "--frobnicate"}, 2, "mardel-cli: unknown option --frobnicate"},
        {{"summary", "--frobnicate"}, 2, "mardel-cli summary: unknown option --frobnicate"},
        {{"account", "--frobnicate"}, 2, "mardel-cli account: unknown option --frobnicate"},
        {{"account", "frobnicate"}, 2, "mardel-cli account: unknown account command frobnicate"},
        {{"schedule", "--frobnicate"}, 2, "mardel-cli schedule: unknown option --frobnicate"},
        {{"select", "--frobnicate"}, 2, "mardel-cli select: unknown option --frobnicate"},
        {{"export", "frobnicate"}, 2,
         "name the view to export: dashboard, product, geography, compare, ranks, reviews, ratings"},
        {{"summary", "--product", "999"}, 1, "mardel-cli: no product with the Apple identifier 999"},
        {QStringList{"totals", "--product=999"} + days, 1, "mardel-cli: no product with the Apple identifier 999"},
        {QStringList{"money", "--product", "999"} + days, 1, "mardel-cli: no product with the Apple identifier 999"},
        {QStringList{"export", "dashboard", "--product", "999"} + days << "x.csv", 1,
         "mardel-cli: no product with the Apple identifier 999"},
        {{"import", oneLine}, 1, oneLine + ": not a daily sales report: its first line is not a report header"},
        {{"import", empty}, 1, empty + ": not a daily sales report: the file is empty"},
        {QStringList{"export", "geography"} + days << unwritable, 1,
         "mardel-cli: cannot write " + unwritable + ": "},
    };
    // For each refusal: the expected status, the message somewhere on standard error, and nothing
    // on standard output.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // The system's reason follows "cannot write FILE: ".
    const CliRun unwritten = cli(QStringList{QStringLiteral("export"), QStringLiteral("geography")} + days << unwritable);
    // The trimmed error must be longer than the prefix, so some reason text follows it.
    EXPECT_GT(unwritten.err.trimmed().size(), (QStringLiteral("mardel-cli: cannot write ") + unwritable + ": ").size());

    // A report without data lines is still a report; nothing was refused.
    const CliRun header = cli({QStringLiteral("import"), headerOnly});
    EXPECT_EQ(header.exitCode, 0) << header.err.toStdString();
    EXPECT_EQ(header.out, headerOnly + QStringLiteral(": 0 lines imported\n"));
    // Five is the count importTwoDays left; the header-only report and every refusal added none.
    EXPECT_EQ(salesRows(), 5) << "the refused files changed nothing";
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndNeverWaitForInput)
{
    // Each is an argument mistake. They include no arguments at all, an unknown command, import
    // without files, an unknown option, a non-numeric product, a surplus argument, and a range
    // missing an end or a value. They also include a date in another form, a backward range, and
    // account or maintenance commands with missing or extra words.
    const QList<QStringList> wrong = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("import")},
        {QStringLiteral("import"), QStringLiteral("--fast"), QStringLiteral("a.txt")},
        {QStringLiteral("summary"), QStringLiteral("--product"), QStringLiteral("abc")},
        {QStringLiteral("summary"), QStringLiteral("extra")},
        {QStringLiteral("totals"), QStringLiteral("--from"), QStringLiteral("2024-01-01")},
        {QStringLiteral("totals"), QStringLiteral("--from"), QStringLiteral("01/02/2024"), QStringLiteral("--to"), QStringLiteral("2024-01-05")},
        {QStringLiteral("totals"), QStringLiteral("--from"), QStringLiteral("2024-01-05"), QStringLiteral("--to"), QStringLiteral("2024-01-01")},
        {QStringLiteral("totals"), QStringLiteral("--to")},
        {QStringLiteral("account")},
        {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("only-id@example.com")},
        {QStringLiteral("account"), QStringLiteral("forget"), QStringLiteral("x")},
        {QStringLiteral("download"), QStringLiteral("now")},
        {QStringLiteral("compact"), QStringLiteral("now")},
    };
    for (const QStringList &args : wrong) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
        // A usage error prints only to standard error.
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
}

// One line per file; a file that cannot be read, or whose dates cannot be read, is named on
// standard error, the others are still imported, and the exit status says so.
TEST_F(CliTest, ImportReportsEveryFileAndFailsForUnreadableOnes)
{
    const QString day = QStringLiteral("12/05/2012");
    // Two good lines: a paid line and an update line.
    const QString first = writeFile(QStringLiteral("first.txt"),
                                    report({line(QStringLiteral("400100"), QStringLiteral("1"), 3, QStringLiteral("0.70"), day),
                                            line(QStringLiteral("400100"), QStringLiteral("7"), 2, QStringLiteral("0"), day)}));
    // Dates in year-month-day form, which the report lines otherwise never use; the file name
    // holds a space.
    const QString badDates = writeFile(QStringLiteral("bad dates.txt"),
                                       report({line(QStringLiteral("400200"), QStringLiteral("1"), 1, QStringLiteral("0.70"), QStringLiteral("2012-12-05"))}));
    const QString missing = QDir(m_files.path()).filePath(QStringLiteral("missing.txt"));
    // One good line plus a two-column total line, which is skipped as too short while the file
    // still counts as imported.
    const QString withShort = writeFile(QStringLiteral("short.txt"),
                                        report({line(QStringLiteral("400300"), QStringLiteral("1F"), 4, QStringLiteral("0"), day),
                                                QStringLiteral("Total\t4")}));

    // Files in the order good, bad dates, missing, and good with a short line.
    CliRun run = cli({QStringLiteral("import"), first, badDates, missing, withShort});
    EXPECT_EQ(run.exitCode, 1);
    // Standard output has one line per imported file, in argument order; the refused files get
    // none.
    EXPECT_EQ(run.out, QStringLiteral("%1: 2 lines imported\n%2: 1 lines imported; 1 line skipped: too few columns\n")
                           .arg(first, withShort));
    // Two error lines, one per refused file, in argument order.
    const QStringList errors = run.err.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(errors.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(badDates + QStringLiteral(": "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("dates")));
    EXPECT_TRUE(errors[1].startsWith(missing + QStringLiteral(": "))) << errors[1].toStdString();

    // Two rows come from the first file and one from the short one; the bad-dates file added
    // nothing.
    EXPECT_EQ(salesRows(), 3);
    EXPECT_EQ(salesRows("apple_id = '400200'"), 0);

    // Importing the good files again changes nothing and succeeds.
    Database::close();
    run = cli({QStringLiteral("import"), first, withShort});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Still 3 rows: importing the same lines again adds no duplicates.
    EXPECT_EQ(salesRows(), 3);
}

// A folder stands for the reports in it and its subfolders; a folder without any is an error.
TEST_F(CliTest, ImportTakesFoldersOfReports)
{
    const QDir files(m_files.path());
    ASSERT_TRUE(files.mkpath(QStringLiteral("2012/december")));
    ASSERT_TRUE(files.mkpath(QStringLiteral("empty")));
    // One report in a subfolder, one directly in the folder, and a file that is no report.
    const QString fifth = writeFile(QStringLiteral("2012/december/S_D_1_20121205.txt"),
                                    report({line(QStringLiteral("400100"), QStringLiteral("1"), 3, QStringLiteral("0.70"),
                                                 QStringLiteral("12/05/2012"))}));
    const QString sixth = writeFile(QStringLiteral("2012/S_D_1_20121206.txt"),
                                    report({line(QStringLiteral("400100"), QStringLiteral("1"), 2, QStringLiteral("0.70"),
                                                 QStringLiteral("12/06/2012"))}));
    writeFile(QStringLiteral("2012/notes.md"), QByteArray("not a report"));
    const QString empty = files.filePath(QStringLiteral("empty"));

    // A folder with reports and an empty folder in one import.
    const CliRun run = cli({QStringLiteral("import"), files.filePath(QStringLiteral("2012")), empty});
    EXPECT_EQ(run.exitCode, 1);
    // Both reports are found, with the one directly in the folder listed first; notes.md gets no
    // line.
    EXPECT_EQ(run.out, QStringLiteral("%1: 1 lines imported\n%2: 1 lines imported\n").arg(sixth, fifth));
    // The folder without reports is an error, so the status is 1 even though the other folder was
    // imported.
    EXPECT_TRUE(run.err.startsWith(empty + QStringLiteral(": no report files"))) << run.err.toStdString();
    EXPECT_EQ(salesRows(), 2);
}

// The sidebar's long summary line and the tab-separated totals, checked against figures worked
// out by hand, in two display currencies.
TEST_F(CliTest, SummaryAndTotalsGiveTheFiguresOfTheRows)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());

    // Revenue in dollars: 1234 × 0.70 − 0.70 + 10 × 0.70 = 870.10.
    EXPECT_EQ(cli({QStringLiteral("summary")}).out,
              QStringLiteral("5 downloads, 1,244 sales, 2 updates, 1 refunds, $870.10\n"));
    // The in-app purchase alone: 10 sales at 0.70 each, $7.00.
    EXPECT_EQ(cli({QStringLiteral("summary"), QStringLiteral("--product"), QStringLiteral("400200")}).out,
              QStringLiteral("0 downloads, 10 sales, 0 updates, 0 refunds, $7.00\n"));

    // Runs totals over a range, optionally for one product, expects success and returns standard
    // output.
    const auto totals = [this](const char *from, const char *to, const QString &product = QString()) {
        QStringList args{QStringLiteral("totals"), QStringLiteral("--from"), QLatin1String(from), QStringLiteral("--to"), QLatin1String(to)};
        if (!product.isEmpty())
            args << QStringLiteral("--product") << product;
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    // Columns are total, downloads, sales, updates, refunds and revenue. The first day alone gives
    // 1234 + 5 + 2 + 1 = 1242 and 1234 × 0.70 − 0.70 = 863.10.
    EXPECT_EQ(totals("2012-12-05", "2012-12-05"), QStringLiteral("1242\t5\t1234\t2\t1\t863.10\n"));
    // The whole month adds the second day's 10 sales: 1252, 1244 and 870.10.
    EXPECT_EQ(totals("2012-12-01", "2012-12-31"), QStringLiteral("1252\t5\t1244\t2\t1\t870.10\n"));
    EXPECT_EQ(totals("2012-12-01", "2012-12-31", QStringLiteral("400200")), QStringLiteral("10\t0\t10\t0\t0\t7.00\n"));
    // A range without rows gives a line of zeros, not an empty output.
    EXPECT_EQ(totals("2013-01-01", "2013-12-31"), QStringLiteral("0\t0\t0\t0\t0\t0.00\n"));

    // Euros: 1243 × 0.48 = 596.64.
    Settings::setValue(QStringLiteral("Currency"), 1);
    Settings::sync();
    EXPECT_EQ(cli({QStringLiteral("summary")}).out,
              QStringLiteral("5 downloads, 1,244 sales, 2 updates, 1 refunds, €596.64\n"));
    // The euro totals across both days match the summary's euro figure.
    EXPECT_EQ(totals("2012-12-05", "2012-12-06"), QStringLiteral("1252\t5\t1244\t2\t1\t596.64\n"));
}

// Another process holding the database (BEGIN EXCLUSIVE) stops the command with a message; the
// file keeps every sale.
TEST_F(CliTest, LockedDatabaseStopsTheCommandAndKeepsEverySale)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());
    // Row count before the lock, to compare afterwards.
    const qint64 before = salesRows();
    ASSERT_GT(before, 0);
    Database::close();
    // A second connection of the test's own, separate from the shared handle, takes an exclusive
    // lock.
    sqlite3 *other = Database::openPrivate(Database::defaultPath());
    ASSERT_TRUE(sqlExec(other, "BEGIN EXCLUSIVE"));

    // The command must stop at the lock with status 1 and an explanation, and print nothing to
    // standard output.
    const CliRun run = cli({QStringLiteral("summary")});
    // The lock is released and the connection closed before salesRows opens the shared handle.
    sqlExec(other, "ROLLBACK");
    sqlite3_close_v2(other);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("locked by another program"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(salesRows(), before);
    // No Backup folder appears beside the database file.
    EXPECT_FALSE(QDir(QFileInfo(Database::defaultPath()).path()).exists(QStringLiteral("Backup")));
}

TEST_F(CliTest, FileThatIsNoDatabaseIsLeftAsItWas)
{
    // Text shaped like a report line, repeated so the file has some size, written where the
    // database belongs.
    const QByteArray text = QByteArray("Provider\tUnits\nAPPLE\t3\n").repeated(300);
    QDir().mkpath(QFileInfo(Database::defaultPath()).path());
    {
        QFile file(Database::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The tool refuses the file as not being its database.
    const CliRun run = cli({QStringLiteral("summary")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a Mardel database"))) << run.err.toStdString();
    QFile file(Database::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes are exactly as written.
    EXPECT_EQ(file.readAll(), text);
}

TEST_F(CliTest, ExportDashboardWritesWhatTheViewExports)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());

    const QString out = QDir(m_files.path()).filePath(QStringLiteral("dashboard.csv"));
    // Removes any earlier output first, so a refused run cannot pass on a stale file; returns the
    // file's text or an empty string.
    const auto exportCsv = [&](const QStringList &extra) {
        QFile::remove(out);
        const CliRun run = cli(QStringList{QStringLiteral("export"), QStringLiteral("dashboard"), QStringLiteral("--from"),
                                           QStringLiteral("2012-12-04"), QStringLiteral("--to"), QStringLiteral("2012-12-06")}
                               + extra + QStringList{out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // By day, rows run newest first and a day without sales still gets a zero row. Revenue drops
    // trailing zeros, as in 863.1 and 7.
    EXPECT_EQ(exportCsv({QStringLiteral("--by"), QStringLiteral("day")}),
              QStringLiteral("\"DATE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n"
                             "\"2012-12-06\",\"10\",\"0\",\"0\",\"0\",\"10\",\"7\"\n"
                             "\"2012-12-05\",\"1242\",\"5\",\"1\",\"2\",\"1234\",\"863.1\"\n"
                             "\"2012-12-04\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"\n"));
    // By month for the in-app purchase alone gives a single row, dated by the range's first day.
    const QString byProduct = exportCsv({QStringLiteral("--by"), QStringLiteral("month"), QStringLiteral("--product"),
                                         QStringLiteral("400200")});
    EXPECT_EQ(byProduct, QStringLiteral("\"DATE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n"
                                        "\"2012-12-04\",\"10\",\"0\",\"0\",\"0\",\"10\",\"7\"\n"));

    const CliRun wrong = cli({QStringLiteral("export"), QStringLiteral("dashboard"), QStringLiteral("--from"), QStringLiteral("2012-12-04"),
                              QStringLiteral("--to"), QStringLiteral("2012-12-06"), QStringLiteral("--by"), QStringLiteral("year"), out});
    // year is not a period the export accepts, so this is a usage mistake.
    EXPECT_EQ(wrong.exitCode, 2);
    const CliRun unwritable = cli({QStringLiteral("export"), QStringLiteral("dashboard"), QStringLiteral("--from"), QStringLiteral("2012-12-04"),
                                   QStringLiteral("--to"), QStringLiteral("2012-12-06"), QStringLiteral("/nonexistent-folder/x.csv")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("cannot write")));
}

TEST_F(CliTest, ExportProductAndGeographyWriteWhatTheViewsExport)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());

    // Output file shared by every exportCsv run.
    const QString out = QDir(m_files.path()).filePath(QStringLiteral("view.csv"));
    const auto exportCsv = [&](const QStringList &arguments, int expectedExit = 0) {
        QFile::remove(out);
        const CliRun run = cli(QStringList{QStringLiteral("export")} + arguments + QStringList{out});
        EXPECT_EQ(run.exitCode, expectedExit) << run.err.toStdString();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QStringList range{QStringLiteral("--from"), QStringLiteral("2012-12-04"), QStringLiteral("--to"),
                            QStringLiteral("2012-12-06")};
    // Header of a country table: name and code, then the same figures as the period tables.
    const QString countryHeader =
        QStringLiteral("\"NAME\",\"CODE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n");

    // Geography: all products by country, the largest total first.
    EXPECT_EQ(exportCsv(QStringList{QStringLiteral("geography")} + range),
              countryHeader + QStringLiteral("\"United States\",\"US\",\"1242\",\"5\",\"1\",\"2\",\"1234\",\"863.1\"\n"
                                             "\"Germany\",\"DE\",\"10\",\"0\",\"0\",\"0\",\"10\",\"7\"\n"));
    // A product's map tab: its own countries; any other tab: its period rows.
    EXPECT_EQ(exportCsv(QStringList{QStringLiteral("product"), QStringLiteral("--product"), QStringLiteral("400200"),
                                    QStringLiteral("--tab"), QStringLiteral("map")} + range),
              countryHeader + QStringLiteral("\"Germany\",\"DE\",\"10\",\"0\",\"0\",\"0\",\"10\",\"7\"\n"));
    // Options may come before the view's name, and --product may take its value after an equals
    // sign; by week, both days fall in one row.
    EXPECT_EQ(exportCsv(range + QStringList{QStringLiteral("product"), QStringLiteral("--product=400100"), QStringLiteral("--by"),
                                            QStringLiteral("week")}),
              QStringLiteral("\"DATE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n"
                             "\"2012-12-04\",\"1242\",\"5\",\"1\",\"2\",\"1234\",\"863.1\"\n"));

    // Mistakes in the arguments exit with 2, an unknown product or an unwritable file with 1.
    const struct {
        QStringList arguments;
        int exitCode;
    } failures[] = {
        {QStringList{QStringLiteral("product")} + range, 2},
        {QStringList{QStringLiteral("product"), QStringLiteral("--product"), QStringLiteral("400100"), QStringLiteral("--tab"),
                     QStringLiteral("info")} + range, 2},
        {QStringList{QStringLiteral("product"), QStringLiteral("--product"), QStringLiteral("999")} + range, 1},
        {QStringList{QStringLiteral("geography"), QStringLiteral("--by"), QStringLiteral("day")} + range, 2},
    };
    // A product export without --product or with a tab it lacks is a usage mistake; an unknown
    // product cannot be done. Each failure must leave no output file.
    for (const auto &c : failures) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_TRUE(exportCsv(c.arguments, c.exitCode).isEmpty());
    }
    const CliRun unwritable = cli(QStringList{QStringLiteral("export"), QStringLiteral("geography")} + range
                                  + QStringList{QStringLiteral("/nonexistent-folder/x.csv")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("cannot write")));
}

// Without a keyring nothing is stored: no password anywhere else, and no account half-added.
TEST_F(CliTest, AccountAddWithoutAKeyringStoresNothing)
{
    QProcessEnvironment noBus;
    // Points the session bus at a socket that does not exist, so no Secret Service can be reached.
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/mardel-test-bus"));
    // The password comes from standard input.
    const CliRun run = cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("me@example.com"), QStringLiteral("8001")},
                        "hunter2 secret\n", noBus);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
    // No Accounts entry was written, and the password text appears nowhere in the settings file.
    EXPECT_FALSE(setting(QStringLiteral("Accounts")).isValid());
    EXPECT_FALSE(settingsFileContent().contains(QStringLiteral("hunter2")));

    const CliRun list = cli({QStringLiteral("account"), QStringLiteral("list")}, QByteArray(), noBus);
    EXPECT_EQ(list.exitCode, 0);
    // With no account stored, list succeeds and prints nothing.
    EXPECT_TRUE(list.out.isEmpty());
    const CliRun download = cli({QStringLiteral("download")}, QByteArray(), noBus);
    EXPECT_EQ(download.exitCode, 1);
    EXPECT_TRUE(download.err.contains(QStringLiteral("No accounts")));
}

// ---------------------------------------------------------------------------------------------
// With a keyring (a private one under scripts/with-test-services).

class KeyringCliTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Without a keyring these tests are skipped, not failed.
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
    }
    void TearDown() override
    {
        // Deletes both test IDs' keyring items so nothing stays behind on the shared keyring.
        for (const QString &id : {kMe, kSecondId})
            KTKeychain::deleteKeychainPasswordForLabel(QStringLiteral("Mardel: iTunes Connect"), id);
        CliTest::TearDown();
    }
    static QString stored(const QString &appleId)
    {
        // The password stored in the keyring for an account ID, empty if there is none.
        return KTKeychain::passwordForLabel(QStringLiteral("Mardel: iTunes Connect"), appleId);
    }
};

TEST_F(KeyringCliTest, AccountsAreKeptInTheSettingsAndPasswordsOnlyInTheKeyring)
{
    // A password with non-ASCII letters, a space, a tab, & and = must come back unchanged. Only
    // the first input line is read, so the second line is ignored.
    const QString password = QStringLiteral("pä55 wörd\t&=ok");
    CliRun run = cli({QStringLiteral("account"), QStringLiteral("add"), kMe, QStringLiteral("80012345")},
                  password.toUtf8() + "\nsecond line\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(stored(kMe), password);

    // An Apple ID that an account already has is refused: neither password nor vendor changes.
    run = cli({QStringLiteral("account"), QStringLiteral("add"), kMe, QStringLiteral("80099999")},
              "new pass\r\n");
    // A different vendor and password for the same ID: refused with status 1, and the message
    // points at --replace.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Another account already has the Apple ID %1").arg(kMe)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("--replace")));
    EXPECT_EQ(stored(kMe), password);
    // list prints the ID, the vendor and whether a password is stored, tab-separated.
    EXPECT_EQ(cli({QStringLiteral("account"), QStringLiteral("list")}).out,
              kMe + QStringLiteral("\t80012345\tpassword stored\n"));

    // Changing the password and vendor on purpose keeps one account and one item.
    run = cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--replace"), kMe, QStringLiteral("80099999")},
              "new pass\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The CRLF line end is stripped from the stored password.
    EXPECT_EQ(stored(kMe), QStringLiteral("new pass"));
    // An empty password adds nothing.
    run = cli({QStringLiteral("account"), QStringLiteral("add"), kSecondId, QStringLiteral("1")}, "");
    // Empty input means an empty password: status 1 and no second account.
    EXPECT_EQ(run.exitCode, 1);

    run = cli({QStringLiteral("account"), QStringLiteral("list")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kMe + QStringLiteral("\t80099999\tpassword stored\n"));
    const QVariantList accounts = setting(QStringLiteral("Accounts")).toList();
    ASSERT_EQ(accounts.size(), 1);
    // An account entry holds only the id and vendor keys, never a password.
    EXPECT_EQ(accounts[0].toMap().keys(), QStringList({QStringLiteral("id"), QStringLiteral("vendor")}));
    const QString settings = settingsFileContent();
    EXPECT_FALSE(settings.contains(QStringLiteral("new pass")));
    // Searching an ASCII fragment of the first password avoids depending on how the settings file
    // writes its non-ASCII letters.
    EXPECT_FALSE(settings.contains(QStringLiteral("55 w")));

    run = cli({QStringLiteral("account"), QStringLiteral("remove"), kMe});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(stored(kMe).isEmpty());
    EXPECT_TRUE(cli({QStringLiteral("account"), QStringLiteral("list")}).out.isEmpty());
    // Removing an account that no longer exists fails with status 1.
    EXPECT_EQ(cli({QStringLiteral("account"), QStringLiteral("remove"), kMe}).exitCode, 1);
}

// The whole download without a window: the missing day is fetched, imported, printed, and the
// exit status follows the outcome. (The run keeps its real pauses: some seconds.)
TEST_F(KeyringCliTest, DownloadFetchesTheMissingDayAndExitsByTheOutcome)
{
    // A local HTTP server answers the tool's report requests.
    HttpServer server;
    ASSERT_TRUE(server.isRunning());
    // Yesterday is the one day the download must fetch.
    const QDate missing = QDate::currentDate().addDays(-1);
    const QString missingText = missing.toString(QStringLiteral("yyyyMMdd"));
    server.on(QStringLiteral("POST"), QStringLiteral("/autoingestion.tft"),
              [&](const httplib::Request &req, httplib::Response &res) {
                  // A wrong password gets an error header and no report.
                  if (req.get_param_value("PASSWORD") != "right pass") {
                      res.set_header("ERRORMSG", "Your Apple ID or password was entered incorrectly.");
                      return;
                  }
                  const QByteArray text = report({line(QStringLiteral("400100"), QStringLiteral("1"), 7, QStringLiteral("0.70"),
                                                       missing.toString(QStringLiteral("MM/dd/yyyy")))});
                  // Gzip-compresses the report. 16 + MAX_WBITS asks zlib for a gzip wrapper, and
                  // the buffer is sized from deflateBound so one Z_FINISH call completes; it is
                  // then cut to total_out.
                  z_stream z{};
                  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
                  std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
                  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
                  z.avail_in = uInt(text.size());
                  z.next_out = reinterpret_cast<Bytef *>(out.data());
                  z.avail_out = uInt(out.size());
                  deflate(&z, Z_FINISH);
                  out.resize(z.total_out);
                  deflateEnd(&z);
                  // The filename header names the vendor and the day, with a .txt.gz ending.
                  res.set_header("filename", ("S_D_80012345_" + missingText + ".txt.gz").toStdString());
                  res.set_content(out, "application/a-gzip");
              });
    QProcessEnvironment env;
    // Points the tool's download requests at the local server.
    env.insert(QStringLiteral("MARDEL_AUTOINGESTION_URL"), server.baseUrl());
    const QString downloads = QDir(m_files.path()).filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));

    // The account is first added with the wrong password, so the first download fails at sign-in.
    ASSERT_EQ(cli({QStringLiteral("account"), QStringLiteral("add"), kMe, QStringLiteral("80012345")},
                  "wrong pass\n").exitCode, 0);
    // Settings are reset to read what the child wrote; then the download folder is set on top and
    // written out.
    Settings::reset();
    Settings::setValue(QStringLiteral("Download Path"), downloads);
    Settings::sync();
    // Every other day of the window is there already.
    sqlite3 *db = Database::sharedDatabase();
    // The product row plus one sale for each of the 13 days from 2 to 14 days ago leave only
    // yesterday missing in the window.
    ASSERT_TRUE(sqlExec(db, QStringLiteral("INSERT INTO applications VALUES (400100, 'P', 'iphone', '%1')").arg(kMe)));
    for (int k = 2; k <= 14; ++k)
        ASSERT_TRUE(sqlExec(db, QStringLiteral("INSERT INTO sales (apple_id, units, date) VALUES ('400100', 1, '%1')")
                                    .arg(QDate::currentDate().addDays(-k).toString(QStringLiteral("yyyy-MM-dd")))));
    // Closed so the child can write to the database.
    Database::close();

    // The first download runs with the wrong password and without notifications.
    CliRun run = cli({QStringLiteral("download"), QStringLiteral("--no-notifications")}, QByteArray(), env);
    EXPECT_EQ(run.exitCode, 1);
    // The server's message ends standard output as the status line; the password appears on
    // neither output.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Status: Your Apple ID or password was entered incorrectly.\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("wrong pass")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("wrong pass")));

    ASSERT_EQ(cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--replace"), kMe, QStringLiteral("80012345")},
                  "right pass\n").exitCode, 0);
    // Forgets the failed run's requests, so the count below covers the second run alone.
    server.clearRequests();
    // The second run uses the right password.
    run = cli({QStringLiteral("download")}, QByteArray(), env);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Exactly one request, for yesterday's date in yyyyMMdd form.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.lastRequest().field(QStringLiteral("REPORTDATE")), missingText);
    // Progress goes to standard output: signing in as the account, checking, downloading and
    // importing the report, then a status line.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Signing as %1\nChecking report for ").arg(kMe))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nDownloading report\nImporting report\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nStatus: Report for "))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("right pass")));
    // The report is kept in the download folder without its .gz ending.
    EXPECT_TRUE(QFile::exists(QDir(downloads).filePath(QStringLiteral("S_D_80012345_%1.txt").arg(missingText))));
    // The 7 units from the server's report are in the database.
    EXPECT_EQ(salesRows("units = 7"), 1);
    EXPECT_FALSE(settingsFileContent().contains(QStringLiteral("right pass")));
}

} // namespace

TEST_F(CliTest, ExportCompareWritesTheViewsCsv)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());
    const QString out = QDir(m_files.path()).filePath(QStringLiteral("compare.csv"));
    // Both days by day, so one row each.
    const QStringList range{QStringLiteral("--from"), QStringLiteral("2012-12-05"), QStringLiteral("--to"),
                            QStringLiteral("2012-12-06"), QStringLiteral("--by"), QStringLiteral("day")};
    // Given in any order, the columns come in the view's order.
    const CliRun run = cli(QStringList{QStringLiteral("export"), QStringLiteral("compare"), QStringLiteral("--series"),
                                       QStringLiteral("400200:revenue")}
                           + range + QStringList{QStringLiteral("--series=400100:2"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A series may name its figure, like revenue, or give a number, as 400100:2 does, which yields
    // the Sales column here. Each header is the product title and the figure.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("\"DATE\",\"Product 400100 - Sales\",\"Product 400200 - Revenue\"\n"
                             "\"Dec 5, 2012\",\"1234\",\"0\"\n"
                             "\"Dec 6, 2012\",\"0\",\"7\"\n"));

    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
    };
    // No series or an unknown figure is a usage mistake (2); an unknown product or an unwritable
    // file cannot be done (1).
    const Case cases[] = {
        {"no series", range + QStringList{out}, 2},
        {"a figure that does not exist", QStringList{QStringLiteral("--series"), QStringLiteral("400100:profit")} + range + QStringList{out}, 2},
        {"a product that does not exist", QStringList{QStringLiteral("--series"), QStringLiteral("999:sales")} + range + QStringList{out}, 1},
        {"an unwritable file", QStringList{QStringLiteral("--series"), QStringLiteral("400100:sales")} + range
                                   + QStringList{QStringLiteral("/nonexistent-folder/x.csv")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun failed = cli(QStringList{QStringLiteral("export"), QStringLiteral("compare")} + c.arguments);
        EXPECT_EQ(failed.exitCode, c.exitCode) << failed.err.toStdString();
        EXPECT_FALSE(failed.err.isEmpty());
    }
}

TEST_F(CliTest, MoneyPrintsTheThreeTables)
{
    ASSERT_NO_FATAL_FAILURE(importTwoDays());
    const CliRun run = cli({QStringLiteral("money"), QStringLiteral("--from"), QStringLiteral("2012-12-05"),
                            QStringLiteral("--to"), QStringLiteral("2012-12-06")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // Finds the first line starting with the text and collapses its runs of spaces, so column
    // padding does not matter.
    const auto lineOf = [&](const QString &start) {
        for (const QString &line : lines)
            if (line.startsWith(start))
                return line.simplified();
        return QString();
    };
    // The daily table: the first day's 863.10 in dollars.
    EXPECT_EQ(lineOf(QStringLiteral("December 5, 2012")), QStringLiteral("December 5, 2012 $863.10"));
    // The region table puts the US rows under Americas and the DE row under Europe.
    EXPECT_EQ(lineOf(QStringLiteral("Americas")), QStringLiteral("Americas $863.10"));
    EXPECT_EQ(lineOf(QStringLiteral("Europe")), QStringLiteral("Europe $7.00"));
    EXPECT_EQ(lineOf(QStringLiteral("Rest of the World")), QStringLiteral("Rest of the World $0.00"));
    EXPECT_EQ(lineOf(QStringLiteral("Total")), QStringLiteral("Total $870.10"));
    // The currency table shows each currency in itself: the ten EUR purchases at 0.48 make €4.80.
    EXPECT_EQ(lineOf(QStringLiteral("USD")), QStringLiteral("USD $863.10"));
    EXPECT_EQ(lineOf(QStringLiteral("EUR")), QStringLiteral("EUR €4.80"));

    const CliRun product = cli({QStringLiteral("money"), QStringLiteral("--from"), QStringLiteral("2012-12-05"),
                                QStringLiteral("--to"), QStringLiteral("2012-12-06"), QStringLiteral("--product"),
                                QStringLiteral("400200"), QStringLiteral("--by"), QStringLiteral("month")});
    ASSERT_EQ(product.exitCode, 0);
    // Compared without simplifying, so this also fixes the two-space padding of the month line.
    EXPECT_TRUE(product.out.split(QLatin1Char('\n')).contains(QStringLiteral("December 2012  $7.00")));
    EXPECT_EQ(cli({QStringLiteral("money"), QStringLiteral("--from"), QStringLiteral("2012-12-05"), QStringLiteral("--to"),
                   QStringLiteral("2012-12-06"), QStringLiteral("--by"), QStringLiteral("year")})
                  .exitCode,
              2);
}

// A command that wrote rows leaves the mark that has the window rebuild the indexes once it is
// idle; one that wrote nothing leaves none.
TEST_F(CliTest, ImportThatWroteRowsMarksTheDatabaseForCompaction)
{
    // Reads the mark from a fresh QSettings each time, so the child's latest write is seen.
    const auto marked = [] {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mardel"), QStringLiteral("Mardel"))
            .value(QStringLiteral("Database Needs Compaction"))
            .toBool();
    };
    // A reading command writes no rows and leaves no mark.
    ASSERT_EQ(cli({QStringLiteral("summary")}).exitCode, 0);
    ASSERT_FALSE(marked());

    const QString missing = QDir(m_files.path()).filePath(QStringLiteral("missing.txt"));
    // An import that could not read its only file wrote nothing, so there is still no mark.
    EXPECT_EQ(cli({QStringLiteral("import"), missing}).exitCode, 1);
    EXPECT_FALSE(marked());

    const QString day = QStringLiteral("12/05/2012");
    const QString file = writeFile(QStringLiteral("day.txt"),
                                   report({line(QStringLiteral("400100"), QStringLiteral("1"), 3, QStringLiteral("0.70"), day)}));
    const CliRun run = cli({QStringLiteral("import"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(marked());
}

// A summary changed behind the triggers' back is found by check, which sets the summaries aside
// (the figures read the rows) until --repair rebuilds them.
TEST_F(CliTest, CheckFindsASummaryChangedBehindItsBackAndRepairRebuildsIt)
{
    // The test's own shared handle writes the rows directly, outside any tool run.
    sqlite3 *db = Database::sharedDatabase();
    // Two sales of 3 and 2 units, at 0.70 each.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO sales (apple_id, type_id, units, royalty, date, country_code, currency_code, "
                            "royalty_in_usd, price) VALUES ('400100', '1', 3, 0.7, '2012-12-05', 'US', 'USD', 0.7, 0.99), "
                            "('400100', '1', 2, 0.7, '2012-12-06', 'DE', 'EUR', 0.7, 0.99)"));
    // Written without a write transaction's end: summed as the start's catch-up sums them.
    ASSERT_TRUE(MDSummaryTables::catchUp(db));
    // The first day's day-and-product summary now claims 30 sales instead of 3.
    ASSERT_TRUE(sqlExec(db, "UPDATE sales_by_day_product SET sales = 30 WHERE date = '2012-12-05'"));
    Database::close();
    // The rows' figures: 5 units and 5 × 0.70 = 3.50, which the altered summary must not change.
    const QString totals = QStringLiteral("5\t0\t5\t0\t0\t3.50\n");

    const CliRun found = cli({"check"});
    // Finding a difference gives status 1.
    EXPECT_EQ(found.exitCode, 1) << found.err.toStdString();
    EXPECT_TRUE(found.out.contains(QStringLiteral("Summaries differing from the rows: 1 day and product summary."))) << found.out.toStdString();
    // Set aside: the figures are the rows' again.
    EXPECT_EQ(cli({"totals", "--from", "2012-12-01", "--to", "2012-12-31"}).out, totals);
    // A second check reports the summaries as set aside until a repair.
    const CliRun waiting = cli({"check"});
    EXPECT_TRUE(waiting.out.contains(QStringLiteral("Summaries: waiting to be rebuilt"))) << waiting.out.toStdString();

    // The repair rebuilds the summaries, after which check passes and the totals still match the
    // rows.
    const CliRun repaired = cli({"check", "--repair"});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains(QStringLiteral("Summaries rebuilt."))) << repaired.out.toStdString();
    const CliRun sound = cli({"check"});
    EXPECT_EQ(sound.exitCode, 0) << sound.out.toStdString();
    EXPECT_TRUE(sound.out.contains(QStringLiteral("Summaries: equal to the rows."))) << sound.out.toStdString();
    EXPECT_EQ(cli({"totals", "--from", "2012-12-01", "--to", "2012-12-31"}).out, totals);
}

// A whole compaction on demand: the file of an older release converted, free pages gone, the
// rows and figures kept, the rebuild mark cleared, the progress printed in tenths.
TEST_F(CliTest, CompactConvertsAnOlderFileAndKeepsItsFigures)
{
    Database::close();
    // Writes a database in the older release's format. Its setup fills a scratch table with 1000
    // rows of 999-character text, then drops it, leaving free pages. An empty string means
    // success.
    ASSERT_EQ(writePre164Database(Database::defaultPath(),
                                  "CREATE TABLE scratch (x TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                  "INSERT INTO scratch SELECT printf('%0999d', i) FROM n;"
                                  "DROP TABLE scratch;"),
              QString());
    // Importing rows sets the compaction mark the next assertion needs.
    importTwoDays();
    // Totals before compaction, to compare afterwards.
    const QString totals = cli({QStringLiteral("totals"), QStringLiteral("--from"), QStringLiteral("2012-12-01"),
                                QStringLiteral("--to"), QStringLiteral("2012-12-31")})
                               .out;
    ASSERT_TRUE(setting(QStringLiteral("Database Needs Compaction")).toBool());
    // File size before, so compaction must shrink it.
    const qint64 before = QFileInfo(Database::defaultPath()).size();

    const CliRun run = cli({QStringLiteral("compact")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Progress lines go in tenths up to 100%, followed by the Compacted line.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n10%\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n100%\nCompacted: "))) << run.out.toStdString();
    EXPECT_LT(QFileInfo(Database::defaultPath()).size(), before);
    // Compaction clears the mark.
    EXPECT_FALSE(setting(QStringLiteral("Database Needs Compaction")).toBool());
    sqlite3 *db = Database::sharedDatabase();
    // Afterwards the file uses incremental vacuum and has no free pages left.
    EXPECT_TRUE(Database::isIncremental(db));
    EXPECT_EQ(Database::freePageCount(db), 0);
    EXPECT_EQ(cli({QStringLiteral("totals"), QStringLiteral("--from"), QStringLiteral("2012-12-01"),
                   QStringLiteral("--to"), QStringLiteral("2012-12-31")})
                  .out,
              totals);
}
