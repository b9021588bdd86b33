/*
 * Runs the command-line program as a child process against a local fake sales API and a local
 * server that hands out a zipped rate file, then checks its output, exit codes and the rows it
 * stores. SetUp gives each test a fresh home, a generated key pair that the fake API checks tokens
 * with, and environment variables pointing the program at both servers; TearDown deletes the key
 * from the keyring. Stored rows are read back through count(), which uses the shared database
 * connection.
 */
#include "clirun.h"
#include "apitestsupport.h"

#include "testhome.h"

#include "platform/ktkeychain.h"
#include "reports/mdapikeyaccounts.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kIssuer = QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1");

} // namespace

// mardel-cli as a child process against the fake API and rate server, in real time.
class ApiCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any connection left by an earlier test is closed before the home is reset beneath it.
        Database::close();
        TestHome::reset();
        // The commands store keys in the keyring, so without one the test skips rather than fails.
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(m_files.isValid());
        // Every request for /rates.zip gets a freshly zipped copy of rateFile(), and m_rates
        // counts these requests.
        m_rates.on(QStringLiteral("GET"), QStringLiteral("/rates.zip"), [this](const httplib::Request &, httplib::Response &res) {
            res.status = 200;
            res.set_content(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), rateFile()).toStdString(), "application/zip");
        });
        m_env.insert(QStringLiteral("MARDEL_ASC_API_URL"), m_api.baseUrl());
        m_env.insert(QStringLiteral("MARDEL_RATES_URL"), m_rates.url(QStringLiteral("/rates.zip")));
    }
    void TearDown() override
    {
        KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), m_keyId);
        Database::close();
    }

    // The child inherits the test's environment, with m_env's entries overriding it.
    CliRun cli(const QStringList &arguments, const QByteArray &input = QByteArray())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &key : m_env.keys())
            env.insert(key, m_env.value(key));
        return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments, env, input);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value; a failed open shows up here and later in the test.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The rates of the real days the window holds: the same every day, so a test needs no
    // calendar of its own. 1 EUR = 1.25 USD = 0.80 GBP = 160 JPY = 1.60 AUD = 1.50 CAD.
    static QByteArray rateFile()
    {
        // One row for today and one for each of the ten days before, eleven rows in all, each
        // ending in a comma like the header.
        QByteArray csv = "Date,USD,JPY,GBP,AUD,CAD,\n";
        for (int back = 0; back <= 10; ++back)
            csv += QDate::currentDate().addDays(-back).toString(Qt::ISODate).toLatin1() + ",1.25,160,0.80,1.60,1.50,\n";
        return csv;
    }
    // Returns −1 when the query yields no row. The condition is inserted into the SQL as written.
    static qint64 count(const char *where)
    {
        SqlStatement statement(Database::sharedDatabase(), QStringLiteral("SELECT COUNT(*) FROM sales WHERE %1").arg(QLatin1String(where)));
        const qint64 n = statement.next() ? statement.columnInt64(0) : -1;
        return n;
    }

    // The process id in the key ID gives two test processes running at once different keyring
    // labels.
    const QString m_keyId = QStringLiteral("CLI%1").arg(QCoreApplication::applicationPid());
    // Members start in declaration order, so m_key is generated before m_api reads its public key.
    const ApiTest::KeyPair m_key = ApiTest::generateKey();
    ApiTest::FakeSalesApi m_api{m_key.publicPem, m_keyId, kIssuer};
    HttpServer m_rates;
    QTemporaryDir m_files;
    QProcessEnvironment m_env;
};

TEST_F(ApiCliTest, AddAKeyDownloadWithItAndGetRevenueForUntieredProceeds)
{
    // From a file, and again (replacing it) from standard input; the key is never echoed.
    const QString keyFile = writeFile(QStringLiteral("AuthKey.p8"), m_key.privatePem);
    // Adding from --key-file prints "added"; adding the same key ID again from standard input
    // prints "changed".
    CliRun run = cli({QStringLiteral("account"), QStringLiteral("add-key"), kIssuer, m_keyId, QStringLiteral("80012345"),
                      QStringLiteral("--key-file"), keyFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("API key account %1 added\n").arg(m_keyId));
    run = cli({QStringLiteral("account"), QStringLiteral("add-key"), kIssuer, m_keyId, QStringLiteral("80012345")},
              m_key.privatePem);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("API key account %1 changed\n").arg(m_keyId));
    run = cli({QStringLiteral("account"), QStringLiteral("list")});
    // list prints the key ID, the vendor and the key's state, separated by tabs.
    EXPECT_EQ(run.out, QStringLiteral("%1\t80012345\tapi key stored\n").arg(m_keyId));

    // Yesterday's report in today's layout: proceeds in dollars and pounds that no tier knows.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    ApiTest::Line28 dollars;
    dollars.day = yesterday.toString(QStringLiteral("MM/dd/yyyy"));
    dollars.units = QStringLiteral("3");
    dollars.proceeds = QStringLiteral("0.84");
    dollars.customerCurrency = dollars.proceedsCurrency = QStringLiteral("USD");
    dollars.country = QStringLiteral("US");
    ApiTest::Line28 pounds = dollars;
    pounds.units = QStringLiteral("2");
    pounds.proceeds = QStringLiteral("0.70");
    pounds.customerCurrency = pounds.proceedsCurrency = QStringLiteral("GBP");
    pounds.country = QStringLiteral("GB");
    // Yesterday is answered with 200 and the two-line report, without rate limiting.
    m_api.setDay(yesterday.toString(Qt::ISODate), {200, ApiTest::report28({dollars, pounds}), 0, {}});
    const QString downloads = m_files.filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));
    {
        // The settings file is written directly, and the object goes out of scope so QSettings
        // writes it out before the child reads it.
        QSettings settings(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Mardel/Mardel.conf")),
                           QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Download Path"), downloads);
    }

    run = cli({QStringLiteral("download"), QStringLiteral("--days"), QStringLiteral("3"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(m_api.tokenProblem().isEmpty()) << m_api.tokenProblem().toStdString();
    // --days 3 asks for exactly three days.
    EXPECT_EQ(m_api.requestedDays().size(), 3);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Revenue of 2 lines converted with the euro reference rates\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nStatus: Report for ")) && run.out.endsWith(QStringLiteral(" downloaded\n")))
        << run.out.toStdString();
    // Twenty bytes taken from inside the private key must not appear anywhere in the output.
    EXPECT_FALSE(run.out.contains(QString::fromLatin1(m_key.privatePem.mid(30, 20))));
    // Dollars: 0.84 / 1.25 = 0.672 EUR; × 0.80 = 0.5376, stored as 0.54 GBP; × 160 = 107.52,
    // stored as 108 JPY.
    EXPECT_EQ(count("royalty_in_usd = 0.84 AND royalty_in_gbp = 0.54 AND royalty_in_jpy = 108"), 1); // 0.84/1.25
    // Pounds: 0.70 / 0.80 = 0.875, stored as 0.88 EUR; × 1.25 = 1.09375, stored as 1.09 USD; ×
    // 1.50 = 1.3125, stored as 1.31 CAD.
    EXPECT_EQ(count("royalty_in_usd = 1.09 AND royalty_in_eur = 0.88 AND royalty_in_cad = 1.31"), 1); // 0.70/0.80
    // The test's connection is closed before more child processes run, as at the start of each
    // test.
    Database::close();

    // "rates" downloads afresh and has nothing left to convert.
    run = cli({QStringLiteral("rates")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Exchange rates from "))) << run.out.toStdString();

    run = cli({QStringLiteral("account"), QStringLiteral("remove"), m_keyId});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Removing the account also deletes its private key from the keyring.
    EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(m_keyId));
    EXPECT_TRUE(cli({QStringLiteral("account"), QStringLiteral("list")}).out.isEmpty());
}

TEST_F(ApiCliTest, BadKeysAndArgumentsAddNothing)
{
    // A private key of type RSA, which the first case expects add-key to refuse with exit code 1.
    const QString rsa = writeFile(QStringLiteral("rsa.p8"), ApiTest::generateKey("RSA").privatePem);
    const struct
    {
        QStringList arguments;
        QByteArray input;
        int exitCode;
    } cases[] = {
        {{kIssuer, m_keyId, QStringLiteral("80012345"), QStringLiteral("--key-file"), rsa}, {}, 1},
        {{kIssuer, m_keyId, QStringLiteral("80012345"), QStringLiteral("--key-file"), m_files.filePath(QStringLiteral("none.p8"))}, {}, 1},
        {{kIssuer, m_keyId, QStringLiteral("80012345")}, QByteArray(), 1},
        {{kIssuer, m_keyId, QStringLiteral("80012345")}, QByteArray(100000, 'A'), 1},
        {{kIssuer, m_keyId, QStringLiteral("../x")}, m_key.privatePem, 2},
        {{kIssuer, m_keyId}, m_key.privatePem, 2},
    };
    // Exit 1 covers key problems: a key of the wrong type, a missing file, empty input and 100000
    // bytes of input. Exit 2 covers argument problems: a vendor "../x" and a missing vendor. Each
    // case must also write something to standard error.
    for (const auto &c : cases) {
        const CliRun run = cli(QStringList{QStringLiteral("account"), QStringLiteral("add-key")} + c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // After all six refusals nothing is listed and no key is stored.
    EXPECT_TRUE(cli({QStringLiteral("account"), QStringLiteral("list")}).out.isEmpty());
    EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(m_keyId));
    // 366 days is rejected as an argument error.
    EXPECT_EQ(cli({QStringLiteral("download"), QStringLiteral("--days"), QStringLiteral("366")}).exitCode, 2);
}

TEST_F(ApiCliTest, ImportDownloadsTheRatesItNeedsAndTellsWhatStaysUnconverted)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    ApiTest::Line28 turkey;
    turkey.day = yesterday.toString(QStringLiteral("MM/dd/yyyy"));
    turkey.proceeds = QStringLiteral("4.24");
    // The customer pays in lira but the proceeds are in dollars, which the rate file knows.
    turkey.customerCurrency = QStringLiteral("TRY");
    turkey.country = QStringLiteral("TR");
    turkey.proceedsCurrency = QStringLiteral("USD");
    ApiTest::Line28 roubles = turkey;
    roubles.appleId = QStringLiteral("1400200");
    roubles.proceeds = QStringLiteral("50.00");
    // The rate file has no rouble column, so this line cannot be converted.
    roubles.customerCurrency = roubles.proceedsCurrency = QStringLiteral("RUB");
    roubles.country = QStringLiteral("RU");
    const QString report = writeFile(QStringLiteral("today.txt"), ApiTest::report28({turkey, roubles}));

    const CliRun run = cli({QStringLiteral("import"), report});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("%1: 2 lines imported\n"
                                      "Revenue of 1 line converted with the euro reference rates\n"
                                      "Revenue of 1 line unknown: no exchange rate for RUB\n")
                           .arg(report));
    // import downloaded the rates itself, once.
    EXPECT_EQ(m_rates.requestCount(), 1);
    // From the currency of proceeds: 4.24 USD / 1.25 = 3.392 EUR.
    EXPECT_EQ(count("country_code = 'TR' AND royalty_in_usd = 4.24 AND royalty_in_eur = 3.39 AND royalty_in_jpy = 543"), 1);
    // The unconverted line is still stored, with 0 in its dollar column.
    EXPECT_EQ(count("country_code = 'RU' AND royalty_in_usd = 0"), 1);
}

TEST_F(ApiCliTest, HelpOfTheNewCommands)
{
    const struct
    {
        QStringList ask;
        const char *mentions;
    } cases[] = {
        {{QStringLiteral("account"), QStringLiteral("add-key"), QStringLiteral("--help")}, "--key-file FILE"},
        {{QStringLiteral("rates"), QStringLiteral("--help")}, "MARDEL_RATES_URL"},
        {{QStringLiteral("download"), QStringLiteral("--help")}, "--days N"},
        {{QStringLiteral("account"), QStringLiteral("--help")}, "add-key ISSUER_ID KEY_ID VENDOR"},
        {{QStringLiteral("--help")}, "rates "},
    };
    // Every help request exits 0, prints its usage on standard output and writes nothing to
    // standard error.
    for (const auto &c : cases) {
        const CliRun run = cli(c.ask);
        EXPECT_EQ(run.exitCode, 0) << c.ask.join(' ').toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: mardel-cli"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String(c.mentions))) << c.ask.join(' ').toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}
