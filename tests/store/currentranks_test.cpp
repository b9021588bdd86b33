// The ranks update of the current service, end to end against the fake chart service and its
// older feed.
#include "storefixture.h"

#include "store/mdrankparser.h"

// Each test sets which tops and stores are selected, tells the fake services what each chart or
// feed answers, runs parse, and then checks the requests in the order they were sent, the stored
// ranks, and the saved status text.
class CurrentRanksTest : public StoreTest
{
protected:
    // The id of the iPad application inserted by the older-feed test.
    static constexpr qint64 kSlate = 400400; // ipad

    void SetUp() override
    {
        StoreTest::SetUp();
        // The current service kind sends chart requests to /ws/charts first and falls back to the
        // RSS feed.
        MDStoreService::setCurrent(MDStoreService::Kind::Current);
        parser = MDRankParser::initWithDatabase(db, data.references());
        parser->setDelegate(&delegate);
        // Notices are collected instead of being shown, so tests can check their number and text.
        parser->setPoster([this](const QString &title, const QString &text, const QString &name) {
            notices.push_back(Notice{title, text, name});
        });
        // A fixed clock keeps the dates that are stored the same from run to run.
        parser->setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(10, 0)); });
        // With a zero interval and a sleeper that does nothing, the pacer never waits between
        // requests or after a Retry-After.
        parser->pacer().setInterval(0);
        parser->pacer().setSleeper([](qint64) {});
    }

    QString status() const { return Settings::stringValue(QStringLiteral("Last Ranks Update Status")); }
    // Each request the fake server received, in order, written as its path plus "?query" when a
    // query is present.
    QStringList sent() const
    {
        QStringList out;
        for (const HttpServer::Request &r : server.requests())
            out << r.path + (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query);
        return out;
    }
    // "store/category/pop/application/place" of every rank, ordered.
    QStringList ranks()
    {
        QStringList out;
        // The date is read but not part of the string. The order is store, category, pop, then
        // application.
        SqlStatement s(db, "SELECT store_id, category_id, pop_id, application_id, place, date FROM ranks ORDER BY 1, 2, 3, 4");
        while (s.next())
            out << QStringLiteral("%1/%2/%3/%4/%5").arg(s.columnInt64(0)).arg(s.columnInt64(1)).arg(s.columnInt64(2))
                       .arg(s.columnInt64(3)).arg(s.columnInt(4));
        return out;
    }

    std::unique_ptr<MDRankParser> parser;
};

TEST_F(CurrentRanksTest, ChartsByKindAndPlatformGiveThePlaces)
{
    // Only the US store is selected, with two tops: all applications and Mac business.
    select(QStringLiteral("Selected Tops"), {kAll, kMacBusiness});
    select(QStringLiteral("Selected Stores"), {kUS});
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("freeAppsV2"), {11, 22, kPuzzle});
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("appsByRevenue"), {kPuzzle});
    services.setChart(QStringLiteral("us"), 12001, QStringLiteral("toppaidmacapps"), {5, kAtlas});
    // The Mac application on an iPhone chart is not counted there.
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("paidApplications"), {kAtlas, 7});
    ASSERT_TRUE(parser->parse());

    // No iPad chart: no iPad application; chart kinds in the data layer's order (by name).
    EXPECT_EQ(sent().filter(QStringLiteral("/ws/charts")),
              (QStringList{"/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=36&name=freeAppsV2&limit=200",
                           "/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=36&name=appsByRevenue&limit=200",
                           "/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=36&name=paidApplications&limit=200",
                           "/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=12001&name=freeMacAppsV2&limit=200",
                           "/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=12001&name=topgrossingmacapps&limit=200",
                           "/WebObjects/MZStoreServices.woa/ws/charts?cc=us&g=12001&name=toppaidmacapps&limit=200"}));
    // The expected places come from the charts set above. The puzzle is third on freeAppsV2 (pop
    // 27) and first on appsByRevenue (pop 38). The atlas is second on toppaidmacapps (pop 30), and
    // its first place on paidApplications is not counted.
    EXPECT_EQ(ranks(), (QStringList{"143441/36/27/400100/3", "143441/36/38/400100/1", "143441/12001/30/400200/2"}));
    EXPECT_EQ(delegate.steps, 2);
    // The charts without a place answered nothing usable and went to the older feed, which had
    // nothing either: counted, and the run still completes.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ranks checked with 2 of 6 charts failing"))) << status().toStdString();
}

TEST_F(CurrentRanksTest, TheOlderFeedStandsInWhereTheChartServiceFails)
{
    ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES (400400, 'Slate', 'ipad', '')"));
    // The references are reloaded so the new iPad application is known, which makes the iPad
    // charts get requested.
    data.references().reload();
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kFrance});
    // A 500 from the chart service for freeAppsV2 sends that chart to the older feed, which ranks
    // the puzzle fourth.
    services.setAnswer(QStringLiteral("GET /WebObjects/MZStoreServices.woa/ws/charts?cc=fr&g=36&name=freeAppsV2&limit=200"),
                       {500, "down", QStringLiteral("text/plain")});
    services.setChartFeed(QStringLiteral("fr"), 36, QStringLiteral("topfreeapplications"), {1, 2, 3, kPuzzle});
    services.setChart(QStringLiteral("fr"), 36, QStringLiteral("freeIpadApplications"), {kSlate});
    services.setChartFeed(QStringLiteral("fr"), 36, QStringLiteral("topgrossingapplications"), {kPuzzle});
    services.setChartFeed(QStringLiteral("fr"), 36, QStringLiteral("topgrossingipadapplications"), {kSlate});
    services.setChartFeed(QStringLiteral("fr"), 36, QStringLiteral("toppaidapplications"), {kPuzzle});
    services.setChartFeed(QStringLiteral("fr"), 36, QStringLiteral("toppaidipadapplications"), {kSlate});
    ASSERT_TRUE(parser->parse());
    EXPECT_TRUE(sent().contains(QStringLiteral("/fr/rss/topfreeapplications/limit=200/genre=36/json")));
    EXPECT_EQ(ranks(), (QStringList{"143442/36/27/400100/4", "143442/36/27/400400/1", "143442/36/30/400100/1",
                                    "143442/36/30/400400/1", "143442/36/38/400100/1", "143442/36/38/400400/1"}));
    // Charts answered by the older feed count as checked, so the status reports full success.
    EXPECT_EQ(status(), QStringLiteral("Ranks checked successfully"));
}

TEST_F(CurrentRanksTest, TooManyRequestsAndARunThatFailsWhole)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kGermany});
    // Every chart answers 429 with a Retry-After header and every feed answers 403, so no request
    // succeeds.
    const HttpServer::Pairs retry{{QStringLiteral("Retry-After"), QStringLiteral("2")}};
    for (const char *name : {"freeAppsV2", "paidApplications", "appsByRevenue"})
        services.setAnswer(QStringLiteral("GET /WebObjects/MZStoreServices.woa/ws/charts?cc=de&g=36&name=%1&limit=200").arg(QLatin1String(name)),
                           {429, "slow down", QStringLiteral("text/plain"), retry});
    for (const char *feed : {"topfreeapplications", "toppaidapplications", "topgrossingapplications"})
        services.setAnswer(QStringLiteral("GET /de/rss/%1/limit=200/genre=36/json?").arg(QLatin1String(feed)), {403, QByteArray()});
    // When every request fails, parse returns false, marks itself canceled, posts a single notice
    // and stores no ranks.
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("Ranks not checked: every request failed"))) << notices[0].text.toStdString();
    EXPECT_TRUE(ranks().isEmpty());
}

// A chart longer than asked for: places past 200 are not kept (the database holds 1 to 200).
TEST_F(CurrentRanksTest, PlacesPastTheChartsLengthAreNotKept)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS});
    QList<qint64> longChart;
    for (qint64 id = 1; id <= 199; ++id)
        longChart << id;
    // The puzzle sits at place 200 of the revenue chart, so it is kept.
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("appsByRevenue"), longChart + QList<qint64>{kPuzzle});
    // On the free chart, the id 300 takes place 200 and pushes the puzzle to 201, which is
    // dropped.
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("freeAppsV2"), longChart + QList<qint64>{300, kPuzzle});
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(ranks(), QStringList{"143441/36/38/400100/200"});
}
