// mardel-cli's store commands run as a child process against the fake store, in the test's
// private home.

#include "storefixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QProcessEnvironment>

namespace {

// exitCode stays -1 when the process did not end normally, so a crash never looks like exit 0.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class StoreCliTest : public StoreTest
{
protected:
    CliRun cli(const QStringList &arguments, const QByteArray &input = QByteArray())
    {
        // Writes the test's settings to disk first, so the child process reads the selections the
        // test made.
        Settings::sync();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All four service addresses point at the fake server, so the child never reaches the real
        // services.
        env.insert(QStringLiteral("MARDEL_REVIEWS_URL"), server.baseUrl());
        env.insert(QStringLiteral("MARDEL_CHARTS_URL"), server.baseUrl());
        env.insert(QStringLiteral("MARDEL_ITUNES_URL"), server.baseUrl());
        env.insert(QStringLiteral("MARDEL_ASC_API_URL"), server.baseUrl());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MARDEL_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        // Standard input is written and then closed, so a command reading "-" meets the end of its
        // input instead of waiting.
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        CliRun run;
        // A crash gives -1 instead of whatever exit code Qt reports for it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        // After the run the tests read settings again through Settings and see what the child
        // wrote, as the check after the select command shows.
        Settings::reset();
        return run;
    }
};

TEST_F(StoreCliTest, SelectListsAndEditsTheSelections)
{
    CliRun run = cli({QStringLiteral("select"), QStringLiteral("stores")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Stores are listed as "[ ] id  name" with two spaces, sorted by name, with nothing checked
    // yet.
    EXPECT_EQ(run.out, QStringLiteral("[ ] 143442  France\n[ ] 143443  Germany\n[ ] 143441  United States\n"));

    // --add and --remove are applied in the order given: 143441 and 143442 are added, then 143442
    // is removed, and --list prints the result.
    run = cli({QStringLiteral("select"), QStringLiteral("stores"), QStringLiteral("--add"), QStringLiteral("143441"),
               QStringLiteral("143442"), QStringLiteral("--remove"), QStringLiteral("143442"), QStringLiteral("--list")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("[x] 143441  United States")));
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Stores")), (QVariantMap{{QStringLiteral("143441"), true}}));

    run = cli({QStringLiteral("select"), QStringLiteral("tops")});
    // Tops show their store in brackets after the title.
    EXPECT_TRUE(run.out.contains(QStringLiteral("[ ] 12201  Games - Arcade (Mac App Store)")));
}

TEST_F(StoreCliTest, SelectRefusesWhatIsNotInTheList)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Exit 1 is a refused id, and 400300, an in-app purchase, is refused even though 400100 on the
    // same line is valid. Exit 2 is a usage error: --add without ids, an id that is not a number,
    // an unknown kind, no kind, or an id without --add.
    const Case cases[] = {
        {{"select", "apps", "--add", "400100", "400300"}, 1}, // an in-app purchase
        {{"select", "apps", "--add"}, 2},
        {{"select", "apps", "--add", "12x"}, 2},
        {{"select", "charts"}, 2},
        {{"select"}, 2},
        {{"select", "apps", "400100"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(run.err.isEmpty());
        // No case stores anything, not even the valid 400100 of the first case.
        EXPECT_FALSE(Settings::contains(QStringLiteral("Selected Apps")));
    }
}

TEST_F(StoreCliTest, ReviewsRunsTheDownload)
{
    ASSERT_EQ(cli({QStringLiteral("select"), QStringLiteral("apps"), QStringLiteral("--add"), QStringLiteral("400100")}).exitCode, 0);
    // The dates "Dec 5, 2012" are stored as 2012-12-05, which the count below relies on.
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({{QStringLiteral("A"), QString(), QStringLiteral("a"), 5, QStringLiteral("Dec 5, 2012")},
                                                                {QStringLiteral("B"), QString(), QStringLiteral("b"), 4, QStringLiteral("Dec 5, 2012")}})});
    CliRun run = cli({QStringLiteral("reviews"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Puzzle - France\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Reviews: You have 2 new reviews\n")));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Status: Reviews updated successfully\n")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE date = '2012-12-05'")), 2);

    store.setReviewsEverywhere(kPuzzle, {500, "down"});
    store.setReviews(kPuzzle, kUS, {500, "down"});
    // With every request failing, the exit code is 1, --quiet leaves out the per-storefront lines,
    // and the two reviews already stored stay.
    run = cli({QStringLiteral("reviews"), QStringLiteral("--no-notifications"), QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Puzzle - France")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Status: Reviews not updated: every request failed")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 2);
}

TEST_F(StoreCliTest, RanksRunsTheUpdate)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance});
    store.setChart(kAll, kTopFree, kUS, {200, FakeStore::chartPage({{kPuzzle, 8}})});
    CliRun run = cli({QStringLiteral("ranks"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("App Store - All - France\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Ranks: Ranks checked successfully\n")));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Status: Ranks checked successfully\n")));
    // The only chart served puts Puzzle at place 8, and that place is stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT place FROM ranks WHERE application_id = 400100")), 8);

    // The connection breaks on the second storefront: a failure, and the first is remembered.
    store.setChart(kAll, kTopFree, kUS, {0, {}});
    run = cli({QStringLiteral("ranks"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("Ranks: Ranks checked successfully")));
    // France is the storefront done before the United States broke, and its key is the one left as
    // the last update.
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Last Ranks Update Key")), QStringLiteral("App Store - All - France"));
}

TEST_F(StoreCliTest, ReviewsAndRanksUseTheCurrentService)
{
    MDStoreService::setCurrent(MDStoreService::Kind::Current);
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kGermany});
    // Germany is store 143443 and the "de" storefront of the current service.
    services.setFeed(kPuzzle, QStringLiteral("de"), {FakeServices::review(QStringLiteral("9"), 4, QStringLiteral("Gut"))});
    services.setRating(kPuzzle, QStringLiteral("de"), 4.0, 3);
    services.setChart(QStringLiteral("de"), 36, QStringLiteral("paidApplications"), {kPuzzle});

    CliRun run = cli({QStringLiteral("reviews"), QStringLiteral("--no-notifications")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Puzzle - Germany\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Reviews: You have new review\n")));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Status: Reviews updated successfully\n"))) << run.out.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE review_id = '9' AND store_id = 143443")), 1);
    // The rating count set above, 3, is stored for the German store.
    EXPECT_EQ(rows(QStringLiteral("SELECT rating_count FROM ratings WHERE store_id = 143443")), 3);

    run = cli({QStringLiteral("ranks"), QStringLiteral("--no-notifications"), QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The only id in the German chart is Puzzle, so its place is 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT place FROM ranks WHERE pop_id = 30 AND store_id = 143443")), 1);
}

TEST_F(StoreCliTest, ReplyFromAFileOrStandardInputAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
    if (IsSkipped())
        return;
    // rev-1 comes from the API (source 2) and 6504352127 from the public feed (source 1); only the
    // first can take a reply.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new,"
                            " review_id, source) VALUES (143441, 400100, 'Crash', 'ann', 'On start', 1, '', '2024-03-01', 1, 'rev-1', 2),"
                            " (143441, 400100, 'Feed', 'bob', 'ok', 3, '', '2024-03-01', 1, '6504352127', 1);"));
    services.setApiReviews(kPuzzle, {FakeServices::review(QStringLiteral("rev-1"), 1, QStringLiteral("Crash"), QStringLiteral("ann"))});
    const auto stored = [this] {
        SqlStatement s(db, "SELECT reply_text, reply_state FROM reviews WHERE review_id = 'rev-1'");
        return s.next() ? s.columnText(0) + QLatin1Char('|') + s.columnText(1) : QString();
    };
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("reply.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Fixed in 2.0.\nThank you!\n");
    file.close();

    // The file ends with a newline, which is not kept: the stored text ends with "Thank you!".
    CliRun run = cli({QStringLiteral("reply"), QStringLiteral("rev-1"), QStringLiteral("--text-file"), file.fileName()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("Fixed in 2.0.\nThank you!|PENDING_PUBLISH"));

    // A reply longer than the fake service accepts is read from standard input and refused with
    // exit 1; the stored reply stays as it was.
    run = cli({QStringLiteral("reply"), QStringLiteral("rev-1"), QStringLiteral("-")}, QString(FakeServices::kMaxReply + 1, QLatin1Char('y')).toUtf8());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("The response body is too long"))) << run.err.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("Fixed in 2.0.\nThank you!|PENDING_PUBLISH"));

    run = cli({QStringLiteral("reply"), QStringLiteral("rev-1"), QStringLiteral("-")}, "Changed\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("Changed|PENDING_PUBLISH"));

    // After the delete the text is empty and the state DELETED, and the fake service has no reply
    // either.
    run = cli({QStringLiteral("reply"), QStringLiteral("rev-1"), QStringLiteral("--delete")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("|DELETED"));
    EXPECT_FALSE(services.reply(QStringLiteral("rev-1")).has_value());

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // Exit 2 is a usage error: no text source, both a text source and --delete, or no review id.
    // Exit 1 is a failure at run time: a feed review, an unknown id or a file that cannot be read.
    const Case cases[] = {
        {{"reply", "6504352127", "-"}, 1, "Only reviews read through the App Store Connect API"},
        {{"reply", "no-such-review", "--delete"}, 1, "no stored review has the id no-such-review"},
        {{"reply", "rev-1"}, 2, "--text-file FILE or -"},
        {{"reply", "rev-1", "-", "--delete"}, 2, "one of them"},
        {{"reply", "rev-1", "--text-file", "/nonexistent/reply.txt"}, 1, "cannot be read"},
        {{"reply"}, 2, "REVIEW_ID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Every case gets "Hi" on standard input, so the cases using "-" have text to read.
        run = cli(c.arguments, "Hi");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // No failing case changed the deleted reply.
    EXPECT_EQ(stored(), QStringLiteral("|DELETED"));
}
