/*
 * Drives MDApiReportDownloader in-process against a fake sales API at a fixed moment, with its
 * sleeper, poster and clock replaced by lambdas that record into the fixture. SetUp stores an API
 * key account whose private key matches the public key the fake API checks tokens against, and
 * sends downloads to a temporary folder. TearDown drops the downloader and the keyring entry and
 * points the API URL away from the test's server. Each test sets per-day answers on the fake API,
 * then checks the days requested, the pauses, the saved files, the imported rows, the notices and
 * the stored status.
 */
#include "apitestsupport.h"
#include "phaserecorder.h"
#include "../reports/subscriptionfixture.h"

#include "testhome.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdapireportdownloader.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kIssuer = QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1");
const QString kVendor = QStringLiteral("80012345");

// The title, text and name of one posted notification.
struct Notice
{
    QString title;
    QString text;
    QString name;
};

// A USD line from the US for one day, with the given units and proceeds.
ApiTest::Line28 sale(const char *day, const char *units, const char *proceeds)
{
    ApiTest::Line28 l;
    l.day = QLatin1String(day);
    l.units = QLatin1String(units);
    l.proceeds = QLatin1String(proceeds);
    l.customerCurrency = l.proceedsCurrency = QStringLiteral("USD");
    l.country = QStringLiteral("US");
    return l;
}

} // namespace

// The API download against a fake API on 127.0.0.1 at a fixed moment, 21 November 2024 at
// 00:30 local time: the window is 7 to 20 November.
class ApiDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
        Settings::reset();
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        m_db = Database::sharedDatabase();
        ASSERT_NE(m_db, nullptr);
        ASSERT_TRUE(m_api.server().isRunning());
        // The downloader finds the fake API through this variable, which TearDown resets.
        qputenv("MARDEL_ASC_API_URL", m_api.baseUrl().toUtf8());
        Settings::setValue(QStringLiteral("Download Path"), m_downloads.path());
        QString error;
        ASSERT_TRUE(MDApiKeyAccounts::add(m_account, m_key.privatePem, &error)) << error.toStdString();

        m_downloader = std::make_unique<MDApiReportDownloader>(m_db);
        m_downloader->setDelegate(&m_delegate);
        // The sleeper records the seconds instead of waiting, so back-offs take no time and their
        // lengths can be checked.
        m_downloader->setSleeper([this](int seconds) { m_pauses << seconds; });
        m_downloader->setPoster([this](const QString &title, const QString &text, const QString &name) {
            m_notices.push_back(Notice{title, text, name});
        });
        // The downloader's clock and the fake API's clock are set to the same moment, so the token
        // times agree.
        m_downloader->setClock([] { return moment(); });
        m_api.setNow(moment().toSecsSinceEpoch());
    }
    void TearDown() override
    {
        m_downloader.reset();
        KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), m_account.keyId);
        // Port 9 on localhost, so the variable no longer names this test's server.
        qputenv("MARDEL_ASC_API_URL", "http://127.0.0.1:9");
        Database::close();
    }

    qint64 count(const QString &where) const
    {
        SqlStatement statement(m_db, QStringLiteral("SELECT COUNT(*) FROM sales WHERE %1").arg(where));
        return statement.next() ? statement.columnInt64(0) : -1;
    }
    QString status() const { return Settings::stringValue(QStringLiteral("Last Reports Check Status")); }

    // 21 November 2024 at 00:30 local time.
    static QDateTime moment() { return QDateTime(QDate(2024, 11, 21), QTime(0, 30)); }
    const MDApiKeyAccount m_account{kIssuer, QStringLiteral("KEY%1").arg(QCoreApplication::applicationPid()), kVendor};
    const ApiTest::KeyPair m_key = ApiTest::generateKey();
    // m_api takes the public half of m_key, which is declared and so generated before it.
    ApiTest::FakeSalesApi m_api{m_key.publicPem, m_account.keyId, kIssuer};
    QTemporaryDir m_downloads;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<MDApiReportDownloader> m_downloader;
    PhaseRecorder m_delegate;
    QList<int> m_pauses;
    std::vector<Notice> m_notices;
};

TEST_F(ApiDownloadTest, FetchesTheMissingDaysSavesAndImportsThem)
{
    // The 16th is answered at once with a one-line report.
    m_api.setDay(QStringLiteral("2024-11-16"), {200, ApiTest::report28({sale("11/16/2024", "3", "0.84")}), 0, {}});
    // Rate-limited twice before it answers, asking for 7 seconds and then for far too long.
    m_api.setDay(QStringLiteral("2024-11-19"), {200, ApiTest::report28({sale("11/19/2024", "1", "4.24")}), 1, "7"});
    // The 18th is rate-limited once with a Retry-After of 86400, then answers 404.
    m_api.setDay(QStringLiteral("2024-11-18"), {404, {}, 1, "86400"});

    EXPECT_TRUE(m_downloader->download());
    EXPECT_TRUE(m_api.tokenProblem().isEmpty()) << m_api.tokenProblem().toStdString();
    QStringList window;
    for (int day = 7; day <= 20; ++day)
        window << QStringLiteral("2024-11-%1").arg(day, 2, 10, QLatin1Char('0'));
    QStringList expected = window;
    // A rate-limited day is requested twice, once for the 429 and once for the retry, so it is
    // inserted just before its own entry: 14 days plus 2 repeats.
    expected.insert(expected.indexOf(QStringLiteral("2024-11-19")), QStringLiteral("2024-11-19"));
    expected.insert(expected.indexOf(QStringLiteral("2024-11-18")), QStringLiteral("2024-11-18"));
    EXPECT_EQ(m_api.requestedDays(), expected);
    const auto request = m_api.server().lastRequest();
    EXPECT_EQ(request.queryItem(QStringLiteral("filter[vendorNumber]")), kVendor);
    // The 18th comes before the 19th, so its 86400-second request comes first, as a 300-second
    // pause, followed by the 19th's 7 seconds.
    EXPECT_EQ(m_pauses, (QList<int>{300, 7})) << "waits as asked, within reason, within the run";

    // Saved under the service's own names in the download folder, and imported for the vendor.
    for (const char *name : {"S_D_80012345_20241116.txt", "S_D_80012345_20241119.txt"})
        EXPECT_TRUE(QFile::exists(QDir(m_downloads.path()).filePath(QLatin1String(name))))
            << name << " in " << QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    // Only the two reports are in the folder, with no hidden files left beside them.
    EXPECT_EQ(QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(count(QStringLiteral("date = '2024-11-16' AND units = 3 AND royalty = 0.84")), 1);
    // The 19th's line is imported under an application of vendor 80012345.
    EXPECT_EQ(count(QStringLiteral("date = '2024-11-19' AND apple_id IN (SELECT id FROM applications WHERE account = '80012345')")), 1);

    // Twelve days without a report are noted, not failures; the last day's outcome is the status.
    int notAvailable = 0;
    int downloaded = 0;
    for (const Notice &notice : m_notices) {
        EXPECT_EQ(notice.title, m_account.displayName());
        EXPECT_EQ(notice.name, QStringLiteral("New event"));
        notAvailable += notice.text.endsWith(QStringLiteral(" not available"));
        downloaded += notice.text.endsWith(QStringLiteral(" downloaded"));
    }
    // 14 days less the 2 downloaded gives 12; the 18th's 404 counts among them.
    EXPECT_EQ(notAvailable, 12);
    EXPECT_EQ(downloaded, 2);
    // The 20th is the last day asked for, and it had no report.
    EXPECT_EQ(status(), QStringLiteral("Report not available"));

    // The next run asks only for the days still missing.
    m_api.server().clearRequests();
    EXPECT_TRUE(m_downloader->download());
    EXPECT_FALSE(m_api.requestedDays().contains(QStringLiteral("2024-11-16")));
    EXPECT_FALSE(m_api.requestedDays().contains(QStringLiteral("2024-11-19")));
    // 12 is the 14 days less the two imported ones.
    EXPECT_EQ(m_api.requestedDays().size(), 12);
}

TEST_F(ApiDownloadTest, ABackfillAsksForTheLongerWindow)
{
    // 40 days ending on the 20th start on 12 October: 20 days in October and 20 in November.
    m_downloader->setDays(40);
    EXPECT_TRUE(m_downloader->download());
    const QStringList days = m_api.requestedDays();
    ASSERT_EQ(days.size(), 40);
    EXPECT_EQ(days.first(), QStringLiteral("2024-10-12"));
    EXPECT_EQ(days.last(), QStringLiteral("2024-11-20"));
    m_downloader->setDays(1000);
    // A request for more days than allowed is clamped to kMaxDays.
    EXPECT_EQ(m_downloader->days(), MDApiReportDownloader::kMaxDays);
}

TEST_F(ApiDownloadTest, RefusalsEndTheRunWithAMessageNamingTheAccount)
{
    const struct
    {
        const char *what;
        int refuse;             // the server refuses every request with this status
        bool otherKey;          // the token is signed with a key the server does not know
        int tooMany;            // 429s before any answer
        QByteArray body;        // a 200 body instead of gzip
        const char *expected;   // in the status and the notification
        int requests;
    } cases[] = {
        {"revoked key", 401, false, 0, {}, "check the issuer ID and the key ID", 1},
        {"wrong role", 403, false, 0, {}, "Sales or Finance role", 1},
        {"token signed with another key", 0, true, 0, {}, "HTTP 401", 1},
        {"rate limit that never ends", 0, false, 100, {}, "too many requests", MDApiReportDownloader::kMaxAttempts},
        {"a report that is not gzip", 0, false, 0, "plain text", "not gzip data", 1},
    };
    // Each case sets up the refusal, runs the download once and expects it to fail after the given
    // number of requests, with one notice equal to the status and no files left. The end of the
    // loop undoes the setup.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_api.server().clearRequests();
        m_notices.clear();
        m_pauses.clear();
        m_api.refuseAll(c.refuse);
        // The first day of the window gets the case's number of 429s and then a 404.
        m_api.setDay(QStringLiteral("2024-11-07"), {404, {}, c.tooMany, {}});
        if (c.otherKey) {
            QString error;
            // Replacing the stored key with a new one makes the downloader sign with a key the
            // server does not know.
            ASSERT_TRUE(MDApiKeyAccounts::add(m_account, ApiTest::generateKey().privatePem, &error));
        }
        if (!c.body.isEmpty()) {
            // Every sales report request gets a 200 with the case's body, which is not gzip.
            m_api.server().on(QStringLiteral("GET"), QStringLiteral("/v1/salesReports"),
                              [&c](const httplib::Request &, httplib::Response &res) {
                                  res.status = 200;
                                  res.set_content(c.body.toStdString(), "application/a-gzip");
                              });
        }

        EXPECT_FALSE(m_downloader->download());
        EXPECT_EQ(m_api.server().requestCount(), c.requests);
        EXPECT_TRUE(status().contains(QLatin1String(c.expected))) << status().toStdString();
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].title, m_account.displayName());
        EXPECT_EQ(m_notices[0].text, status());
        if (c.refuse) {
            EXPECT_TRUE(status().contains(m_account.keyId));
        }
        if (c.tooMany) {
            // With no Retry-After given, the back-off doubles from 5 seconds.
            EXPECT_EQ(m_pauses, (QList<int>{5, 10, 20, 40, 80}));
        }
        EXPECT_TRUE(QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // The next case starts again from no refusals, no day answer and the fixture's own key.
        m_api.refuseAll(0);
        m_api.setDay(QStringLiteral("2024-11-07"), {});
        QString error;
        ASSERT_TRUE(MDApiKeyAccounts::add(m_account, m_key.privatePem, &error));
    }
}

TEST_F(ApiDownloadTest, AnAccountWhoseKeyIsGoneFromTheKeyringIsToldNotTried)
{
    // The key is removed after SetUp added the account, so the account exists but has no key.
    KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), m_account.keyId);
    EXPECT_FALSE(m_downloader->download());
    EXPECT_EQ(m_api.server().requestCount(), 0);
    EXPECT_TRUE(status().contains(QStringLiteral("No private key"))) << status().toStdString();
}

TEST_F(ApiDownloadTest, CancellingDuringABackOffMakesNoFurtherRequest)
{
    m_api.setDay(QStringLiteral("2024-11-07"), {404, {}, 3, {}});
    // The first back-off cancels the run, so the 429 is not retried.
    m_downloader->setSleeper([this](int) { m_downloader->setIsCanceled(true); });
    EXPECT_FALSE(m_downloader->download());
    EXPECT_EQ(m_api.server().requestCount(), 1);
}

TEST_F(ApiDownloadTest, ALongRunSignsAFreshTokenBeforeTheOldOneRunsOut)
{
    // Ten minutes pass every time the downloader looks at the clock; the API checks tokens
    // against the same clock.
    QDateTime clock = moment();
    // Every read moves both clocks ten minutes on, so 14 days take long enough for the first token
    // to run out.
    m_downloader->setClock([&] {
        clock = clock.addSecs(600);
        m_api.setNow(clock.toSecsSinceEpoch());
        return clock;
    });
    EXPECT_TRUE(m_downloader->download());
    EXPECT_TRUE(m_api.tokenProblem().isEmpty()) << m_api.tokenProblem().toStdString();
    EXPECT_EQ(m_api.requestedDays().size(), 14);
    QSet<QString> tokens;
    for (const auto &request : m_api.server().requests())
        tokens.insert(request.header(QStringLiteral("Authorization")));
    // More than one distinct Authorization header means a new token was signed during the run.
    EXPECT_GT(tokens.size(), 1);
}

namespace {

// A subscription report of version 1_3 and an event report, for one day.
QByteArray subscriptionReport()
{
    using namespace SubscriptionFixture;
    // One snapshot row for application 1400200, whose counts 7, 2, 1 and 9 are read back below.
    return report(snapshotHeader13(), {snapshot("1400200", "1 Month", "3.49", "USD", "US",
                                                {{"Active Standard Price Subscriptions", "7"},
                                                 {"Active Free Trial Introductory Offer Subscriptions", "2"},
                                                 {"Billing Retry", "1"},
                                                 {"Subscribers", "9"}})});
}

QByteArray eventReport()
{
    using namespace SubscriptionFixture;
    // The event is dated the 18th, inside a report for the 19th.
    return report(eventHeader12(), {event("2024-11-18", "Start Introductory Offer", "1400200", "2", "Free Trial")});
}

} // namespace

// Both subscription reports of every missing day, by the same rules as the sales: a day
// without a report is passed over (quietly: most days of most sellers have none), "too many
// requests" is waited out, and a day already imported is not asked again.
TEST_F(ApiDownloadTest, DownloadsBothSubscriptionReportsOfTheMissingDays)
{
    // The subscription report of the 19th is rate-limited once with a Retry-After of 2, then
    // answers.
    m_api.setDay(QStringLiteral("SUBSCRIPTION"), QStringLiteral("2024-11-19"), {200, subscriptionReport(), 1, "2"});
    m_api.setDay(QStringLiteral("SUBSCRIPTION_EVENT"), QStringLiteral("2024-11-19"), {200, eventReport(), 0, {}});

    EXPECT_TRUE(m_downloader->download());
    EXPECT_TRUE(m_api.tokenProblem().isEmpty()) << m_api.tokenProblem().toStdString();
    QStringList window;
    for (int day = 7; day <= 20; ++day)
        window << QStringLiteral("2024-11-%1").arg(day, 2, 10, QLatin1Char('0'));
    QStringList retried = window;
    retried.insert(retried.indexOf(QStringLiteral("2024-11-19")), QStringLiteral("2024-11-19"));
    // The subscription report repeats the 19th for its retry; the event report asks for each day
    // once.
    EXPECT_EQ(m_api.requestedDays(QStringLiteral("SUBSCRIPTION")), retried);
    EXPECT_EQ(m_api.requestedDays(QStringLiteral("SUBSCRIPTION_EVENT")), window);
    EXPECT_EQ(m_pauses, QList<int>{2});
    for (const auto &request : m_api.server().requests()) {
        // Every request that is not for sales asks for version 1_3 for the vendor.
        if (request.queryItem(QStringLiteral("filter[reportType]")) != QLatin1String("SALES")) {
            EXPECT_EQ(request.queryItem(QStringLiteral("filter[version]")), QStringLiteral("1_3"));
            EXPECT_EQ(request.queryItem(QStringLiteral("filter[vendorNumber]")), kVendor);
        }
    }

    // Saved under the service's names, imported for the vendor and the day asked for.
    const QStringList saved = QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(saved, (QStringList{"Subscription_80012345_20241119_V1_3.txt", "Subscription_Event_80012345_20241119_V1_3.txt"}));
    // The snapshot row is stored under the vendor and the day that was asked for.
    SqlStatement snapshot(m_db, "SELECT vendor, date, standard, free_trial, billing_retry, subscribers FROM subscription_snapshots");
    ASSERT_TRUE(snapshot.next());
    EXPECT_EQ(snapshot.columnText(0), kVendor);
    EXPECT_EQ(snapshot.columnText(1), QStringLiteral("2024-11-19"));
    EXPECT_EQ(snapshot.columnInt(2), 7);
    EXPECT_EQ(snapshot.columnInt(3), 2);
    EXPECT_EQ(snapshot.columnInt(4), 1);
    EXPECT_EQ(snapshot.columnInt(5), 9);
    // report_date is the day asked for and event_date is the day inside the report.
    SqlStatement events(m_db, "SELECT report_date, event_date, event, quantity FROM subscription_events");
    ASSERT_TRUE(events.next());
    EXPECT_EQ(events.columnText(0), QStringLiteral("2024-11-19"));
    EXPECT_EQ(events.columnText(1), QStringLiteral("2024-11-18"));
    EXPECT_EQ(events.columnInt(3), 2);

    // Only the sales days are notified; the days without subscription reports are not.
    for (const Notice &notice : m_notices)
        EXPECT_TRUE(notice.text.startsWith(QStringLiteral("Report for "))) << notice.text.toStdString();

    m_api.server().clearRequests();
    EXPECT_TRUE(m_downloader->download());
    // 13 is the 14 days less the imported 19th.
    EXPECT_EQ(m_api.requestedDays(QStringLiteral("SUBSCRIPTION")).size(), 13);
    EXPECT_FALSE(m_api.requestedDays(QStringLiteral("SUBSCRIPTION_EVENT")).contains(QStringLiteral("2024-11-19")));
}

// A service that no longer serves the version asked for says which one it serves: that is
// told once, the report kind is not asked for again in the run, and the sales still arrive.
TEST_F(ApiDownloadTest, AVersionNoLongerServedIsToldOnceAndTheSalesGoOn)
{
    // The fake now serves subscriptions only in 1_4, while the downloader asks for 1_3.
    m_api.setSubscriptionVersion(QStringLiteral("1_4"));
    m_api.setDay(QStringLiteral("2024-11-16"), {200, ApiTest::report28({sale("11/16/2024", "3", "0.84")}), 0, {}});

    EXPECT_TRUE(m_downloader->download());
    EXPECT_EQ(count(QStringLiteral("date = '2024-11-16'")), 1);
    // Each subscription kind is asked for once, and then not again in the run.
    EXPECT_EQ(m_api.requestedDays(QStringLiteral("SUBSCRIPTION")).size(), 1);
    EXPECT_EQ(m_api.requestedDays(QStringLiteral("SUBSCRIPTION_EVENT")).size(), 1);
    QStringList refusals;
    for (const Notice &notice : m_notices)
        if (notice.text.contains(QStringLiteral("version")))
            refusals << notice.text;
    // One refusal for each kind: the snapshot report first, then the events.
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("subscription report in version 1_3"))) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("The latest version for this report is 1_4"))) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[1].contains(QStringLiteral("subscription event report"))) << refusals[1].toStdString();
    // The last refusal becomes the status.
    EXPECT_EQ(status(), refusals[1]);
}
