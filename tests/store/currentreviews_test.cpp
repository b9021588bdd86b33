// The reviews and ratings download of the current service, end to end against the fake of
// today's services: the public feed, App Store Connect's review list, the lookup service.
#include "storefixture.h"

#include "storage/mddate.h"
#include "store/mdreviewparser.h"

namespace {

// Every run reads this fixed moment through the clock set in SetUp. Feeds carry no dates, so
// stored feed reviews and ratings rows get this moment's day.
const QDateTime kMoment(QDate(2024, 3, 9), QTime(23, 30));

// Makes count reviews with ids from prefix+first to prefix+(first+count-1), titles "Title i" and
// names "useri". The rating cycles as 1 + i % 5: i = 1 gives 2, i = 4 gives 5 and i = 5 gives 1,
// so it always stays within one to five.
QList<FakeServices::Review> numbered(const QString &prefix, int count, int first = 1)
{
    QList<FakeServices::Review> reviews;
    for (int i = first; i < first + count; ++i)
        reviews << FakeServices::review(QStringLiteral("%1%2").arg(prefix).arg(i), 1 + i % 5, QStringLiteral("Title %1").arg(i),
                                        QStringLiteral("user%1").arg(i));
    return reviews;
}

} // namespace

// Each test starts from StoreTest's database, fake services and server, with a parser whose
// posting, clock and sleeping are replaced by recorders.
class CurrentReviewsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because db, data, delegate, services and server come from it
        // and are used by every line below.
        StoreTest::SetUp();
        // The service kind is chosen before the parser is created from the database and the
        // references.
        MDStoreService::setCurrent(MDStoreService::Kind::Current);
        parser = MDReviewParser::initWithDatabase(db, data.references(), data.store());
        parser->setDelegate(&delegate);
        // Notices the parser posts are collected in notices rather than shown, so tests can count
        // them.
        parser->setPoster([this](const QString &title, const QString &text, const QString &name) {
            notices.push_back(Notice{title, text, name});
        });
        // The fixed clock makes stored dates comparable with
        // MDDate::dbDateRepresentation(kMoment).
        parser->setClock([] { return kMoment; });
        // With no pacing interval, the recorded waits are what the parser itself asks for. The
        // sleeper records each wait in waits instead of sleeping, so a Retry-After becomes a
        // number to check and the test does not pause.
        parser->pacer().setInterval(0);
        parser->pacer().setSleeper([this](qint64 ms) { waits << ms; });
        // Only kPuzzle is chosen by default; tests that need both applications select again.
        select(QStringLiteral("Selected Apps"), {kPuzzle});
    }

    // The status text the parser leaves in settings after each parse.
    QString status() const { return Settings::stringValue(QStringLiteral("Last Reviews Update Status")); }

    // "GET path?query" of every request to today's services, in order.
    QStringList sent() const
    {
        // The query is appended with "?" only when it is non-empty. So sent requests compare
        // without a trailing "?", unlike the keys given to setAnswer.
        QStringList out;
        for (const HttpServer::Request &r : server.requests())
            out << r.path + (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query);
        return out;
    }
    QStringList feedRequests(const char *cc) const
    {
        // Anchoring on "/cc/rss/customerreviews/" keeps lookup requests carrying country=cc out of
        // the count.
        return sent().filter(QRegularExpression(QStringLiteral("^/%1/rss/customerreviews/").arg(QLatin1String(cc))));
    }

    // review_id → "id|is_new|store" of the application's reviews.
    QMap<QString, QString> stored(qint64 application)
    {
        // QMap orders by review_id. Each value joins row id, is_new and store_id, so comparing two
        // snapshots reveals a rewritten row (new id) or a changed mark.
        QMap<QString, QString> out;
        SqlStatement s(db, "SELECT review_id, id, is_new, store_id FROM reviews WHERE application_id = ?");
        s.bind(1, application);
        while (s.next())
            out.insert(s.columnText(0), QStringLiteral("%1|%2|%3").arg(s.columnInt64(1)).arg(s.columnInt(2)).arg(s.columnInt64(3)));
        return out;
    }

    std::unique_ptr<MDReviewParser> parser;
    QList<qint64> waits;
};

TEST_F(CurrentReviewsTest, FeedPagingStopsAtKnownEmptyOrPlainTextPages)
{
    // At three entries a page, seven reviews fill pages 1 and 2 and one entry of page 3. Page 4
    // starts at index 9, past the end, and answers with no entries.
    services.setFeedPageSize(3);
    services.setFeed(kPuzzle, QStringLiteral("us"), numbered(QStringLiteral("us"), 7));
    // France has no reviews (an empty feed); Germany's first page is plain text.
    services.setAnswer(QStringLiteral("GET /de/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json?"),
                       {200, "CustomerReviews RSS page depth is limited to 10", QStringLiteral("text/plain")});
    ASSERT_TRUE(parser->parse());
    // Pages 1 to 3 hold the seven reviews; page 4 is empty, the end.
    EXPECT_EQ(feedRequests("us").size(), 4);
    // France has nothing set, so its first page is empty; Germany's is plain text. One request
    // each is expected.
    EXPECT_EQ(feedRequests("fr").size(), 1);
    EXPECT_EQ(feedRequests("de").size(), 1);
    EXPECT_EQ(feedRequests("us").first(), QStringLiteral("/us/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json"));
    EXPECT_EQ(status(), QStringLiteral("Reviews updated successfully"));
    const QMap<QString, QString> first = stored(kPuzzle);
    ASSERT_EQ(first.size(), 7);
    // us1 is stored as new (1), with the store id of the us feed.
    EXPECT_TRUE(first.value(QStringLiteral("us1")).endsWith(QStringLiteral("|1|143441")));
    // Feeds without dates: the day of the download.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE date = '%1' AND source = 1").arg(MDDate::dbDateRepresentation(kMoment))), 7);

    // One review is read; one new review comes in on top.
    ASSERT_TRUE(sqlExec(db, "UPDATE reviews SET is_new = 0 WHERE review_id = 'us2'"));
    // Now us8 comes first. Page 1 holds us8, us1 and us2; page 2 holds us3 to us5, all already
    // known, so the parser is expected to stop after two requests.
    services.setFeed(kPuzzle, QStringLiteral("us"), numbered(QStringLiteral("us"), 1, 8) + numbered(QStringLiteral("us"), 7));
    server.clearRequests();
    ASSERT_TRUE(parser->parse());
    // Page 1 has the new one; page 2 holds only known ones: the end.
    EXPECT_EQ(feedRequests("us").size(), 2);
    const QMap<QString, QString> second = stored(kPuzzle);
    EXPECT_EQ(second.size(), 8);
    // Only the new review is stored as new; the earlier eight-request layout is not repeated.
    EXPECT_TRUE(second.value(QStringLiteral("us8")).contains(QStringLiteral("|1|")));
    // Known reviews keep their rows and marks: nothing is rewritten or duplicated.
    for (const QString &id : first.keys())
        EXPECT_EQ(second.value(id), id == QLatin1String("us2") ? QString(first.value(id)).replace(QStringLiteral("|1|"), QStringLiteral("|0|"))
                                                               : first.value(id))
            << id.toStdString();
}

TEST_F(CurrentReviewsTest, FeedPagingEndsAtTheTenthPage)
{
    // With one entry a page and twelve reviews, pages 1 to 10 hold one each and the fake answers
    // plain text past page 10. The expected count is kFeedPages requests and ten stored rows.
    services.setFeedPageSize(1);
    services.setFeed(kPuzzle, QStringLiteral("fr"), numbered(QStringLiteral("fr"), 12));
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(feedRequests("fr").size(), MDReviewParser::kFeedPages);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE store_id = 143442")), 10);
}

TEST_F(CurrentReviewsTest, FeedQuirksAreReadNotFatal)
{
    // A single entry as an object, and entries without the fields a review needs.
    QJsonObject broken = FakeServices::feedEntry(FakeServices::review(QStringLiteral("b1"), 3, QStringLiteral("Broken")));
    // Without its rating, the entry lacks a field a review needs. Together with the id-only entry,
    // both must be skipped without failing the run.
    broken.remove(QStringLiteral("im:rating"));
    // The us page gives its single entry as an object instead of a list, and it must still be
    // read.
    services.setAnswer(QStringLiteral("GET /us/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json?"),
                       {200, FakeServices::feedJson({FakeServices::feedEntry(FakeServices::review(QStringLiteral("one"), 5, QStringLiteral("Alone")))}, true)});
    services.setAnswer(QStringLiteral("GET /fr/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json?"),
                       {200, FakeServices::feedJson({broken, QJsonObject{{QStringLiteral("id"), 3}}})});
    ASSERT_TRUE(parser->parse());
    // Only "one" is stored, while the status still reports success.
    EXPECT_EQ(stored(kPuzzle).keys(), QStringList{QStringLiteral("one")});
    EXPECT_EQ(status(), QStringLiteral("Reviews updated successfully"));
}

TEST_F(CurrentReviewsTest, TooManyRequestsAreCountedHonouredAndPassed)
{
    // With two applications selected, each lookup names both ids in one request.
    select(QStringLiteral("Selected Apps"), {kPuzzle, kAtlas});
    services.setFeed(kPuzzle, QStringLiteral("us"), numbered(QStringLiteral("p"), 2));
    services.setRating(kPuzzle, QStringLiteral("fr"), 4.5, 20);
    // France's first feed page answers 429 with a Retry-After of seven seconds. The longest
    // recorded wait must fall in (6000, 7000] ms.
    services.setAnswer(QStringLiteral("GET /fr/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json?"),
                       {429, "Too Many Requests", QStringLiteral("text/plain"), {{QStringLiteral("Retry-After"), QStringLiteral("7")}}});
    // The lookup service's intermittent refusal: 403 with an empty body.
    services.setAnswer(QStringLiteral("GET /lookup?id=400200,400100&country=de"), {403, QByteArray()});
    ASSERT_TRUE(parser->parse());

    ASSERT_FALSE(waits.isEmpty());
    // The maximum is taken because other waits may be recorded too.
    const qint64 longest = *std::max_element(waits.cbegin(), waits.cend());
    EXPECT_TRUE(longest > 6000 && longest <= 7000) << "the next request waits as Retry-After asks: " << longest;
    // The run went on: Germany's feed after France's refusal, the other storefronts' ratings.
    EXPECT_EQ(feedRequests("de").size(), 2);
    // France's rating still arrives through the lookup even though France's feed was refused.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings WHERE store_id = 143442")), 1);
    // Both failures, France's 429 and Germany's empty-bodied 403 from the lookup, are expected to
    // count as "too many requests". A partly failing run posts no notice.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Reviews updated with 2 of 10 requests failing, 2 of them with \"too many requests\"")))
        << status().toStdString();
    EXPECT_TRUE(notices.empty());

    // A run in which every request fails is a failure, with its notice.
    services.setAnswer(QStringLiteral("GET /us/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json?"), {429, "x"});
    // For every storefront, both applications' first feed pages answer 429 and the lookup answers
    // 403, so not one request succeeds.
    for (const char *cc : {"us", "fr", "de"}) {
        for (qint64 application : {kPuzzle, kAtlas})
            services.setAnswer(QStringLiteral("GET /%1/rss/customerreviews/page=1/id=%2/sortby=mostrecent/json?").arg(QLatin1String(cc)).arg(application),
                               {429, "x"});
        services.setAnswer(QStringLiteral("GET /lookup?id=400200,400100&country=%1").arg(QLatin1String(cc)), {403, QByteArray()});
    }
    // A run with no successful request returns false, marks the parser canceled and posts exactly
    // one notice.
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Reviews"));
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("Reviews not updated: every request failed"))) << notices[0].text.toStdString();
}

TEST_F(CurrentReviewsTest, RatingsOfEveryApplicationInOneRequestPerStorefront)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle, kAtlas});
    services.setRating(kPuzzle, QStringLiteral("us"), 4.5, 822399);
    services.setRating(kPuzzle, QStringLiteral("fr"), 3.25, 12);
    // kAtlas is known to the lookup but has no rating keys.
    services.setUnrated(kAtlas);
    // A rating of the legacy page, with star counts, is replaced.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date,"
                            " rating_count) VALUES (143441, 400100, 1, 1, 1, 1, 1, 3.0, '2012-01-01', 5)"));
    // In ratings-only mode only lookups are sent: one per storefront naming both ids, in the order
    // asserted below.
    parser->setRatingsOnly(true);
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(sent(), (QStringList{"/lookup?id=400200,400100&country=fr", "/lookup?id=400200,400100&country=de",
                                   "/lookup?id=400200,400100&country=us"}));
    EXPECT_EQ(status(), MDReviewParser::ratingsCompletionText());
    // The fourth column is 1 when both star counts are null. This shows the older row with star
    // counts was replaced, not merged.
    SqlStatement s(db, "SELECT store_id, average, rating_count, stars_5 IS NULL AND stars_1 IS NULL, date FROM ratings "
                       "WHERE application_id = 400100 ORDER BY store_id");
    QStringList found;
    while (s.next())
        found << QStringLiteral("%1|%2|%3|%4|%5").arg(s.columnInt64(0)).arg(s.columnDouble(1)).arg(s.columnInt64(2)).arg(s.columnInt(3)).arg(s.columnText(4));
    // Both rows carry the day of kMoment and the lookup's average and count.
    EXPECT_EQ(found, (QStringList{"143441|4.5|822399|1|2024-03-09", "143442|3.25|12|1|2024-03-09"}));
    // Without ratings the application has no row.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings WHERE application_id = 400200")), 0);
}

TEST_F(CurrentReviewsTest, ReviewsThroughTheApiWithRepliesAndPages)
{
    // addApiAccount can skip the test, so each API test returns early when IsSkipped() is true.
    ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
    if (IsSkipped())
        return;
    // At two a page over five reviews, the cursors are 0, 2 and 4. At cursor 4, 4 + 2 is not below
    // 5, so no next link follows and there are three requests.
    services.setApiPageSize(2);
    QList<FakeServices::Review> reviews = numbered(QStringLiteral("api-"), 5);
    // reviews[1] is api-2 and reviews[2] is api-3, since numbering starts at 1.
    reviews[1].territory = QStringLiteral("FRA");
    reviews[2].territory = QStringLiteral("XKX"); // no storefront of ours
    services.setApiReviews(kPuzzle, reviews);
    services.setReply(QStringLiteral("api-1"), {QStringLiteral("r-1"), QStringLiteral("Thanks!"), QStringLiteral("2024-03-02T10:00:00Z"),
                                                QStringLiteral("PUBLISHED")});
    ASSERT_TRUE(parser->parse());

    const QStringList requests = sent().filter(QStringLiteral("customerReviews"));
    ASSERT_EQ(requests.size(), 3);
    // The first request carries no cursor, asks for a limit of 200 and includes replies. Later
    // pages follow the fake's next links, which carry the cursor.
    EXPECT_EQ(requests[0], QStringLiteral("/v1/apps/400100/customerReviews?sort=-createdDate&limit=200&include=response"));
    EXPECT_TRUE(requests[1].contains(QStringLiteral("cursor=2")));
    EXPECT_TRUE(feedRequests("us").isEmpty()) << "an application the API reads needs no feed";
    // Every review-list request must carry a bearer token, since the fake answers 401 without one.
    for (const HttpServer::Request &r : server.requests()) {
        if (r.path.contains(QLatin1String("customerReviews"))) {
            EXPECT_TRUE(r.header(QStringLiteral("Authorization")).startsWith(QLatin1String("Bearer ey")));
        }
    }

    // Source 2 marks reviews read through the API; all five are new.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE source = 2 AND is_new = 1")), 5);
    EXPECT_EQ(rows(QStringLiteral("SELECT store_id FROM reviews WHERE review_id = 'api-2'")), 143442);
    // api-3's territory maps to no storefront, so its store_id is 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT store_id FROM reviews WHERE review_id = 'api-3'")), 0);
    SqlStatement reply(db, "SELECT reply_id, reply_text, reply_date, reply_state, date FROM reviews WHERE review_id = 'api-1'");
    ASSERT_TRUE(reply.next());
    EXPECT_EQ(reply.columnText(0), QStringLiteral("r-1"));
    EXPECT_EQ(reply.columnText(1), QStringLiteral("Thanks!"));
    EXPECT_EQ(reply.columnText(2), QStringLiteral("2024-03-02T10:00:00Z"));
    EXPECT_EQ(reply.columnText(3), QStringLiteral("PUBLISHED"));
    // The created time of 10:00 at -08:00 is 18:00 UTC, and the stored date is that UTC moment's
    // representation.
    EXPECT_EQ(reply.columnText(4), MDDate::dbDateRepresentation(QDateTime(QDate(2024, 3, 1), QTime(18, 0), Qt::UTC)));

    // Nothing new: the first page ends the run; a reply published meanwhile is taken from it.
    server.clearRequests();
    // A reply appears on a review that is already stored.
    services.setReply(QStringLiteral("api-2"), {QStringLiteral("r-2"), QStringLiteral("Merci"), QStringLiteral("2024-03-08T10:00:00Z"),
                                                QStringLiteral("PUBLISHED")});
    ASSERT_TRUE(parser->parse());
    // The first page holds no unknown review, so one request ends the run. The reply is still
    // taken from it, and api-2 stays new because nothing marked it read.
    EXPECT_EQ(sent().filter(QStringLiteral("customerReviews")).size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE reply_text = 'Merci' AND is_new = 1")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 5);
}

TEST_F(CurrentReviewsTest, TheApiStopsAfterTwoThousandNewReviews)
{
    ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
    if (IsSkipped())
        return;
    // 2300 reviews at the 200 per page the parser asks for. It is expected to stop after
    // kMaxNewReviews / 200 pages with exactly kMaxNewReviews rows.
    services.setApiReviews(kPuzzle, numbered(QStringLiteral("n"), 2300));
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(sent().filter(QStringLiteral("customerReviews")).size(), MDReviewParser::kMaxNewReviews / 200);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), MDReviewParser::kMaxNewReviews);
}

TEST_F(CurrentReviewsTest, AnApplicationTheKeyCannotReadComesFromTheFeed)
{
    ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
    if (IsSkipped())
        return;
    // The API answers this application with 403 and an error list. The de feed then supplies its
    // reviews with source 1, and the status carries the API's detail text.
    services.setForbidden(kPuzzle);
    services.setFeed(kPuzzle, QStringLiteral("de"), numbered(QStringLiteral("de"), 2));
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE source = 1")), 2);
    EXPECT_TRUE(status().contains(QStringLiteral("App Store Connect answered HTTP 403: The API key in use does not allow this request")))
        << status().toStdString();
}

// The next page is asked for only at App Store Connect: the signed token never goes elsewhere.
TEST_F(CurrentReviewsTest, ANextPageElsewhereIsNotFollowed)
{
    ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
    if (IsSkipped())
        return;
    // A hand-written page whose next link names another host. Only "a" is stored, and the status
    // reports that the link was not followed.
    const QByteArray page = R"({"data": [{"type": "customerReviews", "id": "a", "attributes": {"rating": 4, "title": "A", "territory": "USA"}}],
                               "links": {"next": "http://127.0.0.2:9/v1/apps/400100/customerReviews?cursor=1"}})";
    services.setAnswer(QStringLiteral("GET /v1/apps/400100/customerReviews?sort=-createdDate&limit=200&include=response"), {200, page});
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE review_id = 'a'")), 1);
    EXPECT_TRUE(status().contains(QStringLiteral("named a next page at another address"))) << status().toStdString();
}

// Reviews stored before ids were kept are the same reviews: they keep their rows and marks.
TEST_F(CurrentReviewsTest, ReviewsStoredWithoutIdsAreAdopted)
{
    // A read review without review_id or source. Its store, title and name match what numbered
    // gives us1 in the us feed.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                            "VALUES (143441, 400100, 'Title 1', 'user1', 'old text', 2, '', '2012-12-05', 0)"));
    // rows returns the single value of the query, here the only row's id.
    const qint64 row = rows(QStringLiteral("SELECT id FROM reviews"));
    services.setFeed(kPuzzle, QStringLiteral("us"), numbered(QStringLiteral("us"), 1));
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 1);
    // The same row now carries us1's id and source 1, and is_new stays 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM reviews WHERE review_id = 'us1' AND source = 1 AND is_new = 0")), row);
    // The service's text wins, the day stays (the feed gives none).
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE text = 'Title 1 - text' AND date = '2012-12-05'")), 1);
}

TEST_F(CurrentReviewsTest, NothingChosenAsksNothing)
{
    // With no application selected, parse still succeeds without sending any request.
    select(QStringLiteral("Selected Apps"), {});
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("Reviews updated successfully"));
}

// A storefront's code goes into the request's address: only two letters are taken.
TEST_F(CurrentReviewsTest, StorefrontsWithoutAUsableCodeAreNotAsked)
{
    // One store's code becomes "./" and another's NULL; neither may reach an address.
    ASSERT_TRUE(sqlExec(db, "UPDATE stores SET country_code = './' WHERE id = 143443; UPDATE stores SET country_code = NULL WHERE id = 143442"));
    ASSERT_TRUE(parser->parse());
    // Only the us feed's first page and one us lookup are sent.
    EXPECT_EQ(sent(), (QStringList{"/us/rss/customerreviews/page=1/id=400100/sortby=mostrecent/json", "/lookup?id=400100&country=us"}));
    // progressMaximum over the references with false gives 2, matching the two requests sent.
    EXPECT_EQ(MDReviewParser::progressMaximum(data.references(), false), 2);
}
