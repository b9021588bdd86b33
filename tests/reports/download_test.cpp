/*
 * Exercises the report downloader against a fake ingestion service on local HTTP, checking which
 * days it asks for, the form it posts, where and under what name it saves each report, what it
 * imports, and what it reports to the delegate, the poster and the status setting. SetUp wires the
 * downloader to recorders: pauses are collected instead of slept, notices are collected instead of
 * shown, and the clock is pinned, so every expected day, name and pause sequence is fixed. Each
 * test seeds sales rows so that only chosen days of the fourteen-day window are missing, runs the
 * downloader, then inspects the server's recorded requests, the download folder and the settings.
 * KeyringDownloadTest adds a second account and keeps both passwords in the keyring, then runs
 * whole downloads.
 */
#include "fakeautoingestion.h"
#include "phaserecorder.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "storage/mddate.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QSettings>
#include <QUrl>

namespace {

// Test processes run side by side on one keyring: each uses Apple IDs of its own.
const QString kSeller = QStringLiteral("seller-%1@example.com").arg(QCoreApplication::applicationPid());
// A second account, so that two-account tests can tell which password and vendor number went with
// which request.
const QString kSecond = QStringLiteral("second-%1@example.com").arg(QCoreApplication::applicationPid());
// Holds a space, a non-ASCII letter, & and =, so the PASSWORD field only comes back equal to this
// value when the form is encoded; an unescaped & or = would split it.
const QString kPassword = QStringLiteral("s3cret pässword&=1");
// Product ids are used both as the application id and as apple_id in seeded sales rows; kProduct
// is registered for kSeller in SetUp.
const QString kProduct = QStringLiteral("400100");
const QString kSecondProduct = QStringLiteral("400200");

// One call to the poster, kept in call order so tests can check the title, text and name of each
// notification.
struct Notice
{
    QString title;
    QString text;
    QString name;
};

// The downloader against a fake service on 127.0.0.1, at a fixed moment: 00:30 local time on
// 5 January 2024, so that in zones east of UTC the local days are not the UTC days.
class DownloadTest : public ReportTest
{
protected:
    // The Download Path setting names a reports subfolder that is not created here; tests that
    // save files call makeDownloadFolder, and AMissingDownloadFolderEndsTheRun relies on it
    // staying absent.
    void SetUp() override
    {
        ReportTest::SetUp();
        ASSERT_TRUE(m_server.isRunning());
        ASSERT_TRUE(m_folder.isValid());
        // Points the downloader at m_server; TransportErrorEndsTheRunWithItsDescription overrides
        // it with a dead address to get a transport failure.
        qputenv("MARDEL_AUTOINGESTION_URL", m_server.baseUrl().toUtf8());
        Settings::setValue(QStringLiteral("Download Path"), downloadFolder());
        m_downloader->setDelegate(&m_delegate);
        // Records seconds instead of waiting, so runs take no time and the exact pause sequence
        // can be compared.
        m_downloader->setSleeper([this](int seconds) { m_pauses << seconds; });
        m_downloader->setPoster([this](const QString &title, const QString &text, const QString &name) {
            m_notices.push_back(Notice{title, text, name});
        });
        // Returned on every call, so the window and the day names depend only on this moment and
        // not on when the suite runs.
        m_downloader->setClock([] { return QDateTime(QDate(2024, 1, 5), QTime(0, 30)); });
        // Only kSeller is known to the service here; KeyringDownloadTest registers kSecond.
        m_service.addAccount(kSeller, kPassword, kProduct);
    }
    void TearDown() override
    {
        // Unset so the address of this fixture's server, which stops with the fixture, does not
        // leak into later tests.
        qunsetenv("MARDEL_AUTOINGESTION_URL");
        ReportTest::TearDown();
    }

    // A subfolder of the temporary directory, so filesBelow(m_folder.path()) can separate files
    // written outside it from those inside.
    QString downloadFolder() const { return m_folder.path() + QStringLiteral("/reports"); }
    void makeDownloadFolder() { ASSERT_TRUE(QDir().mkpath(downloadFolder())); }

    // The 14 days before 5 January 2024, counted on the calendar alone.
    static QList<QDate> window()
    {
        QList<QDate> days;
        // Counting k down from 14 to 1 gives 22 December 2023 first and 4 January 2024 last,
        // oldest first, the order in which requests are expected.
        for (int k = 14; k >= 1; --k)
            days << QDate(2024, 1, 5).addDays(-k);
        return days;
    }
    // For example, 4 January 2024 gives "20240104", the REPORTDATE form and the date part of saved
    // file names.
    static QString requestDate(const QDate &day) { return day.toString(QStringLiteral("yyyyMMdd")); }

    // The account's product holds a sales row on each of these days.
    void seedDays(const QString &account, const QString &product, const QList<QDate> &days)
    {
        // The sales table has only apple_id, so this row is what ties the product's sales to the
        // account; INSERT OR REPLACE lets tests seed the same product again in a loop, where each
        // sales insert only adds one more row.
        exec(QStringLiteral("INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (%1, 'P', 'iphone', '%2')")
                 .arg(product, account));
        for (const QDate &day : days)
            exec(QStringLiteral("INSERT INTO sales (apple_id, units, date) VALUES ('%1', 1, '%2')")
                     .arg(product, day.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // Seeds every window day not in missing, leaving exactly the missing days without sales for
    // that account.
    void seedAllBut(const QString &account, const QString &product, const QList<QDate> &missing)
    {
        QList<QDate> present;
        for (const QDate &day : window())
            if (!missing.contains(day))
                present << day;
        seedDays(account, product, present);
    }
    // Each pair becomes a map of id and vendor; the vendor is what download() sends as VNDNUMBER,
    // as the keyring test checks.
    static void setAccounts(const QList<QPair<QString, QString>> &accounts)
    {
        QVariantList list;
        for (const auto &a : accounts)
            list << QVariantMap{{QStringLiteral("id"), a.first}, {QStringLiteral("vendor"), a.second}};
        Settings::setValue(QStringLiteral("Accounts"), list);
    }
    // The setting in which the downloader leaves the outcome of its last step, read back after
    // each run.
    static QString status() { return Settings::stringValue(QStringLiteral("Last Reports Check Status")); }
    // The REPORTDATE of every recorded request, in the order the server received them.
    QStringList requestedDays() const
    {
        QStringList days;
        for (const auto &r : m_server.requests())
            days << r.field(QStringLiteral("REPORTDATE"));
        return days;
    }
    // Relative paths, including hidden and system files and subfolders, so a dot-file or a file in
    // a nested folder shows up; sorted so comparisons do not depend on directory order.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    // Expected texts are built from the downloader's own name for local midnight of the day, e.g.
    // "January 4".
    QString name(const QDate &day) const
    {
        return m_downloader->dayName(MDDate::localMidnight(day.year(), day.month(), day.day()));
    }

    // m_service takes m_server in its initializer, so m_server must stay declared first to be
    // constructed first.
    HttpServer m_server;
    FakeAutoIngestion m_service{m_server};
    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir m_folder;
    PhaseRecorder m_delegate;
    QList<int> m_pauses;
    std::vector<Notice> m_notices;
};

// ---------------------------------------------------------------------------------------------

TEST_F(DownloadTest, WindowIsTheFourteenDaysBeforeTodayNamedInEnglish)
{
    // Compares the window with the calendar days through the database date form; the first day, in
    // 2023, is named with its year and the last one without.
    const QList<QDateTime> days = m_downloader->windowOfDays();
    ASSERT_EQ(days.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(MDDate::dbDateRepresentation(days[i]), window()[i].toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(m_downloader->dayName(days.first()), QStringLiteral("December 22, 2023"));
    EXPECT_EQ(m_downloader->dayName(days.last()), QStringLiteral("January 4"));
}

// With every day present, or with no account, nothing is asked of the service.
TEST_F(DownloadTest, NothingMissingMakesNoRequest)
{
    // Both cases share one test, so per-pass recorders are reset at the top; seeded rows from the
    // first pass remain, which does not matter once Accounts is removed.
    for (const bool withAccounts : {true, false}) {
        SCOPED_TRACE(withAccounts ? "two accounts, all days present" : "no accounts");
        m_server.clearRequests();
        m_delegate.phases.clear();
        m_pauses.clear();
        if (withAccounts) {
            setAccounts({{kSeller, QStringLiteral("80012345")}, {kSecond, QStringLiteral("80099999")}});
            seedDays(kSeller, kProduct, window());
            seedDays(kSecond, kSecondProduct, window());
        } else {
            Settings::remove(QStringLiteral("Accounts"));
        }
        EXPECT_TRUE(m_downloader->download());
        EXPECT_EQ(m_server.requestCount(), 0);
        EXPECT_EQ(m_delegate.phases, QStringList{QStringLiteral("All reports already downloaded")});
        EXPECT_EQ(status(), QStringLiteral("All reports downloaded"));
        // Even a run that fetches nothing makes one pause of 2 seconds.
        EXPECT_EQ(m_pauses, QList<int>{2});
        EXPECT_TRUE(m_notices.empty());
        EXPECT_TRUE(Settings::value(QStringLiteral("Last Reports Check")).toDateTime().isValid());
    }
}

// Exactly the missing days are requested, each with the calendar day that was found missing
// (the suite also runs in zones far east of UTC), with the form of the service in its order.
TEST_F(DownloadTest, FetchesExactlyTheMissingDaysAndImportsThem)
{
    makeDownloadFolder();
    // The first, a middle and the last day, so both ends of the window and the request order are
    // covered.
    const QList<QDate> missing = {window().first(), window()[7], window().last()};
    seedAllBut(kSeller, kProduct, missing);

    // Calls the per-account step directly with password and vendor, bypassing the keyring and the
    // Accounts setting.
    EXPECT_TRUE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("80012345")));

    QStringList expectedDays;
    for (const QDate &d : missing)
        expectedDays << requestDate(d);
    // Requests follow window order: 20231222, 20231229, then 20240104.
    EXPECT_EQ(requestedDays(), expectedDays);
    for (const auto &r : m_server.requests()) {
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(r.path, QStringLiteral("/autoingestion.tft"));
        // Every field travels in the POST body; an empty query means nothing, the password
        // included, is put in the URL.
        EXPECT_TRUE(r.query.isEmpty());
        EXPECT_EQ(r.fieldNames(), QStringList({QStringLiteral("USERNAME"), QStringLiteral("PASSWORD"),
                                               QStringLiteral("VNDNUMBER"), QStringLiteral("TYPEOFREPORT"),
                                               QStringLiteral("DATETYPE"), QStringLiteral("REPORTTYPE"),
                                               QStringLiteral("REPORTDATE")}));
        EXPECT_EQ(r.field(QStringLiteral("USERNAME")), kSeller);
        EXPECT_EQ(r.field(QStringLiteral("PASSWORD")), kPassword);
        EXPECT_EQ(r.field(QStringLiteral("VNDNUMBER")), QStringLiteral("80012345"));
        EXPECT_EQ(r.field(QStringLiteral("TYPEOFREPORT")), QStringLiteral("Sales"));
        EXPECT_EQ(r.field(QStringLiteral("DATETYPE")), QStringLiteral("Daily"));
        EXPECT_EQ(r.field(QStringLiteral("REPORTTYPE")), QStringLiteral("Summary"));
        EXPECT_TRUE(r.header(QStringLiteral("User-Agent")).startsWith(QStringLiteral("Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_5_3")));
        EXPECT_TRUE(r.header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    }

    // Saved without ".gz", imported under the account: the days are present now.
    QStringList expectedFiles;
    // The saved name is the service's file name without ".gz", e.g. S_D_80012345_20240104.txt.
    for (const QDate &d : missing)
        expectedFiles << QStringLiteral("S_D_80012345_%1.txt").arg(requestDate(d));
    EXPECT_EQ(filesBelow(downloadFolder()), expectedFiles);
    for (const QDate &d : missing)
        EXPECT_TRUE(m_downloader->isExistsSalesForAccount(kSeller, MDDate::localMidnight(d.year(), d.month(), d.day())));
    // Seeded rows have 1 unit, so rows with 2 units are the imported ones: one per fetched day
    // gives 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE units = 2")), 3);

    // One sign-in phase and a pause of 2, then per day three phases and pauses of 1, 2 and 2: ten
    // pauses for three days.
    QStringList phases{QStringLiteral("Signing as %1").arg(kSeller)};
    QList<int> pauses{2};
    for (const QDate &d : missing) {
        phases << QStringLiteral("Checking report for %1").arg(name(d)) << QStringLiteral("Downloading report")
               << QStringLiteral("Importing report");
        pauses << 1 << 2 << 2;
    }
    EXPECT_EQ(m_delegate.phases, phases);
    EXPECT_EQ(m_pauses, pauses);
    ASSERT_EQ(m_notices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_notices[i].title, kSeller);
        EXPECT_EQ(m_notices[i].text, QStringLiteral("Report for %1 downloaded").arg(name(missing[int(i)])));
        EXPECT_EQ(m_notices[i].name, QStringLiteral("New event"));
    }
    // The status holds the outcome of the last day fetched, 4 January.
    EXPECT_EQ(status(), QStringLiteral("Report for January 4 downloaded"));

    // A second run finds nothing missing.
    m_server.clearRequests();
    EXPECT_TRUE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("80012345")));
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(DownloadTest, NoReportForTheLastDayIsNotedAndTheRunGoesOn)
{
    makeDownloadFolder();
    const QDate last = window().last();
    // Two spellings of the error header, so its name is matched regardless of case.
    for (const char *header : {"ERRORMSG", "Errormsg"}) {
        SCOPED_TRACE(header);
        m_server.clearRequests();
        m_notices.clear();
        m_pauses.clear();
        m_delegate.phases.clear();
        seedAllBut(kSeller, kProduct, {last});
        m_service.setErrorHeaderName(header);
        m_service.setNoReportDays({requestDate(last)});
        // A day without a report does not fail the run; the call still returns true.
        EXPECT_TRUE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
        EXPECT_EQ(requestedDays(), QStringList{requestDate(last)});
        EXPECT_EQ(status(), QStringLiteral("Report not available"));
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].title, kSeller);
        EXPECT_EQ(m_notices[0].text, QStringLiteral("Report for January 4 not available"));
        EXPECT_EQ(m_delegate.phases.last(), QStringLiteral("Report not available"));
        // The initial 2, the 1 of checking, and one pause of 2 after the answer, with no download
        // or import pauses.
        EXPECT_EQ(m_pauses, QList<int>({2, 1, 2}));
        EXPECT_TRUE(filesBelow(downloadFolder()).isEmpty());
    }
}

// Only the last component of the "filename" header names the saved file; a name that would
// leave the folder or hide the file is a failed request and nothing is written.
TEST_F(DownloadTest, FileNamesFromTheServiceStayInTheDownloadFolder)
{
    makeDownloadFolder();
    const QDate day = window().last();
    const QByteArray body = gzipped(FakeAutoIngestion::reportFor(day, kProduct));
    struct Case { const char *header; const char *saved; };
    // Names with folders keep only their last part, with backslashes also treated as separators;
    // empty names, dot names, a trailing slash, dot-files and a bare ".gz", which leaves nothing
    // once stripped, are refused.
    const Case cases[] = {
        {"S_D_80012345_20240104.txt.gz", "S_D_80012345_20240104.txt"},
        {"../../escape.txt.gz", "escape.txt"},
        {"/tmp/elsewhere/report.txt.gz", "report.txt"},
        {"..\\..\\windows.txt.gz", "windows.txt"},
        {"report", "report"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"reports/..", nullptr},
        {"a/", nullptr},
        {".hidden.txt.gz", nullptr},
        {"../.profile", nullptr},
        {".gz", nullptr},
    };
    // Files of the temporary directory before any case; after each run, everything outside
    // reports/ must still match it.
    const QStringList outside = filesBelow(m_folder.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        // Sales and saved files are cleared each pass so the day is missing again and the folder
        // starts empty.
        exec(QStringLiteral("DELETE FROM sales"));
        m_notices.clear();
        m_server.clearRequests();
        for (const QString &f : filesBelow(downloadFolder()))
            QFile::remove(QDir(downloadFolder()).filePath(f));
        seedAllBut(kSeller, kProduct, {day});
        m_service.setOverride(body, {{"filename", c.header}});

        // One request is made in every case; a refused name makes the call return false.
        const bool answered = m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1"));
        EXPECT_EQ(m_server.requestCount(), 1);
        if (c.saved) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(filesBelow(downloadFolder()), QStringList{QString::fromLatin1(c.saved)});
            EXPECT_EQ(status(), QStringLiteral("Report for January 4 downloaded"));
        } else {
            EXPECT_FALSE(answered);
            EXPECT_TRUE(filesBelow(downloadFolder()).isEmpty());
            EXPECT_TRUE(status().startsWith(QStringLiteral("Invalid report received"))) << status().toStdString();
            ASSERT_EQ(m_notices.size(), 1u);
            EXPECT_EQ(m_notices[0].text, status());
        }
        QStringList nowOutside = filesBelow(m_folder.path());
        // Files under reports/ are checked above, so only the rest is compared with the snapshot.
        nowOutside.removeIf([](const QString &f) { return f.startsWith(QLatin1String("reports/")); });
        EXPECT_EQ(nowOutside, outside);
    }
}

// A link of the report's name in the folder is replaced, not written through.
TEST_F(DownloadTest, ALinkOfTheReportsNameIsReplacedNotFollowed)
{
    makeDownloadFolder();
    const QDate day = window().last();
    const QString outside = m_folder.path() + QStringLiteral("/outside.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The name the run saves under for vendor 1; the final check expects exactly this one file.
    const QString saved = QDir(downloadFolder()).filePath(QStringLiteral("S_D_1_%1.txt").arg(requestDate(day)));
    ASSERT_TRUE(QFile::link(outside, saved));
    seedAllBut(kSeller, kProduct, {day});
    ASSERT_TRUE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // The link is gone and a regular file holds the report, while the file it pointed at still
    // reads "keep me".
    EXPECT_FALSE(QFileInfo(saved).isSymLink());
    EXPECT_EQ(filesBelow(downloadFolder()), QStringList{QFileInfo(saved).fileName()});
}

// An answer without an error that is not a gzip report, or names no file, ends the run.
TEST_F(DownloadTest, AnAnswerThatIsNoReportEndsTheRun)
{
    makeDownloadFolder();
    const QByteArray good = gzipped(FakeAutoIngestion::reportFor(window().last(), kProduct));
    // named false sends the body without any filename header.
    struct Case { const char *label; QByteArray body; bool named; };
    const Case cases[] = {
        {"html page", "<html><body>Sign in</body></html>", true},
        {"empty body", QByteArray(), true},
        {"cut short", good.left(good.size() / 2), true},
        {"no file name", good, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        exec(QStringLiteral("DELETE FROM sales"));
        m_notices.clear();
        m_server.clearRequests();
        // Two days are missing, so a single request proves the run stopped after the first bad
        // answer.
        seedAllBut(kSeller, kProduct, {window()[12], window()[13]});
        QList<QPair<std::string, std::string>> headers;
        if (c.named)
            headers.append(qMakePair(std::string("filename"), std::string("S_D_1_20240104.txt.gz")));
        m_service.setOverride(c.body, headers);

        EXPECT_FALSE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
        EXPECT_EQ(m_server.requestCount(), 1) << "the second missing day is not asked for";
        EXPECT_TRUE(status().startsWith(QStringLiteral("Invalid report received"))) << status().toStdString();
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].title, kSeller);
        EXPECT_TRUE(filesBelow(downloadFolder()).isEmpty());
    }
}

TEST_F(DownloadTest, TransportErrorEndsTheRunWithItsDescription)
{
    // The server is destroyed at the end of this block, leaving a URL with no server behind it.
    QString closed;
    {
        HttpServer gone;
        closed = gone.baseUrl();
    }
    qputenv("MARDEL_AUTOINGESTION_URL", closed.toUtf8());
    seedAllBut(kSeller, kProduct, {window()[3], window()[4]});
    EXPECT_FALSE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
    // The status must carry the transport error's description, not be empty or "Unknown".
    EXPECT_FALSE(status().isEmpty());
    EXPECT_NE(status(), QStringLiteral("Unknown"));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, kSeller);
    EXPECT_EQ(m_notices[0].text, status());
    // Only the initial pause and the checking pause of the first day happen.
    EXPECT_EQ(m_pauses, QList<int>({2, 1})) << "no further day after the failure";
}

TEST_F(DownloadTest, AMissingDownloadFolderEndsTheRun)
{
    // The folder of the setting is not created.
    seedAllBut(kSeller, kProduct, {window().last()});
    // The downloader does not create the folder; the run fails before writing, and the folder
    // still does not exist afterwards.
    EXPECT_FALSE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
    EXPECT_TRUE(status().startsWith(QStringLiteral("The report could not be saved"))) << status().toStdString();
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(downloadFolder()));
}

TEST_F(DownloadTest, CancelledRunAsksNothing)
{
    makeDownloadFolder();
    seedAllBut(kSeller, kProduct, {window()[2]});
    // Cancelled before starting, the run returns true without sending any request.
    m_downloader->setIsCanceled(true);
    EXPECT_TRUE(m_downloader->downloadDailyReportsForAccount(kSeller, kPassword, QStringLiteral("1")));
    EXPECT_EQ(m_server.requestCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Whole runs with the passwords in a real keyring (a private one under with-test-services).

class KeyringDownloadTest : public DownloadTest
{
protected:
    // GTEST_SKIP here skips the test body, but TearDown still runs and deletes the two labels,
    // whether stored or not.
    void SetUp() override
    {
        DownloadTest::SetUp();
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        makeDownloadFolder();
        // Stored under the downloader's keychain service and labelled by account id, which is
        // where download() reads them from.
        ASSERT_TRUE(KTKeychain::addKeychainPassword(kPassword, MDReportDownloader::keychainService(), kSeller));
        ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("other ✓ pass"), MDReportDownloader::keychainService(), kSecond));
        m_service.addAccount(kSecond, QStringLiteral("other ✓ pass"), kSecondProduct);
        setAccounts({{kSeller, QStringLiteral("80012345")}, {kSecond, QStringLiteral("80099999")}});
    }
    void TearDown() override
    {
        KTKeychain::deleteKeychainPasswordForLabel(MDReportDownloader::keychainService(), kSeller);
        KTKeychain::deleteKeychainPasswordForLabel(MDReportDownloader::keychainService(), kSecond);
        DownloadTest::TearDown();
    }

    // The password appears in no message, status, file name or settings file.
    void expectPasswordNowhere(const QString &password)
    {
        for (const QString &phase : m_delegate.phases)
            EXPECT_FALSE(phase.contains(password));
        for (const Notice &n : m_notices)
            EXPECT_FALSE(n.title.contains(password) || n.text.contains(password));
        for (const QString &f : filesBelow(m_folder.path()))
            EXPECT_FALSE(f.contains(password));
        // Flushed first so the settings file on disk holds every value written so far; both the
        // raw and the percent-encoded forms are searched.
        Settings::sync();
        QFile settings(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mardel"),
                                 QStringLiteral("Mardel")).fileName());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray content = settings.readAll();
        EXPECT_FALSE(content.contains(password.toUtf8()));
        EXPECT_FALSE(content.contains(QUrl::toPercentEncoding(password)));
    }
};

// Accounts run in settings order and days oldest first within each, giving kSeller's one request,
// then kSecond's two.
TEST_F(KeyringDownloadTest, EachAccountFetchesItsMissingDaysWithItsOwnPassword)
{
    seedAllBut(kSeller, kProduct, {window()[5]});
    seedAllBut(kSecond, kSecondProduct, {window()[1], window()[9]});
    EXPECT_TRUE(m_downloader->download());

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].field(QStringLiteral("USERNAME")), kSeller);
    EXPECT_EQ(requests[0].field(QStringLiteral("PASSWORD")), kPassword);
    EXPECT_EQ(requests[0].field(QStringLiteral("REPORTDATE")), requestDate(window()[5]));
    EXPECT_EQ(requests[1].field(QStringLiteral("USERNAME")), kSecond);
    EXPECT_EQ(requests[1].field(QStringLiteral("PASSWORD")), QStringLiteral("other ✓ pass"));
    EXPECT_EQ(requests[1].field(QStringLiteral("VNDNUMBER")), QStringLiteral("80099999"));
    EXPECT_EQ(requests[1].field(QStringLiteral("REPORTDATE")), requestDate(window()[1]));
    EXPECT_EQ(requests[2].field(QStringLiteral("REPORTDATE")), requestDate(window()[9]));
    // The status ends with the outcome of the last request, kSecond's window()[9].
    EXPECT_EQ(status(), QStringLiteral("Report for %1 downloaded").arg(name(window()[9])));
    EXPECT_EQ(m_notices.size(), 3u);
    expectPasswordNowhere(kPassword);
    expectPasswordNowhere(QStringLiteral("other ✓ pass"));
}

TEST_F(KeyringDownloadTest, AWrongPasswordOnTheFirstAccountStopsTheRun)
{
    // The keyring now holds a password the service rejects for kSeller, so the first request fails
    // at sign-in.
    ASSERT_TRUE(KTKeychain::modifyKeychainPassword(QStringLiteral("typo"), MDReportDownloader::keychainService(), kSeller));
    seedAllBut(kSeller, kProduct, {window()[5], window()[6]});
    seedAllBut(kSecond, kSecondProduct, {window()[1]});

    EXPECT_FALSE(m_downloader->download());
    // The run stops at the first account, so kSecond is never asked and its missing day stays
    // absent.
    ASSERT_EQ(m_server.requestCount(), 1);
    EXPECT_EQ(m_server.lastRequest().field(QStringLiteral("USERNAME")), kSeller);
    EXPECT_EQ(status(), FakeAutoIngestion::wrongPasswordMessage());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, kSeller);
    EXPECT_EQ(m_notices[0].text, FakeAutoIngestion::wrongPasswordMessage());
    EXPECT_EQ(m_delegate.phases.last(), FakeAutoIngestion::wrongPasswordMessage());
    const QDate skipped = window()[1];
    EXPECT_FALSE(m_downloader->isExistsSalesForAccount(kSecond, MDDate::localMidnight(skipped.year(), skipped.month(), skipped.day())));
    expectPasswordNowhere(QStringLiteral("typo"));
}

} // namespace
