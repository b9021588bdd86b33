// The reviews, ratings and ranks jobs with the real store parsers against fakes on 127.0.0.1
// (the store's old pages for the legacy service, today's services for the current one),
// started from their commands; the download lock shared by every download job.
#include "apptestfixture.h"

#include "../store/fakeservices.h"
#include "../store/fakestore.h"

#include "mdmessagebar.h"

#include "data/mddatalayer.h"
#include "platform/mddownloadlock.h"
#include "storage/sqlstatement.h"
#include "store/mdrankparser.h"
#include "store/mdreviewparser.h"
#include "store/mdstoreservice.h"

#include <QAction>
#include <QToolButton>

namespace {

// The application, the three storefront ids and the category id that SetUp inserts. Germany is in
// the stores table but not among the selected storefronts.
constexpr qint64 kPuzzle = 400100;
constexpr qint64 kUS = 143441;
constexpr qint64 kFrance = 143442;
constexpr qint64 kGermany = 143443;
constexpr qint64 kAll = 36;

} // namespace

class StoreJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
        // The server must run before its base URL goes into the environment.
        ASSERT_TRUE(server.isRunning());
        sqlite3 *db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(sqlExec(db, "DELETE FROM stores; DELETE FROM pops; DELETE FROM categories; DELETE FROM applications;"
                                "DELETE FROM reviews; DELETE FROM ratings; DELETE FROM ranks;"
                                "INSERT INTO stores (id, name) VALUES (143441, 'United States'), (143442, 'France'), (143443, 'Germany');"
                                "INSERT INTO pops (id, name) VALUES (27, 'Top Free'), (30, 'Top Paid'), (38, 'Top Grossing');"
                                "INSERT INTO categories (id, genre_id, name, type_id) VALUES (36, 36, 'All', 0);"
                                "INSERT INTO applications (id, name, type, account) VALUES (400100, 'Puzzle', 'iphone', '');"));
        // All four service URLs point at one server; FakeStore and FakeServices answer different
        // paths on it.
        qputenv("MARDEL_REVIEWS_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_CHARTS_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_ITUNES_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_ASC_API_URL", server.baseUrl().toUtf8());
        // The legacy service is the default; CurrentStoreJobs switches to the current one after
        // this SetUp.
        MDStoreService::setCurrent(MDStoreService::Kind::Legacy);
        // One application, the All category and two of the three storefronts are chosen.
        Settings::setValue(QStringLiteral("Selected Apps"), QVariantMap{{QString::number(kPuzzle), true}});
        Settings::setValue(QStringLiteral("Selected Tops"), QVariantMap{{QString::number(kAll), true}});
        Settings::setValue(QStringLiteral("Selected Stores"),
                           QVariantMap{{QString::number(kUS), true}, {QString::number(kFrance), true}});

        delegate = std::make_unique<AppDelegate>();
        // Pauses are logged as pause:N instead of slept, which keeps runs fast and lets tests
        // check where a pause falls.
        delegate->setSleeper([this](int seconds) { log.add(QStringLiteral("pause:%1").arg(seconds)); });
        // Notices are logged as notify:title:text; notices() and the comparison with the message
        // bar both parse this format.
        delegate->setPoster([this](const QString &title, const QString &text) {
            log.add(QStringLiteral("notify:%1:%2").arg(title, text));
        });
        delegate->setTimerFactory([](qint64, std::function<void()>) {});
        ASSERT_TRUE(MDApplicationBuilder::build(*delegate));
        delegate->setMenuHooks([this] { log.add(QStringLiteral("refresh")); }, [] {});
        MDJobQueue *jobs = delegate->jobQueue();
        // The maximum is logged, or -1 for indeterminate progress. progressChanged keeps only the
        // last value, which the tests compare with the maximum.
        QObject::connect(jobs, &MDJobQueue::progressStarted, delegate.get(),
                         [this](const QString &title, int maximum, bool indeterminate) {
                             log.add(QStringLiteral("progress:%1:%2").arg(title).arg(indeterminate ? -1 : maximum));
                         });
        QObject::connect(jobs, &MDJobQueue::phaseChanged, delegate.get(),
                         [this](const QString &phase) { log.add(QStringLiteral("phase:") + phase); });
        QObject::connect(jobs, &MDJobQueue::progressChanged, delegate.get(),
                         [this](double value) { lastProgress = value; });
    }

    // The delegate goes before the environment is cleared and the database closed. Unsetting the
    // URLs keeps later suites off this server.
    void TearDown() override
    {
        delegate.reset();
        qunsetenv("MARDEL_REVIEWS_URL");
        qunsetenv("MARDEL_CHARTS_URL");
        qunsetenv("MARDEL_ITUNES_URL");
        qunsetenv("MARDEL_ASC_API_URL");
        Database::close();
    }

    // Idle means both no queued job and no download in progress; the wait polls both together.
    bool waitIdle()
    {
        return waitUntil([this] { return !delegate->hasRunningJobs() && !delegate->isDownloading(); });
    }

    // Returns the first column of the first row, or -1 when there is none.
    int rows(const char *sql)
    {
        SqlStatement s(Database::sharedDatabase(), QString::fromLatin1(sql));
        return s.next() ? s.columnInt(0) : -1;
    }

    // Counts exact path matches, so paths differing in any character are not counted.
    int requestsTo(const char *path) const
    {
        int count = 0;
        for (const HttpServer::Request &r : server.requests())
            count += r.path == QLatin1String(path) ? 1 : 0;
        return count;
    }

    QStringList notices() const
    {
        QStringList found;
        for (const QString &event : log.events())
            if (event.startsWith(QStringLiteral("notify:")))
                found << event;
        return found;
    }

    // The server is declared before the two fakes that take it by reference, so it is built before
    // them and destroyed after them.
    HttpServer server;
    FakeStore store{server};
    FakeServices services{server};
    EventLog log;
    double lastProgress = 0;
    std::unique_ptr<AppDelegate> delegate;
};

// Under the legacy service both menu items start the same reviews job, so each must fetch and
// store the two reviews.
TEST_F(StoreJobs, ReviewsAndRatingsCommandsRunTheReviewsJob)
{
    const FakeStore::Answer answer{200, FakeStore::reviewJson({{QStringLiteral("Great"), QStringLiteral("Fun"), QStringLiteral("ann"), 5, QStringLiteral("06.12.2012")},
                                                               {QStringLiteral("Meh"), QStringLiteral("Slow"), QStringLiteral("bob"), 2, QStringLiteral("07.12.2012")}})};
    for (const char *command : {"reviews", "ratings"}) {
        SCOPED_TRACE(command);
        log.clear();
        // Stored reviews are cleared each round so that both rounds see 2 new reviews.
        sqlExec(Database::sharedDatabase(), "DELETE FROM reviews");
        store.setReviews(kPuzzle, kFrance, answer);
        MDMainWindow *w = delegate->mainWindow();
        QAction *item = QLatin1String(command) == QLatin1String("reviews") ? w->downloadReviewItem() : w->downloadRatingItem();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(waitIdle());

        const QStringList events = log.events();
        // One step per chosen application and storefront: 1 × 3.
        EXPECT_TRUE(events.contains(QStringLiteral("progress:Updating reviews...:3"))) << events.join(u'|').toStdString();
        // The last progress value equals the maximum, so every step was counted.
        EXPECT_DOUBLE_EQ(lastProgress, 3);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM reviews WHERE store_id = 143442"), 2);
        // New reviews: the data is reloaded after a pause, the sidebar refreshed, then the notice.
        const qsizetype reloading = events.indexOf(QStringLiteral("phase:Reloading data..."));
        ASSERT_GE(reloading, 0) << events.join(u'|').toStdString();
        // The pause must be the very next event after the reloading phase, not merely a later one.
        EXPECT_EQ(events.indexOf(QStringLiteral("pause:1"), reloading), reloading + 1);
        const qsizetype refresh = events.indexOf(QStringLiteral("refresh"), reloading);
        ASSERT_GT(refresh, reloading);
        EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Reviews:You have 2 new reviews")});
        EXPECT_GT(events.indexOf(QStringLiteral("notify:Reviews:You have 2 new reviews")), refresh);
    }

    // The same answers again: nothing new and the notice says so; the list is still reloaded,
    // since the run rewrote the rows it shows.
    log.clear();
    delegate->downloadReviews();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Reviews:No new reviews")});
    EXPECT_TRUE(log.events().contains(QStringLiteral("refresh")));
}

TEST_F(StoreJobs, UpdateRanksRunsTheRanksJob)
{
    // Every chart request is answered with the application at place 4.
    store.setEveryChart({200, FakeStore::chartPage({{kPuzzle, 4}})});
    QAction *item = delegate->mainWindow()->downloadRanksItem();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(waitIdle());

    const QStringList events = log.events();
    // One step per chart entry (one chart in two storefronts), three chart kinds each.
    EXPECT_TRUE(events.contains(QStringLiteral("progress:Updating ranks...:2"))) << events.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(lastProgress, 2);
    // Two storefronts times three chart kinds give 6 requests and 6 rank rows.
    EXPECT_EQ(requestsTo(FakeStore::chartsPath), 6);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ranks WHERE application_id = 400100"), 6);
    EXPECT_TRUE(events.contains(QStringLiteral("refresh")));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Ranks:Ranks checked successfully")});
    // Nothing is left pending after the run.
    EXPECT_FALSE(delegate->isRanksUpdatePending());
}

// A run in which every request failed posts its own notice, a failure, and says it in the
// window with "Try Again"; the job adds no completion notice and does not refresh.
TEST_F(StoreJobs, FailedRunPostsOnlyItsOwnNotice)
{
    // For each job: how to start it, the completion notice it must not post, and the start of the
    // failure text in the window.
    struct Case
    {
        const char *job;
        std::function<void(AppDelegate &)> start;
        QString completion;
        QString failure;
    };
    // Every review and chart request fails with status 500.
    store.setReviewsEverywhere(kPuzzle, {500, QByteArray("oops")});
    store.setEveryChart({500, QByteArray("oops")});
    const QList<Case> cases = {
        {"reviews", [](AppDelegate &d) { d.downloadReviews(); }, QStringLiteral("notify:Reviews:No new reviews"),
         QStringLiteral("Reviews: Reviews not updated: every request failed (")},
        {"ranks", [](AppDelegate &d) { d.updateRanks(); }, QStringLiteral("notify:Ranks:Ranks checked successfully"),
         QStringLiteral("Ranks: Ranks not checked: every request failed (")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        log.clear();
        c.start(*delegate);
        ASSERT_TRUE(waitIdle());
        const QStringList posted = notices();
        // Exactly one notice: the failure's own.
        EXPECT_EQ(posted.size(), 1) << posted.join(u'|').toStdString();
        EXPECT_FALSE(posted.contains(c.completion));
        EXPECT_FALSE(log.events().contains(QStringLiteral("refresh")));
        const MDMessageBar *bar = delegate->mainWindow()->messageBar();
        EXPECT_TRUE(bar->text().startsWith(c.failure)) << bar->text().toStdString();
        EXPECT_EQ(bar->kind(), MDMessageBar::Kind::Error);
        ASSERT_EQ(bar->actionButtons().size(), 1);
        EXPECT_EQ(bar->actionButtons().first()->text(), QStringLiteral("Try Again"));
        // The notice and the window say the same.
        ASSERT_FALSE(posted.isEmpty());
        // section(':', 1, 1) is the title and section(':', 2) the rest, colons included. So
        // notify:Ranks:Ranks not checked: every request failed (... gives Ranks and Ranks not
        // checked: every request failed (..., which are joined as Ranks: Ranks not checked: every
        // request failed (...
        EXPECT_EQ(bar->text(), QStringLiteral("%1: %2").arg(posted.first().section(u':', 1, 1), posted.first().section(u':', 2)));
    }
}

// Some chart requests failing is no success: the notice counts them as the status line does,
// and the window shows no failure, since the other charts were checked.
TEST_F(StoreJobs, RanksWithSomeFailedRequestsSayHowMany)
{
    // France answers 503 to each chart, and the US a page with the application at place 4. Three
    // of the six requests fail, which gives the 3 of 6 below and 3 rank rows, all from the US.
    store.setChartMaker([](qint64, qint64, qint64 storefront) {
        return storefront == kFrance ? FakeStore::Answer{503, QByteArray("busy")}
                                     : FakeStore::Answer{200, FakeStore::chartPage({{kPuzzle, 4}})};
    });
    delegate->updateRanks();
    ASSERT_TRUE(waitIdle());
    const QString status = Settings::stringValue(QStringLiteral("Last Ranks Update Status"));
    EXPECT_TRUE(status.startsWith(QStringLiteral("Ranks checked with 3 of 6 requests failing"))) << status.toStdString();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Ranks:") + status});
    // A partial failure shows nothing in the window: the bar stays hidden.
    EXPECT_TRUE(delegate->mainWindow()->messageBar()->isHidden());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ranks WHERE application_id = 400100"), 3);
}

TEST_F(StoreJobs, CancelStopsTheReviewsJobWithoutItsNotice)
{
    Gate gate;
    std::atomic<int> asked{0};
    // Each review request blocks on the gate, so the job stays inside its first storefront until
    // the gate opens; asked counts how many requests started.
    store.setReviewMaker([&](qint64, qint64) {
        ++asked;
        gate.wait();
        return FakeStore::Answer{200, FakeStore::reviewJson({{QStringLiteral("Hi"), QStringLiteral("Fine"), QStringLiteral("cy"), 4, QStringLiteral("06.12.2012")}})};
    });
    delegate->downloadReviews();
    // Waits until the first request is under way before cancelling.
    ASSERT_TRUE(waitUntil([&] { return asked.load() == 1; }));
    // Cancel comes before the gate opens, so the job learns of it while its first request is still
    // pending and must not go on to the next storefront.
    delegate->mainWindow()->cancelItem()->trigger();
    gate.open();
    ASSERT_TRUE(waitIdle());
    // The storefront under way is the last one asked.
    EXPECT_EQ(asked.load(), 1);
    EXPECT_TRUE(notices().isEmpty()) << notices().join(u'|').toStdString();
    // The reviews item is enabled again once the cancelled job ends.
    EXPECT_TRUE(delegate->mainWindow()->downloadReviewItem()->isEnabled());
}

// Another process downloading holds the lock: each job says so and asks nothing.
TEST_F(StoreJobs, AnotherDownloadKeepsEachJobFromRunning)
{
    // The lock is taken here before any job starts, so every job finds it held.
    MDDownloadLock other;
    ASSERT_TRUE(other.tryLock());
    struct Case
    {
        const char *title;
        std::function<void(AppDelegate &)> start;
    };
    const QList<Case> cases = {
        {"Reviews", [](AppDelegate &d) { d.downloadReviews(); }},
        {"Ranks", [](AppDelegate &d) { d.updateRanks(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        log.clear();
        c.start(*delegate);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:%1:Another download is running").arg(QLatin1String(c.title))});
    }
    // Neither job sent a request to the server.
    EXPECT_TRUE(server.requests().isEmpty());

    // Free again: the next run goes ahead.
    other.unlock();
    log.clear();
    delegate->updateRanks();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Ranks:Ranks checked successfully")});
}

// The current service: the public feed, the lookup service and the chart service.
class CurrentStoreJobs : public StoreJobs
{
protected:
    // Runs the base SetUp, then switches to the current service and gives each storefront a
    // country code; the fakes are keyed by the lowercase codes. Pacing intervals of 0 keep
    // requests from being spaced out.
    void SetUp() override
    {
        StoreJobs::SetUp();
        MDStoreService::setCurrent(MDStoreService::Kind::Current);
        ASSERT_TRUE(sqlExec(Database::sharedDatabase(), "UPDATE stores SET country_code = 'US' WHERE id = 143441;"
                                                        "UPDATE stores SET country_code = 'FR' WHERE id = 143442;"
                                                        "UPDATE stores SET country_code = 'DE' WHERE id = 143443;"));
        delegate->reviewParser()->pacer().setInterval(0);
        delegate->rankParser()->pacer().setInterval(0);
    }

    // Returns the request paths matching the regular expression, in the order the server received
    // them.
    QStringList asked(const char *pattern) const
    {
        QStringList found;
        for (const HttpServer::Request &r : server.requests())
            if (r.path.contains(QRegularExpression(QLatin1String(pattern))))
                found << r.path;
        return found;
    }
};

TEST_F(CurrentStoreJobs, ReviewsRatingsAndRanksFromTheirCommands)
{
    services.setFeed(kPuzzle, QStringLiteral("us"), {FakeServices::review(QStringLiteral("1"), 5, QStringLiteral("Great")),
                                                     FakeServices::review(QStringLiteral("2"), 2, QStringLiteral("Meh"))});
    services.setRating(kPuzzle, QStringLiteral("us"), 4.5, 120);
    // Sets up a single chart, for France's All category, with the application second; it is read
    // back at the end as place 2 in Top Free, pop 27.
    services.setChart(QStringLiteral("fr"), 36, QStringLiteral("freeAppsV2"), {9, kPuzzle});
    MDMainWindow *w = delegate->mainWindow();

    // Reviews, then the ratings of the same run: one step per application and storefront, one
    // per storefront for the ratings.
    w->downloadReviewItem()->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(log.events().contains(QStringLiteral("progress:Updating reviews...:6"))) << log.events().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(lastProgress, 6);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Reviews:You have 2 new reviews")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM reviews WHERE source = 1 AND store_id = 143441"), 2);
    EXPECT_EQ(rows("SELECT rating_count FROM ratings WHERE store_id = 143441"), 120);

    // The ratings alone.
    log.clear();
    // Cleared so that asked() below counts only the ratings run.
    server.clearRequests();
    w->downloadRatingItem()->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(log.events().contains(QStringLiteral("progress:Updating ratings...:3"))) << log.events().join(u'|').toStdString();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Ratings:Ratings updated successfully")});
    // Three lookups and no review feed request: the ratings command alone fetches no reviews.
    EXPECT_EQ(asked("/lookup").size(), 3);
    EXPECT_TRUE(asked("customerreviews").isEmpty());

    // Nothing new: the notice says so, and the stored rows stay as they were.
    log.clear();
    // An unchanged smallest id shows the rows were kept, not deleted and inserted again.
    const int firstId = rows("SELECT MIN(id) FROM reviews");
    w->downloadReviewItem()->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Reviews:No new reviews")});
    EXPECT_EQ(rows("SELECT MIN(id) FROM reviews"), firstId);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM reviews"), 2);

    log.clear();
    w->downloadRanksItem()->trigger();
    ASSERT_TRUE(waitIdle());
    // The fake knows one of the six charts: the others are failed requests, and the notice says so.
    EXPECT_EQ(notices(), QStringList{QStringLiteral("notify:Ranks:Ranks checked with 5 of 6 charts failing (App Store - All - "
                                                    "United States (Top Paid): no chart in the answer)")})
        << notices().join(u'|').toStdString();
    // France's Top Free chart, the one the fake knows, puts the application at place 2.
    EXPECT_EQ(rows("SELECT place FROM ranks WHERE store_id = 143442 AND pop_id = 27 AND application_id = 400100"), 2);
}
