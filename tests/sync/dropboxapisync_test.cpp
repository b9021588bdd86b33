// The sync through Dropbox's HTTP API against a fake Dropbox: linking (loopback redirect and
// pasted code), tokens and their renewal, the download checked by content hash, uploads that
// never overwrite another machine's copy, upload sessions, busy and plain-text answers, and two
// machines syncing at the same moment.
#include "syncfixture.h"
#include "fakedropboxapi.h"

#include "platform/ktkeychain.h"
#include "platform/mdredirectlistener.h"
#include "platform/settings.h"
#include "sync/mddropboxapisync.h"
#include "sync/mddropboxcontenthash.h"
#include "sync/mddropboxsync.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUrlQuery>

#include <future>
#include <thread>

namespace {

// Reads the ".tag" inside a recorded commit's "mode" object. A commit without a mode gives an
// empty string, so a comparison with "add" or "update" fails rather than crashing.
QString modeTag(const QJsonObject &commit)
{
    return commit.value(QLatin1String("mode")).toObject().value(QLatin1String(".tag")).toString();
}

} // namespace

// Every test talks to a fake Dropbox served by a local HTTP server. The refresh token lives in the
// keychain, so each test starts and ends with it forgotten.
class DropboxApiSyncTest : public SyncTest
{
protected:
    // The order matters. The server must be running before the fake is pointed at its address. The
    // token is forgotten so no test starts linked. The temporaries present now are recorded so
    // TearDown can check that a run left none behind.
    void SetUp() override
    {
        SyncTest::SetUp();
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(m_server.isRunning());
        FakeDropboxApi::configure(m_server.baseUrl());
        forgetStoredToken();
        m_temporariesBefore = leftoverTemporaries();
    }

    // The keychain checks run only when a keychain exists, matching the skip in SetUp. A run that
    // leaves temporary files behind fails here rather than in its own body.
    void TearDown() override
    {
        if (KTKeychain::isAvailable()) {
            forgetStoredToken();
            EXPECT_EQ(leftoverTemporaries(), m_temporariesBefore);
        }
        FakeDropboxApi::unconfigure();
        SyncTest::TearDown();
    }

    static void forgetStoredToken() { FakeDropboxApi::forgetStoredToken(); }
    static QString storedToken() { return FakeDropboxApi::storedToken(); }

    // Links as a user pasting the code Dropbox showed.
    void link()
    {
        MDDropboxApi api;
        MDDropboxAuth auth(api);
        MDDropboxAuth::Attempt attempt = auth.beginLink();
        const FakeDropboxApi::Visit visit = FakeDropboxApi::visit(attempt.url());
        ASSERT_FALSE(visit.shownCode.isEmpty()) << visit.status;
        const MDDropboxAuth::Result linked = auth.finishLink(attempt, visit.shownCode);
        ASSERT_TRUE(linked.ok()) << linked.message.toStdString();
    }

    // A worker as the job sets it up; the waits Dropbox asks for are recorded, not slept.
    std::unique_ptr<MDDropboxSync> worker(sqlite3 *local)
    {
        auto sync = std::make_unique<MDDropboxSync>(local);
        sync->setDelegate(&m_phases);
        sync->setNotifier([this](const QString &text) {
            QMutexLocker lock(&m_phases.mutex);
            m_notifications.append(text);
        });
        sync->api().setSleeper([this](int seconds) {
            QMutexLocker lock(&m_phases.mutex);
            m_waits.append(seconds);
        });
        return sync;
    }

    // The cancel flag is cleared first because several tests run the same worker again after a run
    // that ended canceled or failed, and such a run leaves the flag set.
    MDSyncOutcome run(MDDropboxSync &sync)
    {
        sync.setIsCanceled(false);
        return sync.startSync();
    }

    // A question to the shared copy as it is in the fake now.
    qint64 shared(const QString &sql) { return countIn(m_fake.file(), sql); }

    // Counts every request the server has seen on exactly this path since the test began. Tests
    // take a count before a step and compare it afterwards, because earlier steps such as link()
    // also send requests.
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const HttpServer::Request &request : m_server.requests())
            n += request.path == path;
        return n;
    }

    // Declared before the fake, which is built from it. Members are constructed in declaration
    // order, so the two must stay in this order.
    HttpServer m_server;
    FakeDropboxApi m_fake{m_server};
    PhaseRecorder m_phases;
    // Messages the worker showed the user. Many tests expect exactly one, equal to the outcome's
    // message.
    QStringList m_notifications;
    // The seconds each requested wait would have slept, in the order they were asked for.
    QList<int> m_waits;
    QStringList m_temporariesBefore;
};

TEST_F(DropboxApiSyncTest, LinkingThroughTheLoopbackRedirectOrAPastedCode)
{
    // Both flows run in one test. Each round forgets the token and the account name, so the second
    // round also starts unlinked.
    for (const bool loopback : {true, false}) {
        SCOPED_TRACE(loopback ? "loopback redirect" : "pasted code");
        forgetStoredToken();
        Settings::remove(MDDropboxAuth::accountNameSetting());
        MDDropboxApi api;
        MDDropboxAuth auth(api);
        EXPECT_FALSE(auth.isLinked());
        MDDropboxAuth::Result linked;
        MDDropboxAuth::Attempt attempt;
        if (loopback) {
            // Listening on port 0 takes any free port, and the redirect URI the attempt is given
            // carries that port.
            MDRedirectListener listener;
            ASSERT_TRUE(listener.listen(0, MDDropboxAuth::redirectPath()));
            attempt = auth.beginLink(listener.redirectUri());
            // The state in the address must equal the attempt's state, because the listener
            // accepts only a redirect that carries it back.
            EXPECT_EQ(QUrlQuery(attempt.url()).queryItemValue(QStringLiteral("state")), attempt.state());
            // The visit runs on its own thread because it follows the redirect to the listener,
            // which answers only while waitForRedirect runs here. On one thread, each would wait
            // for the other.
            auto browser = std::async(std::launch::async, [&] { return FakeDropboxApi::visit(attempt.url()); });
            std::atomic<bool> cancel{false};
            const MDRedirectListener::Result back = listener.waitForRedirect(attempt.state(), QStringLiteral("<p>Done</p>"), &cancel, 30);
            ASSERT_EQ(back.status, MDRedirectListener::Status::Received);
            linked = auth.finishLink(attempt, back.query);
            const FakeDropboxApi::Visit visit = browser.get();
            // 302 is the fake sending the browser back to the loopback address, and 200 is the
            // listener's answer to that redirect.
            EXPECT_EQ(visit.status, 302);
            EXPECT_EQ(visit.redirectStatus, 200);
        } else {
            attempt = auth.beginLink();
            // The address shown to the user carries no state and no redirect.
            const QUrlQuery query(attempt.url());
            EXPECT_FALSE(query.hasQueryItem(QStringLiteral("state")));
            EXPECT_FALSE(query.hasQueryItem(QStringLiteral("redirect_uri")));
            const FakeDropboxApi::Visit visit = FakeDropboxApi::visit(attempt.url());
            // Pasted with the blanks a copy picks up.
            linked = auth.finishLink(attempt, QStringLiteral("  %1\n").arg(visit.shownCode));
        }
        ASSERT_TRUE(linked.ok()) << linked.message.toStdString();
        EXPECT_TRUE(linked.message.contains(FakeDropboxApi::displayName())) << linked.message.toStdString();
        EXPECT_TRUE(auth.isLinked());
        EXPECT_TRUE(m_fake.isValidRefreshToken(storedToken()));
        EXPECT_EQ(Settings::stringValue(MDDropboxAuth::accountNameSetting()), FakeDropboxApi::displayName());

        // An attempt is good once.
        const int exchanges = requestsTo(QStringLiteral("/oauth2/token"));
        // The used attempt fails without reaching the token endpoint: the count of exchanges is
        // the same before and after.
        EXPECT_EQ(auth.finishLink(attempt, QStringLiteral("code1x1")).status, MDDropboxAuth::Status::Failed);
        EXPECT_EQ(requestsTo(QStringLiteral("/oauth2/token")), exchanges);
    }
}

TEST_F(DropboxApiSyncTest, ARefusedOrMistakenLinkStoresNothing)
{
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    // Each case pairs a way of failing with words that the failure message must contain.
    struct Case { const char *name; std::function<MDDropboxAuth::Result()> attempt; const char *says; };
    const Case cases[] = {
        {"the user refuses", [&] {
             // The fake refuses the next visit, so the message expected is the "access_denied"
             // that comes back through the redirect instead of a code.
             m_fake.denyNextAuthorization();
             MDRedirectListener listener;
             EXPECT_TRUE(listener.listen(0, MDDropboxAuth::redirectPath()));
             MDDropboxAuth::Attempt attempt = auth.beginLink(listener.redirectUri());
             auto browser = std::async(std::launch::async, [&] { return FakeDropboxApi::visit(attempt.url()); });
             std::atomic<bool> cancel{false};
             const MDRedirectListener::Result back = listener.waitForRedirect(attempt.state(), QString(), &cancel, 30);
             // Waiting for the visit before finishing keeps the thread from outliving attempt,
             // which the thread captures by reference.
             browser.get();
             return auth.finishLink(attempt, back.query);
         }, "access_denied"},
        {"a mistyped code", [&] {
             MDDropboxAuth::Attempt attempt = auth.beginLink();
             FakeDropboxApi::visit(attempt.url());
             return auth.finishLink(attempt, QStringLiteral("not-the-code"));
         }, "invalid_grant"},
        {"the code of another attempt", [&] {
             MDDropboxAuth::Attempt first = auth.beginLink();
             MDDropboxAuth::Attempt second = auth.beginLink();
             // The code was issued for the first attempt's challenge; the second's verifier fails.
             return auth.finishLink(second, FakeDropboxApi::visit(first.url()).shownCode);
         }, "invalid code verifier"},
        {"an empty code", [&] {
             MDDropboxAuth::Attempt attempt = auth.beginLink();
             // A code of blanks only counts as no code at all once the blanks are trimmed.
             return auth.finishLink(attempt, QStringLiteral("  "));
         }, "No code"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MDDropboxAuth::Result result = c.attempt();
        EXPECT_EQ(result.status, MDDropboxAuth::Status::Failed);
        EXPECT_TRUE(result.message.contains(QString::fromLatin1(c.says))) << result.message.toStdString();
        EXPECT_TRUE(storedToken().isEmpty());
        // The four cases share one fake, so this count must stay at zero through all of them.
        EXPECT_EQ(m_fake.refreshTokensIssued(), 0);
    }
}

TEST_F(DropboxApiSyncTest, TheFirstMachineAddsTheCopyAndTheNextMergesAndUpdatesIt)
{
    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 10);
    auto first = worker(a);
    const MDSyncOutcome added = run(*first);
    ASSERT_EQ(added.status, MDSyncOutcome::Completed) << added.message.toStdString();
    EXPECT_FALSE(first->isCanceled());
    // The shared copy holds exactly the 10 rows of machine a.
    EXPECT_EQ(shared("SELECT COUNT(*) FROM sales"), 10);
    // Kept so the second commit can be checked to update exactly this revision.
    const QString firstRev = m_fake.rev();

    sqlite3 *b = machine(QStringLiteral("b"));
    addSales(b, "200", 1, 5);
    auto second = worker(b);
    const MDSyncOutcome merged = run(*second);
    ASSERT_EQ(merged.status, MDSyncOutcome::Completed) << merged.message.toStdString();
    // 10 is the number of rows that came from the downloaded copy. Added to b's own 5, they give
    // the 15 counted next.
    EXPECT_EQ(merged.counts.salesRows, 10);
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM sales"), 15);
    EXPECT_EQ(shared("SELECT COUNT(*) FROM sales"), 15);

    // "add" where there was no copy, "update" of exactly the revision merged; never a rename.
    const QList<QJsonObject> commits = m_fake.commits();
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(modeTag(commits.at(0)), QStringLiteral("add"));
    EXPECT_EQ(modeTag(commits.at(1)), QStringLiteral("update"));
    EXPECT_EQ(commits.at(1).value("mode").toObject().value("update").toString(), firstRev);
    // toBool(true) makes a commit without "autorename" read as true and fail, so the field must be
    // present and false.
    for (const QJsonObject &commit : commits)
        EXPECT_FALSE(commit.value("autorename").toBool(true));
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Downloading data...")));
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Sync data...")));
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Uploading data...")));
    EXPECT_TRUE(m_notifications.isEmpty()) << m_notifications.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DropboxApiSyncTest, TheAccessTokenIsRenewedBeforeItExpiresAndWhenRefusedAsExpired)
{
    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    auto sync = worker(a);
    ASSERT_EQ(run(*sync).status, MDSyncOutcome::Completed);
    // Baselines taken after the first run, so only the next run's requests are compared.
    const int downloads = requestsTo(QStringLiteral("/2/files/download"));
    const int renewals = requestsTo(QStringLiteral("/oauth2/token"));

    // Expired at Dropbox while still in memory: the 401 renews it and the call is repeated.
    m_fake.expireAccessTokens();
    ASSERT_EQ(run(*sync).status, MDSyncOutcome::Completed) << m_notifications.join(QLatin1Char('\n')).toStdString();
    // Two downloads: the one refused as expired and its repeat. Exactly one token exchange sits
    // between them.
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/download")), downloads + 2);
    EXPECT_EQ(requestsTo(QStringLiteral("/oauth2/token")), renewals + 1);

    // A token is renewed before it runs out, without a 401: one of six seconds half-way.
    m_fake.setAccessLifetime(6);
    // Expiring the token makes the next run fetch a new one that lives six seconds.
    m_fake.expireAccessTokens();
    ASSERT_EQ(run(*sync).status, MDSyncOutcome::Completed);
    // 3.5 seconds passes the half-way mark of 3 seconds, so the next run must renew before its
    // first call instead of waiting for a 401.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const int before = requestsTo(QStringLiteral("/2/files/download"));
    const int renewedBefore = requestsTo(QStringLiteral("/oauth2/token"));
    ASSERT_EQ(run(*sync).status, MDSyncOutcome::Completed);
    // One download, no 401 and no repeat; renewed at least once (again for the upload only on a
    // machine so slow that the new token is half-way through its six seconds by then).
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/download")), before + 1);
    EXPECT_GE(requestsTo(QStringLiteral("/oauth2/token")), renewedBefore + 1);
    // Every renewal reused the refresh token from link(); no new refresh token was issued.
    EXPECT_EQ(m_fake.refreshTokensIssued(), 1);
}

TEST_F(DropboxApiSyncTest, AWithdrawnAccessIsForgottenAndTheUserAskedOnceToLinkAgain)
{
    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 3);
    // Every refresh token the fake has issued becomes invalid, so the first renewal is answered
    // with invalid_grant.
    m_fake.withdrawRefreshTokens();
    auto sync = worker(a);
    const MDSyncOutcome refused = run(*sync);
    EXPECT_EQ(refused.status, MDSyncOutcome::NotLinked);
    EXPECT_TRUE(sync->isCanceled());
    EXPECT_TRUE(refused.message.contains(QStringLiteral("Link Dropbox again"))) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QStringLiteral("invalid_grant"))) << refused.message.toStdString();
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_FALSE(Settings::contains(MDDropboxAuth::accountNameSetting()));
    // Exactly one notification, the same text as the outcome.
    EXPECT_EQ(m_notifications, QStringList{refused.message});
    EXPECT_EQ(m_fake.writes(), 0);

    // Nothing left to renew: the next run says so without asking Dropbox.
    const int renewals = requestsTo(QStringLiteral("/oauth2/token"));
    const MDSyncOutcome again = run(*sync);
    EXPECT_EQ(again.status, MDSyncOutcome::NotLinked);
    EXPECT_TRUE(again.message.contains(QStringLiteral("not linked"))) << again.message.toStdString();
    EXPECT_EQ(requestsTo(QStringLiteral("/oauth2/token")), renewals);
}

// The other machine's copy is replaced on the first upload only, so the run must merge it and
// upload again with the newer revision.
TEST_F(DropboxApiSyncTest, ACopyUploadedMeanwhileIsMergedInsteadOfOverwritten)
{
    link();
    // The fake starts with a copy of product "200" with 4 rows. Its revision is the one this run
    // downloads.
    m_fake.setFile(databaseWith(QStringLiteral("200"), 4));
    const QString downloadedRev = m_fake.rev();
    const QByteArray meanwhile = databaseWith(QStringLiteral("300"), 6);
    // Another machine uploads its copy (with the first one merged) between this one's download
    // and upload.
    bool uploaded = false;
    // std::exchange sets the flag and returns its old value, so the file is replaced before the
    // first upload only and the second upload goes through.
    m_fake.setBeforeUpload([&] {
        if (!std::exchange(uploaded, true))
            m_fake.setFile(meanwhile);
    });
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 10);
    auto sync = worker(a);
    const MDSyncOutcome outcome = run(*sync);
    ASSERT_EQ(outcome.status, MDSyncOutcome::Completed) << outcome.message.toStdString();
    EXPECT_EQ(m_fake.conflicts(), 1);
    const QList<QJsonObject> commits = m_fake.commits();
    ASSERT_EQ(commits.size(), 2);
    // The first commit asked to update the downloaded revision and was refused. The second named a
    // different revision, the one merged meanwhile.
    EXPECT_EQ(commits.at(0).value("mode").toObject().value("update").toString(), downloadedRev);
    EXPECT_NE(commits.at(1).value("mode").toObject().value("update").toString(), downloadedRev);
    // Nothing of either other copy is lost, here or in the shared copy.
    for (const char *product : {"100", "200", "300"}) {
        SCOPED_TRACE(product);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM sales WHERE apple_id = '%1'").arg(QLatin1String(product));
        EXPECT_GT(count(a, sql), 0);
        EXPECT_GT(shared(sql), 0);
    }
    EXPECT_TRUE(m_phases.phases.contains(QStringLiteral("Another machine synced meanwhile; merging its copy...")));
}

TEST_F(DropboxApiSyncTest, ACopyThatKeepsChangingEndsTheRunWithoutOverwritingIt)
{
    link();
    int round = 0;
    // Each upload attempt finds a new copy: product 301 on the first, 302 on the next, and so on.
    // The run therefore never catches up.
    m_fake.setBeforeUpload([&] { m_fake.setFile(databaseWith(QStringLiteral("%1").arg(300 + ++round), 2)); });
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 3);
    auto sync = worker(a);
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(sync->isCanceled());
    EXPECT_EQ(m_fake.writes(), 0);
    // One refused upload per round until the rounds run out.
    EXPECT_EQ(m_fake.conflicts(), MDDropboxApiSync::maxRounds);
    EXPECT_EQ(m_notifications, QStringList{outcome.message});
    // None of machine a's rows reached the shared copy.
    EXPECT_EQ(shared("SELECT COUNT(*) FROM sales WHERE apple_id = '100'"), 0);
}

TEST_F(DropboxApiSyncTest, ALargeCopyGoesUpInASessionThatResumesWhereDropboxSaysItStands)
{
    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 28);
    // The template's database is some hundred kilobytes: above a threshold of 128 KiB, in
    // pieces of 64 KiB; the fake takes no single request above the threshold either.
    auto sync = worker(a);
    sync->files().setSessionThreshold(128 * 1024);
    sync->files().setChunkSize(64 * 1024);
    m_fake.setUploadLimit(128 * 1024);
    // One piece is dropped, so the upload must learn from the fake's answer where the session
    // really stands.
    m_fake.loseOnePiece();
    const MDSyncOutcome outcome = run(*sync);
    ASSERT_EQ(outcome.status, MDSyncOutcome::Completed) << outcome.message.toStdString();
    EXPECT_EQ(shared("SELECT COUNT(*) FROM sales"), 28);
    // The whole file never goes up in a single request.
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/upload")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/upload_session/start")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/upload_session/finish")), 1);
    // The lost piece was sent again from the offset Dropbox named.
    QList<qint64> offsets;
    // The offset each append claimed is read from the cursor in its Dropbox-API-Arg header.
    for (const HttpServer::Request &request : m_server.requests())
        if (request.path == QLatin1String("/2/files/upload_session/append_v2"))
            offsets.append(QJsonDocument::fromJson(request.header(QStringLiteral("Dropbox-API-Arg")).toUtf8())
                               .object().value("cursor").toObject().value("offset").toInteger());
    ASSERT_GE(offsets.size(), 3);
    // The start request carries the first 64 KiB, so appends begin at 65536 and then 131072. The
    // third append returns to 65536, the offset named after the lost piece.
    EXPECT_EQ(offsets.at(0), 64 * 1024);
    EXPECT_EQ(offsets.at(1), 128 * 1024);
    EXPECT_EQ(offsets.at(2), 64 * 1024);
    EXPECT_EQ(modeTag(m_fake.commits().value(0)), QStringLiteral("add"));
}

// In every case the local rows, the shared bytes and the write count stay the same, and the
// message says nothing was uploaded.
TEST_F(DropboxApiSyncTest, ACopyThatCannotBeCheckedOrReadIsNeitherMergedNorUploadedOver)
{
    link();
    struct Case { const char *name; std::function<void()> arrange; const char *says; };
    const Case cases[] = {
        {"a content hash that does not match", [&] { m_fake.setDamagedHash(true); }, "content hash"},
        {"a plain-text 400", [&] {
             m_fake.queue(QStringLiteral("/2/files/download"),
                          {400, "Error in call to API function \"files/download\": Unexpected end of input", {}, QStringLiteral("text/plain")});
         }, "Unexpected end of input"},
        {"a server error", [&] { m_fake.queue(QStringLiteral("/2/files/download"), {500, QByteArray(), {}, QStringLiteral("text/plain")}); }, "500"},
        {"a copy that is no database", [&] { m_fake.setFile("<html>Over quota</html>"); }, "not a readable Mardel database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_notifications.clear();
        // Reset before arrange() so each case changes only what it needs.
        m_fake.setDamagedHash(false);
        m_fake.setFile(databaseWith(QStringLiteral("200"), 3));
        c.arrange();
        // Taken after arrange() so the non-database case compares against its own bytes.
        const QByteArray before = m_fake.file();
        sqlite3 *a = machine(QStringLiteral("a"));
        addSales(a, "100", 1, 3);
        // A snapshot of the local database before the run, to prove the run merged nothing into
        // it.
        const QStringList local = contents(a);
        auto sync = worker(a);
        const MDSyncOutcome outcome = run(*sync);
        EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("Nothing was uploaded"))) << outcome.message.toStdString();
        EXPECT_EQ(m_notifications, QStringList{outcome.message});
        EXPECT_EQ(m_fake.writes(), 0);
        EXPECT_EQ(contents(a), local);
        EXPECT_EQ(m_fake.file(), before);
    }
}

TEST_F(DropboxApiSyncTest, BusyAnswersAreWaitedForAsAskedButNotForever)
{
    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    // A 429 asking for a wait of 1 second, in the JSON form of Dropbox's errors.
    const FakeDropboxApi::Answer busy{429, "{\"error_summary\": \"too_many_write_operations/...\", \"error\": {\"reason\": {\".tag\": \"too_many_write_operations\"}}}",
                                      {{QStringLiteral("Retry-After"), QStringLiteral("1")}}};
    m_fake.queue(QStringLiteral("/2/files/upload"), busy);
    // A plain-text 503 asking for 2 seconds, on the download.
    m_fake.queue(QStringLiteral("/2/files/download"), {503, "Service unavailable", {{QStringLiteral("Retry-After"), QStringLiteral("2")}}, QStringLiteral("text/plain")});
    auto sync = worker(a);
    ASSERT_EQ(run(*sync).status, MDSyncOutcome::Completed) << m_notifications.join(QLatin1Char('\n')).toStdString();
    // The download's wait comes first because the run downloads before it uploads.
    EXPECT_EQ(m_waits, (QList<int>{2, 1}));
    // The upload that was retried succeeded, so there is one write.
    EXPECT_EQ(m_fake.writes(), 1);

    // Busy beyond the bound: the run ends, in Dropbox's words, and nothing claims success.
    m_waits.clear();
    // One busy answer more than the retries allowed, so every try is refused.
    for (int i = 0; i <= MDDropboxApi::defaultMaxRetries; ++i)
        m_fake.queue(QStringLiteral("/2/files/upload"), busy);
    const MDSyncOutcome outcome = run(*sync);
    EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("too_many_write_operations"))) << outcome.message.toStdString();
    // A wait before each retry and none after the last refusal.
    EXPECT_EQ(m_waits.size(), MDDropboxApi::defaultMaxRetries);
    EXPECT_EQ(m_fake.writes(), 1);

    // A wait longer than the bound is not waited at all.
    m_waits.clear();
    // A wait of 3600 seconds is beyond the bound, so the run fails without sleeping at all.
    m_fake.queue(QStringLiteral("/2/files/download"), {429, "{\"error_summary\": \"too_many_requests/..\"}", {{QStringLiteral("Retry-After"), QStringLiteral("3600")}}});
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Failed);
    EXPECT_TRUE(m_waits.isEmpty());
}

TEST_F(DropboxApiSyncTest, ARefusedUploadIsAFailureInDropboxsWords)
{
    link();
    struct Case { const char *name; FakeDropboxApi::Answer answer; const char *says; };
    const Case cases[] = {
        {"plain-text 400", {400, "Error in call to API function \"files/upload\": The given OAuth 2 access token is malformed.", {}, QStringLiteral("text/plain")},
         "The given OAuth 2 access token is malformed."},
        {"no room", {409, "{\"error_summary\": \"path/insufficient_space/..\", \"error\": {\".tag\": \"path\"}}"}, "path/insufficient_space"},
        {"a scope missing", {401, "{\"error_summary\": \"missing_scope/.\", \"error\": {\".tag\": \"missing_scope\"}}"}, "missing_scope"},
    };
    // Each refusal, including a 401 that is not an expired token, ends the run canceled, with one
    // notification and no write.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_notifications.clear();
        m_fake.queue(QStringLiteral("/2/files/upload"), c.answer);
        sqlite3 *a = machine(QStringLiteral("a"));
        auto sync = worker(a);
        const MDSyncOutcome outcome = run(*sync);
        EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
        EXPECT_TRUE(sync->isCanceled());
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
        EXPECT_EQ(m_notifications, QStringList{outcome.message});
        EXPECT_EQ(m_fake.writes(), 0);
    }
}

TEST_F(DropboxApiSyncTest, CancelDuringTheDownloadMergesAndUploadsNothing)
{
    link();
    m_fake.setFile(databaseWith(QStringLiteral("200"), 5));
    sqlite3 *a = machine(QStringLiteral("a"));
    auto sync = worker(a);
    // Canceling at the start of the download phase must stop the run before anything is merged or
    // uploaded.
    m_phases.onPhase = [&](const QString &phase) {
        if (phase == QLatin1String("Downloading data..."))
            sync->setIsCanceled(true);
    };
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Canceled);
    // The shared copy's 5 rows never reach machine a.
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(m_fake.writes(), 0);
    // A cancel is the user's own choice and is not reported.
    EXPECT_TRUE(m_notifications.isEmpty());
}

TEST_F(DropboxApiSyncTest, AStalledDownloadEndsAfterTheIdleLimitButASlowOneHasNoLimit)
{
    link();
    const QByteArray copy = databaseWith(QStringLiteral("200"), 3);
    m_fake.setFile(copy);
    // The route is replaced below, so the metadata header is built here. Its revision, size and
    // content hash describe the copy, so a finished download checks out.
    const std::string metadata = QJsonDocument(QJsonObject{{"rev", m_fake.rev()}, {"size", copy.size()},
                                                           {"content_hash", FakeDropboxApi::contentHash(copy)}})
                                     .toJson(QJsonDocument::Compact).toStdString();
    struct Case { const char *name; int pauseMs; int piece; MDSyncOutcome::Status status; };
    const Case cases[] = {
        // Three seconds in all, never a second without a byte.
        {"slow but moving", 150, int(copy.size() / 20 + 1), MDSyncOutcome::Completed},
        {"stalled", 2500, int(copy.size()), MDSyncOutcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // c is copied into both lambdas because the content provider runs later, on a server
        // thread.
        m_server.on(QStringLiteral("POST"), QStringLiteral("/2/files/download"), [&, c](const httplib::Request &, httplib::Response &res) {
            res.status = 200;
            res.set_header("Dropbox-API-Result", metadata);
            res.set_content_provider(size_t(copy.size()), "application/octet-stream",
                                     [&, c](size_t offset, size_t length, httplib::DataSink &sink) {
                                         // Returning false from a content provider makes httplib
                                         // abort the response.
                                         if (!m_server.pause(std::chrono::milliseconds(c.pauseMs)))
                                             return false;
                                         sink.write(copy.constData() + offset, qMin<size_t>(length, size_t(c.piece)));
                                         return true;
                                     });
        });
        sqlite3 *a = machine(QStringLiteral("a"));
        auto sync = worker(a);
        // The limit bounds the time without a byte, not the whole transfer, which the slow case
        // shows.
        sync->api().transfer().setIdleTimeout(1);
        const MDSyncOutcome outcome = run(*sync);
        EXPECT_EQ(outcome.status, c.status) << outcome.message.toStdString();
        if (c.status == MDSyncOutcome::Failed) {
            EXPECT_TRUE(outcome.message.contains(QStringLiteral("stalled"))) << outcome.message.toStdString();
            EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 0);
        } else {
            EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 3);
        }
    }
    // Only the slow case got as far as uploading.
    EXPECT_EQ(m_fake.writes(), 1);
}

TEST_F(DropboxApiSyncTest, TheTransportFollowsTheSettingsAndTheConfiguration)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    auto sync = worker(a);
    // Not linked yet.
    const MDSyncOutcome unlinked = run(*sync);
    EXPECT_EQ(unlinked.status, MDSyncOutcome::NotLinked);
    EXPECT_EQ(m_notifications, QStringList{unlinked.message});

    // No app key: not configured, nothing asked.
    qunsetenv("MARDEL_DROPBOX_APP_KEY");
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::NotConfigured);
    qputenv("MARDEL_DROPBOX_APP_KEY", FakeDropboxApi::appKey().toUtf8());
    // Tokens never travel over plain http to another machine.
    qputenv("MARDEL_DROPBOX_API_URL", "http://example.com");
    const MDSyncOutcome plain = run(*sync);
    EXPECT_EQ(plain.status, MDSyncOutcome::NotConfigured);
    EXPECT_TRUE(plain.message.contains(QStringLiteral("https")));
    qputenv("MARDEL_DROPBOX_API_URL", m_server.baseUrl().toUtf8());

    // The legacy choice takes the API of version 0 (which the fake does not speak).
    link();
    // The legacy transport answers NotConfigured without a single request reaching the server.
    Settings::setValue(MDDropboxSync::transportSetting(), MDDropboxSync::legacyTransport());
    const int before = m_server.requestCount();
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::NotConfigured);
    EXPECT_EQ(m_server.requestCount(), before);
    Settings::remove(MDDropboxSync::transportSetting());
    // Removing the setting brings back the API transport.
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Completed);
}

TEST_F(DropboxApiSyncTest, UnlinkWithdrawsTheAccessAndLinkingAgainWorks)
{
    link();
    const QString token = storedToken();
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    // Unlinking revokes the refresh token at the fake and forgets it locally, together with the
    // account name.
    const MDDropboxAuth::Result unlinked = auth.unlink();
    ASSERT_TRUE(unlinked.ok()) << unlinked.message.toStdString();
    EXPECT_FALSE(m_fake.isValidRefreshToken(token));
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_FALSE(Settings::contains(MDDropboxAuth::accountNameSetting()));
    // A second unlink has nothing to do and says so.
    EXPECT_EQ(auth.unlink().message, QStringLiteral("Dropbox was not linked."));

    // Dropbox unreachable: forgotten here all the same, and the user told what is left to do.
    link();
    qputenv("MARDEL_DROPBOX_API_URL", "http://127.0.0.1:9");
    // Even though the revoke fails, the token is forgotten, and the message points the user to the
    // connected apps.
    const MDDropboxAuth::Result offline = MDDropboxAuth(api).unlink();
    EXPECT_EQ(offline.status, MDDropboxAuth::Status::Failed);
    EXPECT_TRUE(offline.message.contains(QStringLiteral("connected apps"))) << offline.message.toStdString();
    EXPECT_TRUE(storedToken().isEmpty());
    qputenv("MARDEL_DROPBOX_API_URL", m_server.baseUrl().toUtf8());

    link();
    sqlite3 *a = machine(QStringLiteral("a"));
    auto sync = worker(a);
    EXPECT_EQ(run(*sync).status, MDSyncOutcome::Completed);
}

TEST_F(DropboxApiSyncTest, TwoMachinesSyncingAtTheSameMomentBothKeepEverything)
{
    link();
    m_fake.setFile(databaseWith(QStringLiteral("300"), 4));
    // Both download the same revision before either uploads: one upload must be refused.
    m_fake.setUploadsWaitForDownloads(2);
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 10);
    sqlite3 *b = machine(QStringLiteral("b"));
    addSales(b, "200", 1, 7);
    auto syncA = worker(a);
    auto syncB = worker(b);
    MDSyncOutcome outcomeA, outcomeB;
    std::thread machineA([&] { outcomeA = run(*syncA); });
    std::thread machineB([&] { outcomeB = run(*syncB); });
    machineA.join();
    machineB.join();
    ASSERT_EQ(outcomeA.status, MDSyncOutcome::Completed) << outcomeA.message.toStdString();
    ASSERT_EQ(outcomeB.status, MDSyncOutcome::Completed) << outcomeB.message.toStdString();
    // One conflict and two writes: the refused machine merged the other's copy and uploaded again.
    EXPECT_EQ(m_fake.conflicts(), 1);
    EXPECT_EQ(m_fake.writes(), 2);

    const QString all = QStringLiteral("SELECT COUNT(*) FROM sales");
    // 4 shared rows plus 10 from a plus 7 from b gives 21.
    EXPECT_EQ(shared(all), 21);
    // The machine whose upload was refused merged the other's copy before it uploaded; the
    // other one gets it with its next sync.
    EXPECT_EQ(qMax(count(a, all), count(b, all)), 21);
    // The hold is lifted so the follow-up runs do not wait for downloads that will not come.
    m_fake.setUploadsWaitForDownloads(0);
    ASSERT_EQ(run(*syncA).status, MDSyncOutcome::Completed);
    ASSERT_EQ(run(*syncB).status, MDSyncOutcome::Completed);
    EXPECT_EQ(count(a, all), 21);
    EXPECT_EQ(count(b, all), 21);
    EXPECT_EQ(shared(all), 21);
}

// Through Dropbox's own limit of 150 MiB for one request: the file goes up in pieces of the
// production size, and what Dropbox holds afterwards is the file.
TEST_F(DropboxApiSyncTest, AFileAboveTheRealLimitGoesUpInAnUploadSession)
{
    link();
    const QString big = path(QStringLiteral("big.mardel"));
    // The threshold plus 3 MiB plus 17 bytes, so the last piece is partial.
    const qint64 size = MDDropboxFiles::defaultSessionThreshold + 3 * 1024 * 1024 + 17;
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Every 4096th byte is set to the MiB index plus its offset, so the pieces differ.
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (qint64 written = 0; written < size; written += piece.size()) {
            for (qsizetype i = 0; i < piece.size(); i += 4096)
                piece[i] = char(written / piece.size() + i);
            // The last write is clipped to the bytes still missing.
            ASSERT_EQ(file.write(piece.constData(), qMin<qint64>(piece.size(), size - written)), qMin<qint64>(piece.size(), size - written));
        }
    }
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    // The files layer is used directly, with no worker around it.
    MDDropboxFiles files(api, auth);
    const MDDropboxFiles::Outcome outcome = files.upload(big, FakeDropboxApi::filePath(), QString());
    ASSERT_EQ(outcome.status, MDDropboxFiles::Outcome::Done) << outcome.message.toStdString();
    EXPECT_EQ(m_fake.file().size(), size);
    // Comparing content hashes shows that Dropbox holds exactly the file that was read.
    EXPECT_EQ(FakeDropboxApi::contentHash(m_fake.file()), MDDropboxContentHash::ofFile(big));
    EXPECT_EQ(requestsTo(QStringLiteral("/2/files/upload")), 0);
    int pieces = 0;
    for (const HttpServer::Request &request : m_server.requests()) {
        if (request.path.startsWith(QLatin1String("/2/files/upload_session/"))) {
            ++pieces;
            // No session request carries more than one chunk.
            EXPECT_LE(request.body.size(), MDDropboxFiles::defaultChunkSize);
        }
    }
    // The number of chunks, rounded up, plus one more request.
    EXPECT_EQ(pieces, int((size + MDDropboxFiles::defaultChunkSize - 1) / MDDropboxFiles::defaultChunkSize) + 1);
}
