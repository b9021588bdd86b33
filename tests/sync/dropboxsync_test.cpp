/*
 * Runs the legacy Dropbox worker end to end against a local HTTP server that FakeDropbox answers.
 * The fixture points the three Dropbox addresses and the consumer key and secret at that server
 * through the environment, selects the legacy transport, and keeps tokens in the session keyring
 * under a name of this process's own. Each test prepares a machine database, optionally stores a
 * token or sets a fault on the fake, builds a worker through worker() and calls run(). It then
 * checks the outcome, the recorded browser addresses and notifications, the keyring and the fake's
 * counters. TearDown wipes the tokens and requires that no temporary files were left behind.
 */
#include "syncfixture.h"
#include "fakedropbox.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "sync/mddropboxsync.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>


class DropboxSyncTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // Keyring-backed tests are skipped rather than failed when no Secret Service is reachable.
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(m_server.isRunning());
        // All three addresses name the same server, so the token exchange, the download and the
        // upload all reach FakeDropbox's routes.
        for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL"})
            qputenv(name, m_server.baseUrl().toUtf8());
        qputenv("MARDEL_DROPBOX_KEY", FakeDropbox::consumerKey().toUtf8());
        qputenv("MARDEL_DROPBOX_SECRET", FakeDropbox::consumerSecret().toUtf8());
        // These cases are the legacy transport's (API of version 0, OAuth 1.0).
        Settings::setValue(MDDropboxSync::transportSetting(), MDDropboxSync::legacyTransport());
        // Starting with an empty keyring entry makes a first run request approval instead of
        // reusing a token left by an earlier test.
        forgetStoredTokens();
        // Snapshot taken after setup, so TearDown compares only the temporaries the test itself
        // created.
        m_temporariesBefore = leftoverTemporaries();
    }

    void TearDown() override
    {
        // TearDown also runs after GTEST_SKIP, so the keyring work is guarded by the same check as
        // SetUp.
        if (KTKeychain::isAvailable()) {
            forgetStoredTokens();
            // Every sync, whether completed, failed or canceled, must remove the temporary files
            // it made.
            EXPECT_EQ(leftoverTemporaries(), m_temporariesBefore);
        }
        for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL",
                                 "MARDEL_DROPBOX_KEY", "MARDEL_DROPBOX_SECRET"})
            qunsetenv(name);
        SyncTest::TearDown();
    }

    // Test processes run side by side on one keyring: each keeps its tokens under a name of its own.
    static QString service()
    {
        return QStringLiteral("Dropbox-test-%1").arg(QCoreApplication::applicationPid());
    }

    static void forgetStoredTokens()
    {
        // Both the request and the access entry go, so no test inherits a half-finished approval.
        KTKeychain::deleteKeychainPasswordForLabel(service(), MDDropboxSync::requestPrefix());
        KTKeychain::deleteKeychainPasswordForLabel(service(), MDDropboxSync::accessPrefix());
    }
    static MDOAuthToken stored(const QString &prefix)
    {
        // A missing entry parses to a token the tests treat as absent through isValid().
        return MDOAuthToken::fromResponseBody(KTKeychain::passwordForLabel(service(), prefix).toUtf8());
    }
    static void storeAccessToken()
    {
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on.
        ASSERT_TRUE(KTKeychain::addKeychainPassword(
            QString::fromUtf8(MDOAuthToken{FakeDropbox::accessKey(), FakeDropbox::accessSecret()}.toResponseBody()),
            service(), MDDropboxSync::accessPrefix()));
    }

    // A worker as the job sets it up: delegate, browser and notifications recorded.
    std::unique_ptr<MDDropboxSync> worker(sqlite3 *local)
    {
        // init() is called last, after the keychain service and callbacks are set, so it reads
        // this process's keyring entry; the migration test inspects the token straight after this
        // returns.
        auto sync = std::make_unique<MDDropboxSync>(local);
        sync->setKeychainService(service());
        sync->setDelegate(&m_phases);
        // Records the address and reports success without opening anything, so tests can check
        // which approval page was asked for.
        sync->setBrowserOpener([this](const QUrl &url) { m_opened.append(url); return true; });
        sync->setNotifier([this](const QString &text) { m_notifications.append(text); });
        sync->init();
        return sync;
    }

    MDSyncOutcome run(MDDropboxSync &sync)
    {
        // A run that ends awaiting approval or failed leaves the worker canceled, so the flag is
        // cleared before every run.
        sync.setIsCanceled(false);
        return sync.startSync();
    }

    // Counts rows in the copy the fake holds, that is, what was last uploaded.
    qint64 uploadedCount(const QString &sql) { return countIn(m_fake.file(), sql); }

    HttpServer m_server;
    // Declared after m_server so the server exists when the fake registers its routes on it.
    FakeDropbox m_fake{m_server};
    PhaseRecorder m_phases;
    QList<QUrl> m_opened;
    QStringList m_notifications;
    QStringList m_temporariesBefore;
};

TEST_F(DropboxSyncTest, ApprovalThenFirstUploadThenMergeFromAnotherMachine)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    // Machine A gets the ten sales rows that the first upload is later expected to carry.
    addSales(a, "100", 1, 10);

    // First run: a request token, the approval page, no completion.
    auto sync = worker(a);
    MDSyncOutcome first = run(*sync);
    EXPECT_EQ(first.status, MDSyncOutcome::AwaitingApproval) << first.message.toStdString();
    // Waiting for approval stops the job by leaving the worker canceled.
    EXPECT_TRUE(sync->isCanceled());
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().path(), QStringLiteral("/0/oauth/authorize"));
    // The approval page must carry the request token's key, which the fake always hands out as the
    // same value.
    EXPECT_EQ(QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("oauth_token")), FakeDropbox::requestKey());
    EXPECT_EQ(stored(MDDropboxSync::requestPrefix()).secret, FakeDropbox::requestSecret());
    EXPECT_EQ(m_fake.uploads(), 0);

    // After a restart the stored request token is exchanged; no shared copy yet (404), so the
    // local database is uploaded as it is.
    auto restarted = worker(a);
    // A new worker stands for a restart: it finds the request token only in the keyring.
    MDSyncOutcome second = run(*restarted);
    ASSERT_EQ(second.status, MDSyncOutcome::Completed) << second.message.toStdString();
    EXPECT_FALSE(restarted->isCanceled());
    EXPECT_EQ(stored(MDDropboxSync::accessPrefix()).key, FakeDropbox::accessKey());
    // Once exchanged, the request token is removed from the keyring.
    EXPECT_FALSE(stored(MDDropboxSync::requestPrefix()).isValid());
    EXPECT_EQ(m_fake.uploads(), 1);
    EXPECT_EQ(uploadedCount("SELECT COUNT(*) FROM sales"), 10);
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Downloading data...")));
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Uploading data...")));
    // No refused request means every call carried the right PLAINTEXT signature.
    EXPECT_EQ(m_fake.refusals(), 0);

    // Machine B, with the access token in its keyring, merges A's copy and uploads the union.
    sqlite3 *b = machine(QStringLiteral("b"));
    // Machine B's five rows plus A's ten give the fifteen expected after the merge, both locally
    // and in the uploaded copy.
    addSales(b, "200", 1, 5);
    auto other = worker(b);
    MDSyncOutcome third = run(*other);
    ASSERT_EQ(third.status, MDSyncOutcome::Completed) << third.message.toStdString();
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Sync data...")));
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM sales"), 15);
    EXPECT_EQ(uploadedCount("SELECT COUNT(*) FROM sales"), 15);
    // The list holds the notifications of all three runs, so every run must have finished without
    // one.
    EXPECT_TRUE(m_notifications.isEmpty()) << m_notifications.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DropboxSyncTest, RefusedTokensAreDeletedAndTheApprovalStartsAgain)
{
    struct Case { const char *name; std::function<void()> refuse; bool storedAccess; };
    // The download cases start from a stored access token; the access-token case starts from a
    // stored request token whose exchange is refused.
    const Case cases[] = {
        {"download 401", [&] { m_fake.setDownload(401); }, true},
        {"download 403", [&] { m_fake.setDownload(403); }, true},
        {"access token 403", [&] { m_fake.setAccessStatus(403); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake and the recorded browser addresses carry over between loop iterations, so each
        // case starts from a clean state.
        m_fake.reset();
        m_opened.clear();
        forgetStoredTokens();
        sqlite3 *a = machine(QStringLiteral("a"));
        if (c.storedAccess)
            storeAccessToken();
        else
            ASSERT_TRUE(KTKeychain::addKeychainPassword(QString::fromUtf8(MDOAuthToken{FakeDropbox::requestKey(), FakeDropbox::requestSecret()}.toResponseBody()),
                                                        service(), MDDropboxSync::requestPrefix()));
        // The fault is set after the token is stored and before the worker runs, so only the
        // chosen step is refused.
        c.refuse();
        auto sync = worker(a);
        const MDSyncOutcome outcome = run(*sync);
        EXPECT_EQ(outcome.status, MDSyncOutcome::AwaitingApproval) << outcome.message.toStdString();
        EXPECT_EQ(m_opened.size(), 1);
        EXPECT_FALSE(stored(MDDropboxSync::accessPrefix()).isValid());
        // The new request token replaced the refused ones.
        EXPECT_EQ(stored(MDDropboxSync::requestPrefix()).key, FakeDropbox::requestKey());
        EXPECT_EQ(m_fake.uploads(), 0);
    }
}

TEST_F(DropboxSyncTest, NothingIsUploadedOverACopyThatCouldNotBeRead)
{
    struct Case { const char *name; int status; QByteArray body; const char *says; };
    // Each case gives the download a bad answer; a null body selects a real SQLite file without
    // Mardel's tables.
    const Case cases[] = {
        {"server error", 500, "Internal error", "500"},
        {"an error page with 200", 200, "<html>Over quota</html>", "not a readable Mardel database"},
        {"a foreign database", 200, QByteArray(), "not a Mardel database"},
        {"redirect", 302, QByteArray(), "302"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_notifications.clear();
        sqlite3 *a = machine(QStringLiteral("a"));
        addSales(a, "100", 1, 3);
        storeAccessToken();
        QByteArray body = c.body;
        if (body.isNull()) {
            // The foreign file holds only a notes table, so it opens as a database but not as a
            // Mardel one.
            sqlite3 *foreign = open(path(QStringLiteral("foreign.sqlite")));
            exec(foreign, "CREATE TABLE IF NOT EXISTS notes (text TEXT)");
            body = fileBytes(path(QStringLiteral("foreign.sqlite")));
        }
        m_fake.setDownload(c.status, body);
        // Snapshot of machine A, compared after the failed run to prove nothing was merged into
        // it.
        const QStringList before = contents(a);
        auto sync = worker(a);
        const MDSyncOutcome outcome = run(*sync);
        EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
        EXPECT_TRUE(sync->isCanceled());
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
        // The failure is reported exactly once, and with the same text as the outcome's message.
        ASSERT_EQ(m_notifications.size(), 1);
        EXPECT_EQ(m_notifications.first(), outcome.message);
        EXPECT_EQ(m_fake.uploads(), 0);
        EXPECT_EQ(contents(a), before);
    }
}

TEST_F(DropboxSyncTest, ARefusedUploadIsAFailure)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    storeAccessToken();
    // The shared copy holds two rows from another machine, so the download and merge succeed and
    // only the upload fails.
    m_fake.setFile(databaseWith(QStringLiteral("200"), 2));
    m_fake.setUploadStatus(500);
    auto sync = worker(a);
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("500")));
    EXPECT_EQ(m_notifications.size(), 1);
    // The merge itself happened; the shared copy is unchanged.
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 2);
}

TEST_F(DropboxSyncTest, AnOversizedDownloadStopsWithoutUpload)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    storeAccessToken();
    // Twenty-eight rows make a file larger than the 4096-byte limit set on the worker's transfer
    // below.
    m_fake.setFile(databaseWith(QStringLiteral("200"), 28));
    auto sync = worker(a);
    sync->transfer().setMaxBytes(4096);
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("larger than"))) << outcome.message.toStdString();
    EXPECT_EQ(m_fake.uploads(), 0);
    // Nothing from the oversized copy reached the local database.
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(DropboxSyncTest, CancelDuringTheDownloadMergesAndUploadsNothing)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    storeAccessToken();
    m_fake.setFile(databaseWith(QStringLiteral("200"), 5));
    auto sync = worker(a);
    // Cancels as soon as the worker announces the download phase, so the download's result is
    // never merged.
    m_phases.onPhase = [&](const QString &phase) {
        if (phase == QLatin1String("Downloading data..."))
            sync->setIsCanceled(true);
    };
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Canceled);
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(m_fake.uploads(), 0);
}

TEST_F(DropboxSyncTest, ConfigurationIsChecked)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    storeAccessToken();

    // A missing consumer secret stops the run as NotConfigured; it is restored for the next
    // worker.
    qunsetenv("MARDEL_DROPBOX_SECRET");
    auto unconfigured = worker(a);
    EXPECT_EQ(run(*unconfigured).status, MDSyncOutcome::NotConfigured);
    qputenv("MARDEL_DROPBOX_SECRET", FakeDropbox::consumerSecret().toUtf8());

    // PLAINTEXT sends the secrets in the header: never over plain http to another host.
    qputenv("MARDEL_DROPBOX_CONTENT_URL", "http://example.com");
    auto plain = worker(a);
    const MDSyncOutcome outcome = run(*plain);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("https")));
    // The check happens before any request, so the server saw none.
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(DropboxSyncTest, TokensInOldSettingsMoveIntoTheKeyring)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    // Tokens in the old settings locations are moved into the keyring and removed from the
    // settings while the worker is built.
    Settings::setValue(MDDropboxSync::legacyKeySetting(QStringLiteral("Access")), FakeDropbox::accessKey());
    Settings::setValue(MDDropboxSync::legacySecretSetting(QStringLiteral("Access")), FakeDropbox::accessSecret());
    auto sync = worker(a);
    EXPECT_EQ(sync->accessToken().key, FakeDropbox::accessKey());
    EXPECT_EQ(stored(MDDropboxSync::accessPrefix()).secret, FakeDropbox::accessSecret());
    EXPECT_FALSE(Settings::contains(MDDropboxSync::legacyKeySetting(QStringLiteral("Access"))));
    EXPECT_FALSE(Settings::contains(MDDropboxSync::legacySecretSetting(QStringLiteral("Access"))));
    // The fake holds no shared copy, so this run downloads nothing and uploads the local database.
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Completed);
}

TEST_F(DropboxSyncTest, ASyncFolderSettingTakesTheFolder)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 2);
    const QString folder = path(QStringLiteral("Shared"));
    QDir().mkpath(folder);
    // With a sync folder set, the database is written into that folder and Dropbox is never
    // contacted.
    Settings::setValue(MDDropboxSync::syncFolderSetting(), folder);
    auto sync = worker(a);
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Completed);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Database.mardel"))));
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(DropboxSyncTest, AStalledDownloadGivesUpAfterTheIdleLimit)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    storeAccessToken();
    // This handler answers the download only after a five-second pause, far longer than the idle
    // limit set on the transfer below.
    m_server.on(QStringLiteral("GET"), QStringLiteral("/0/files/dropbox/Database.mardel"),
                [this](const httplib::Request &, httplib::Response &res) {
                    m_server.pause(std::chrono::seconds(5));
                    res.status = 200;
                    res.set_content("late", "application/octet-stream");
                });
    auto sync = worker(a);
    sync->transfer().setIdleTimeout(1);
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("stalled"))) << outcome.message.toStdString();
    EXPECT_EQ(m_fake.uploads(), 0);
}
