/*
 * Runs the mardel-cli binary as separate processes, each named machine with its own home folder,
 * to test syncing through a shared folder and through a fake Dropbox over HTTP. SyncCliTest builds
 * each process's environment, starts it and collects its output through CliRun. Between runs it
 * adds or counts rows in a machine's database with the fixture's sqlite helpers, taking each
 * handle out of m_open before closing it by hand. DropboxCliTest points the CLI at a fake server
 * through environment variables and drives the interactive link command by reading the printed
 * address and typing back the code shown there.
 */
#include "clirun.h"
#include "syncfixture.h"
#include "fakedropboxapi.h"

#include "platform/ktkeychain.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <memory>

#include <functional>

namespace {

} // namespace

class SyncCliTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // The binary's path is fixed at build time; without the file no test here can run.
        ASSERT_TRUE(QFile::exists(QStringLiteral(MARDEL_CLI_PATH)));
        // The shared folder exists before any 'sync --folder' run.
        QDir().mkpath(shared());
    }

    QString shared() const { return path(QStringLiteral("Shared")); }
    QString home(const QString &machine) const { return path(QStringLiteral("home-") + machine); }
    // Follows from the XDG_DATA_HOME that environment() sets; sell and salesOf open this file
    // directly between runs.
    QString database(const QString &machine) const { return home(machine) + QStringLiteral("/data/Mardel/Database.sqlite"); }

    // mardel-cli as run on the machine: its own data and settings folders, no Dropbox keys
    // beyond those given.
    QProcessEnvironment environment(const QString &machine) const
    {
        // Starts from the test's own environment so the rest of the session carries over to the
        // child process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home(machine));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home(machine) + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home(machine) + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home(machine) + QStringLiteral("/cache"));
        // Dropbox keys inherited from the calling shell are dropped, so only the values placed in
        // m_env reach the process.
        for (const char *name : {"MARDEL_DROPBOX_KEY", "MARDEL_DROPBOX_SECRET", "MARDEL_DROPBOX_APP_KEY"})
            env.remove(QString::fromLatin1(name));
        // Applied last, so m_env overrides anything set above, the XDG folders included.
        for (auto it = m_env.constBegin(); it != m_env.constEnd(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }

    std::unique_ptr<QProcess> start(const QString &machine, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(machine));
        process->start(QStringLiteral(MARDEL_CLI_PATH), arguments);
        // Waits up to ten seconds; a failure to start is recorded, but the process is still
        // returned and finish reports whatever it got.
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static CliRun finish(QProcess &process) { return CliRun::finish(process); }

    // Runs to completion: start followed at once by finish.
    CliRun cli(const QString &machine, const QStringList &arguments)
    {
        auto process = start(machine, arguments);
        return finish(*process);
    }

    // Adds sales to a machine's database between runs.
    void sell(const QString &machine, const QString &product, int firstDay, int lastDay)
    {
        // The handle is closed before the next CLI run; it leaves m_open first because it is
        // closed here by hand.
        sqlite3 *db = open(database(machine));
        addSales(db, product, firstDay, lastDay);
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
    }
    // Counts a machine's sales rows, opening and closing the database the same way as sell.
    qint64 salesOf(const QString &machine)
    {
        sqlite3 *db = open(database(machine));
        const qint64 n = count(db, "SELECT COUNT(*) FROM sales");
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
        return n;
    }

    // Extra variables for every run, applied last by environment(); empty for folder syncing,
    // filled by DropboxCliTest.
    QHash<QString, QString> m_env;
};

TEST_F(SyncCliTest, TwoMachinesSyncThroughAFolder)
{
    // The same arguments for every run, so both machines use the one shared folder.
    const QStringList args{QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")};
    // The first runs create each machine's database; A's first run also creates the shared copy.
    for (const QString &machine : {QStringLiteral("a"), QStringLiteral("b")}) {
        const CliRun first = cli(machine, args);
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    }
    // A gets 10 sales rows and B gets 5, so once both sides have merged each should hold 15.
    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    sell(QStringLiteral("b"), QStringLiteral("200"), 1, 5);

    // A uploads its 10 rows; B then merges them (the message counts 10) and writes back all 15;
    // A's second run picks up B's 5.
    CliRun a = cli(QStringLiteral("a"), args);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    CliRun b = cli(QStringLiteral("b"), args);
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_TRUE(b.out.contains(QStringLiteral("Merged: 10 sales rows"))) << b.out.toStdString();
    CliRun again = cli(QStringLiteral("a"), args);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();

    EXPECT_EQ(salesOf(QStringLiteral("a")), 15);
    EXPECT_EQ(salesOf(QStringLiteral("b")), 15);
}

TEST_F(SyncCliTest, FailuresExitWithOneAndSayWhy)
{
    // A shared copy that is not a database at all: the run must fail with 1, give the reason and
    // leave the file byte for byte as it was.
    const QString sharedFile = QDir(shared()).filePath(QStringLiteral("Database.mardel"));
    QFile garbage(sharedFile);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("<html>not found</html>");
    garbage.close();

    CliRun bad = cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("not a readable Mardel database"))) << bad.err.toStdString();
    EXPECT_EQ(fileBytes(sharedFile), QByteArray("<html>not found</html>"));

    // No folder set and no Dropbox keys: nothing to sync with.
    CliRun unconfigured = cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.err.contains(QStringLiteral("not configured"))) << unconfigured.err.toStdString();

    // '--folder' without a value is a usage error with exit code 2, apart from the failure code 1.
    EXPECT_EQ(cli(QStringLiteral("a"), {QStringLiteral("sync"), QStringLiteral("--folder")}).exitCode, 2);
}

// Shared copies written by someone else, or damaged: what cannot be trusted is refused whole and
// nothing is written to the folder; rows that no import would take are left out and said. The
// local figures stay as they were in every case.
TEST_F(SyncCliTest, HostileCopiesLeaveTheLocalFiguresAsTheyWere)
{
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("--folder"), shared(), QStringLiteral("--no-notifications")};
    // The first run creates A's database and the shared copy. After 10 sales are added, A's
    // summary and full contents are kept for comparison after every hostile run.
    ASSERT_EQ(cli(QStringLiteral("a"), sync).exitCode, 0);
    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    const CliRun before = cli(QStringLiteral("a"), {QStringLiteral("summary")});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    // The summary starts with the download and sales counts, confirming the local data before any
    // hostile copy.
    ASSERT_TRUE(before.out.startsWith(QStringLiteral("0 downloads, 10 sales"))) << before.out.toStdString();
    // Reads every row of A's database and closes the handle, so the next CLI run finds the file
    // free.
    const auto localContents = [this] {
        sqlite3 *db = open(database(QStringLiteral("a")));
        const QStringList all = contents(db);
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
        return all;
    };
    const QStringList local = localContents();

    // Column list shared by the cases that insert a sale by hand; each case appends its own VALUES
    // tuple.
    const char *sale = "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                       "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
                       "royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES ";
    // Each case names the copy, shapes a fresh machine database through make, and gives the
    // expected exit code and a phrase that must appear in the output or the error text.
    struct Case
    {
        const char *name;
        std::function<void(sqlite3 *copy)> make;
        int exitCode;
        QString said;
    };
    const Case cases[] = {
        {"sales as a view",
         [&](sqlite3 *c) {
             exec(c, "DROP TABLE sales");
             // A view with every sales column in place of the table must be refused outright with
             // exit code 1.
             exec(c, "CREATE VIEW sales AS SELECT 'Dev' AS developer, 'App' AS application_name, 'SKU' AS application_id, "
                     "'999' AS apple_id, '1' AS type_id, 5 AS units, 'USD' AS currency_code, 'US' AS country_code, "
                     "0.99 AS price, 0.7 AS royalty, '2012-12-20' AS date, 0.7 AS royalty_in_usd, 0.5 AS royalty_in_eur, "
                     "0.4 AS royalty_in_gbp, 60 AS royalty_in_jpy, 0.9 AS royalty_in_aud, 0.8 AS royalty_in_cad");
         },
         1, QStringLiteral("(\"sales\" is not a table)")},
        {"a trigger",
         [&](sqlite3 *c) {
             // Claims 1.5.3: bringing it up to date inserts currencies, which would fire the trigger.
             exec(c, "DELETE FROM schema WHERE id >= 12");
             // The trigger's body inserts a full sale. The expected 'Merged: 0 sales rows' shows
             // the copy is updated and merged without that row reaching the local database.
             exec(c, QStringLiteral("CREATE TRIGGER plant AFTER INSERT ON currencies BEGIN %1"
                                    "('Dev', 'App', 'SKU', '999', '1', 5, 'USD', 'US', 0.99, 0.7, '2012-12-20', 0.7, 0.5, 0.4, 60, 0.9, 0.8); END")
                         .arg(QLatin1String(sale)));
         },
         0, QStringLiteral("Merged: 0 sales rows")},
        {"a newer schema",
         [&](sqlite3 *c) {
             addSale(c, "999", day(20));
             // A schema row above the program's own version gets the whole copy refused, although
             // it also holds a plain sale.
             exec(c, "INSERT INTO schema (id, version) VALUES (99, '9.9.9')");
         },
         1, QStringLiteral("newer than this Mardel")},
        {"huge units",
         [&](sqlite3 *c) {
             // 9223372036854775807 is the largest 64-bit integer. The row is left out with 'units
             // out of range' while the run still succeeds.
             exec(c, QLatin1String(sale) + QStringLiteral("('Dev', 'App', 'SKU', '999', '1', 9223372036854775807, 'USD', 'US', "
                                                          "0.99, 0.7, '2012-12-20', 0.7, 0.5, 0.4, 60, 0.9, 0.8)"));
         },
         0, QStringLiteral("1 row of the shared copy was not merged: units out of range")},
        {"year 9999", [&](sqlite3 *c) { addSale(c, "999", QStringLiteral("9999-12-31")); },
         0, QStringLiteral("1 row of the shared copy was not merged: date out of range")},
        {"a negative rating",
         [&](sqlite3 *c) {
             // A review rated -1 and a ratings row with -5 one-star votes are two refused rows,
             // counted by reason in the message.
             exec(c, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                     "VALUES (143441, 100, 'Awful', 'eve', 'x', -1, '1.0', '2012-12-01', 1)");
             exec(c, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date) "
                     "VALUES (143441, 100, 0, 0, 0, 0, -5, 1.0, '2012-12-01')");
         },
         0, QStringLiteral("2 rows of the shared copy were not merged: rating out of range (1), star counts out of range (1)")},
        {"a review of today's services with seven stars, a rating counted below zero",
         [&](sqlite3 *c) {
             // The same two reasons, reached through the newer review columns and rating_count: a
             // rating of 7 and a count of -3.
             exec(c, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new, review_id, "
                     "source, reply_id, reply_text, reply_date, reply_state) VALUES (143441, 100, 'Seven', 'eve', 'x', 7, '1.0', "
                     "'2012-12-01', 1, 'r9', 2, 'p9', 'Thanks', '2012-12-02T10:00:00Z', 'PUBLISHED')");
             exec(c, "INSERT INTO ratings (store_id, application_id, average, date, rating_count) "
                     "VALUES (143441, 100, 4.5, '2012-12-01', -3)");
         },
         0, QStringLiteral("2 rows of the shared copy were not merged: rating out of range (1), star counts out of range (1)")},
        {"rank 0", [&](sqlite3 *c) { addRank(c, 6014, 0, day(1)); },
         0, QStringLiteral("1 row of the shared copy was not merged: place out of range")},
    };
    // Each case replaces the shared copy and then runs A's sync against it.
    const QString sharedFile = QDir(shared()).filePath(QStringLiteral("Database.mardel"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database named after the case; 'made' expects it under path() as the name plus
        // '.sqlite'.
        sqlite3 *copy = machine(QString::fromLatin1(c.name));
        c.make(copy);
        const QString made = path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        m_open.erase(std::find(m_open.begin(), m_open.end(), copy));
        sqlite3_close_v2(copy);
        // QFile::copy does not overwrite an existing file, so the previous case's copy is removed
        // first.
        QFile::remove(sharedFile);
        ASSERT_TRUE(QFile::copy(made, sharedFile));
        // The bytes before the run, to show that a refused copy is left untouched.
        const QByteArray hostile = fileBytes(sharedFile);

        const CliRun run = cli(QStringLiteral("a"), sync);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.said)) << (run.out + run.err).toStdString();
        const CliRun after = cli(QStringLiteral("a"), {QStringLiteral("summary")});
        // Whatever the copy held, A's summary and every local row must match the state before the
        // hostile cases.
        EXPECT_EQ(after.out, before.out);
        EXPECT_EQ(localContents(), local);
        // Refused copies (exit 1) stay byte for byte; accepted ones are replaced with A's
        // database.
        if (c.exitCode != 0) {
            EXPECT_EQ(fileBytes(sharedFile), hostile) << "nothing is written to the folder";
        } else {
            // Written back: the local database, without the copy's trigger or refused rows.
            sqlite3 *written = open(sharedFile);
            // The copy written back holds exactly A's rows, so neither refused rows nor the
            // trigger's planted sale travelled.
            EXPECT_EQ(contents(written), local);
            // Only the triggers that keep the summaries, as the local database has them.
            EXPECT_EQ(count(written, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name NOT LIKE 'sales_summary_%'"), 0);
            EXPECT_EQ(count(written, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'sales_summary_%'"), 3);
            m_open.erase(std::find(m_open.begin(), m_open.end(), written));
            sqlite3_close_v2(written);
        }
    }
}

// The Dropbox commands against a fake Dropbox, each machine a mardel-cli process of its own.
class DropboxCliTest : public SyncCliTest
{
protected:
    void SetUp() override
    {
        SyncCliTest::SetUp();
        // Skipped, not failed, when KTKeychain reports no keychain service.
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(m_server.isRunning());
        // All three Dropbox endpoints point at the fake server, and the app key is the fake's own.
        for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL"})
            m_env.insert(QString::fromLatin1(name), m_server.baseUrl());
        m_env.insert(QStringLiteral("MARDEL_DROPBOX_APP_KEY"), FakeDropboxApi::appKey());
        // TMPDIR lies inside the test folder, so files written there are among those searched for
        // secrets.
        m_env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        // Clears any stored token left from before, so each test starts unlinked.
        FakeDropboxApi::forgetStoredToken();
    }
    void TearDown() override
    {
        // Touches the keychain only when one exists, since SetUp may have skipped the test.
        if (KTKeychain::isAvailable())
            FakeDropboxApi::forgetStoredToken();
        SyncCliTest::TearDown();
    }

    // "mardel-cli dropbox link" as a user runs it: the address is opened in a browser and the
    // code Dropbox shows there pasted in.
    CliRun link(const QString &machine)
    {
        auto process = start(machine, {QStringLiteral("dropbox"), QStringLiteral("link")});
        QByteArray out;
        QUrl address;
        // Polls stdout for up to about ten seconds (100 waits of 100 ms each) until an http
        // address is printed.
        for (int i = 0; i < 100 && !address.isValid(); ++i) {
            process->waitForReadyRead(100);
            out += process->readAllStandardOutput();
            const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(http://\\S+)")).match(QString::fromUtf8(out));
            if (match.hasMatch())
                address = QUrl(match.captured(1));
        }
        EXPECT_TRUE(address.isValid()) << out.constData();
        // Visiting the address on the fake plays the browser's part and returns the code a user
        // would paste.
        const FakeDropboxApi::Visit visit = FakeDropboxApi::visit(address);
        EXPECT_FALSE(visit.shownCode.isEmpty());
        // The code is typed on stdin, ended by a newline.
        process->write(visit.shownCode.toUtf8() + '\n');
        CliRun run = finish(*process);
        // The output read while polling goes in front, so run.out holds everything printed.
        run.out.prepend(QString::fromUtf8(out));
        // Everything printed is kept for the secret search at the end of a test.
        m_printed += run.out + run.err;
        return run;
    }
    CliRun dropbox(const QString &machine, const QStringList &arguments)
    {
        const CliRun run = cli(machine, arguments);
        m_printed += run.out + run.err;
        return run;
    }

    HttpServer m_server;
    // Built on m_server, which is declared before it and so constructed first.
    FakeDropboxApi m_fake{m_server};
    QString m_printed;
};

TEST_F(DropboxCliTest, LinkSyncUnlinkAndLinkAgain)
{
    const QStringList status{QStringLiteral("dropbox"), QStringLiteral("status")};
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("--no-notifications")};
    CliRun before = dropbox(QStringLiteral("a"), status);
    // Before linking, status and sync both fail with 1.
    EXPECT_EQ(before.exitCode, 1);
    EXPECT_TRUE(before.err.contains(QStringLiteral("not linked"))) << before.err.toStdString();
    EXPECT_EQ(dropbox(QStringLiteral("a"), sync).exitCode, 1);

    CliRun linked = link(QStringLiteral("a"));
    ASSERT_EQ(linked.exitCode, 0) << linked.err.toStdString();
    // The link message names the account's display name as the fake reports it.
    EXPECT_TRUE(linked.out.contains(QStringLiteral("Linked to the Dropbox of Jane Seller."))) << linked.out.toStdString();
    CliRun now = dropbox(QStringLiteral("a"), status);
    EXPECT_EQ(now.exitCode, 0) << now.err.toStdString();
    EXPECT_TRUE(now.out.contains(FakeDropboxApi::displayName())) << now.out.toStdString();

    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    CliRun synced = dropbox(QStringLiteral("a"), sync);
    ASSERT_EQ(synced.exitCode, 0) << synced.err.toStdString();
    EXPECT_TRUE(synced.out.contains(QStringLiteral("Dropbox sync completed"))) << synced.out.toStdString();

    CliRun unlinked = dropbox(QStringLiteral("a"), {QStringLiteral("dropbox"), QStringLiteral("unlink")});
    ASSERT_EQ(unlinked.exitCode, 0) << unlinked.err.toStdString();
    // After unlinking, status and sync fail again as they did before linking.
    EXPECT_EQ(dropbox(QStringLiteral("a"), status).exitCode, 1);
    CliRun refused = dropbox(QStringLiteral("a"), sync);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not linked"))) << refused.err.toStdString();

    // Another machine links again and gets the first one's sales.
    ASSERT_EQ(link(QStringLiteral("b")).exitCode, 0);
    // B's first sync downloads the copy A uploaded, so B holds A's 10 rows.
    CliRun other = dropbox(QStringLiteral("b"), sync);
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_EQ(salesOf(QStringLiteral("b")), 10);
    // One link per machine, so the fake issued two refresh tokens.
    EXPECT_EQ(m_fake.refreshTokensIssued(), 2);

    // Nothing secret was printed or written: no token, no proof key.
    QList<QByteArray> secrets;
    // Gathers every refresh token and code verifier sent as a request field, and every bearer
    // token from an Authorization header.
    for (const HttpServer::Request &request : m_server.requests()) {
        for (const char *field : {"refresh_token", "code_verifier"})
            if (request.hasField(QString::fromLatin1(field)))
                secrets.append(request.field(QString::fromLatin1(field)).toUtf8());
        const QString authorization = request.header(QStringLiteral("Authorization"));
        // mid(7) skips the seven characters of 'Bearer '.
        if (authorization.startsWith(QLatin1String("Bearer ")))
            secrets.append(authorization.mid(7).toUtf8());
    }
    // Ensures the search below has secrets to look for.
    ASSERT_GE(secrets.size(), 4);
    QList<std::pair<QString, QByteArray>> places{{QStringLiteral("mardel-cli's output"), m_printed.toUtf8()}};
    // Searches everything printed and every file, hidden ones included, in both homes and the
    // temporary folder.
    for (const QString &root : {home(QStringLiteral("a")), home(QStringLiteral("b")), path(QStringLiteral("tmp"))}) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            places.append({file, fileBytes(file)});
        }
    }
    for (const QByteArray &secret : secrets)
        for (const auto &[where, content] : places)
            EXPECT_FALSE(content.contains(secret)) << "a secret in " << where.toStdString();
}

TEST_F(DropboxCliTest, TwoMachinesSyncingAtTheSameMomentBothEndWithEverything)
{
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("--no-notifications")};
    // Only A is linked here, yet the runs of both machines are expected to succeed.
    ASSERT_EQ(link(QStringLiteral("a")).exitCode, 0);
    // The first runs make both databases and the shared copy.
    for (const QString &machine : {QStringLiteral("a"), QStringLiteral("b")})
        ASSERT_EQ(cli(machine, sync).exitCode, 0);
    sell(QStringLiteral("a"), QStringLiteral("100"), 1, 10);
    sell(QStringLiteral("b"), QStringLiteral("200"), 1, 7);

    // Both download the same copy before either uploads.
    const int downloads = [&] {
        int n = 0;
        for (const HttpServer::Request &request : m_server.requests())
            n += request.path == QLatin1String("/2/files/download");
        return n;
    }();
    // Uploads wait until two more downloads have arrived, so both runs download the same copy
    // before either uploads.
    m_fake.setUploadsWaitForDownloads(downloads + 2);
    const int conflicts = m_fake.conflicts();
    auto a = start(QStringLiteral("a"), sync);
    auto b = start(QStringLiteral("b"), sync);
    const CliRun ranA = finish(*a);
    const CliRun ranB = finish(*b);
    ASSERT_EQ(ranA.exitCode, 0) << ranA.err.toStdString();
    ASSERT_EQ(ranB.exitCode, 0) << ranB.err.toStdString();
    // The fake counts exactly one more conflict from the two overlapping uploads.
    EXPECT_EQ(m_fake.conflicts(), conflicts + 1);

    m_fake.setUploadsWaitForDownloads(0);
    // With the hold lifted, one more run each lets both sides gather every row: 10 plus 7 gives 17
    // on each.
    for (const QString &machine : {QStringLiteral("a"), QStringLiteral("b")})
        ASSERT_EQ(cli(machine, sync).exitCode, 0);
    EXPECT_EQ(salesOf(QStringLiteral("a")), 17);
    EXPECT_EQ(salesOf(QStringLiteral("b")), 17);
}
