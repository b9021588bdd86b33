// The readers of today's store services' answers, on bodies written the way the services
// write them (and the ways they go wrong), and the pacing of requests.
#include "fakeservices.h"

#include "store/mdrequestpacer.h"
#include "store/mdstoreanswers.h"
#include "store/mdstorefronts.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The ids of a page's reviews in the order the reader kept them, so cases compare both which
// entries survived and their order.
QStringList ids(const MDStoreAnswers::FeedPage &page)
{
    QStringList out;
    for (const MDStoreAnswers::FeedReview &review : page.reviews)
        out << review.id;
    return out;
}

// Builds a feed entry and replaces its rating label with the given text, so cases can feed ratings
// the reader must refuse, such as "0" or "five".
QJsonObject entry(const char *id, const char *rating)
{
    FakeServices::Review review = FakeServices::review(QString::fromLatin1(id), 1, QStringLiteral("T"));
    QJsonObject object = FakeServices::feedEntry(review);
    object.insert(QStringLiteral("im:rating"), QJsonObject{{QStringLiteral("label"), QString::fromLatin1(rating)}});
    return object;
}

} // namespace

// readReviewFeed tells a feed from any other body with isFeed, and counts in skipped the entries
// it dropped. A feed with no entry key is still a feed with no reviews, while plain text, HTML and
// other JSON are not feeds. Only whole ratings from 1 to 5 are kept, so "0", "6", "4.5" and "five"
// give 4 skipped; an id that is not an object, a missing id and a missing rating give 3.
TEST(StoreAnswers, FeedPagesAndTheirEnds)
{
    QJsonObject noId = entry("x", "4");
    noId.remove(QStringLiteral("id"));
    QJsonObject noAttributes = entry("y", "4");
    noAttributes.remove(QStringLiteral("im:rating"));
    // The first entry of older feeds: the application, with a name and no rating.
    const QJsonObject application{{QStringLiteral("im:name"), QJsonObject{{QStringLiteral("label"), QStringLiteral("Puzzle")}}},
                                  {QStringLiteral("id"), QJsonObject{{QStringLiteral("label"), QStringLiteral("https://example.invalid/id1")}}}};
    struct Case
    {
        const char *name;
        QByteArray body;
        bool isFeed;
        QStringList ids;
        int skipped;
    };
    const Case cases[] = {
        {"a list", FakeServices::feedJson({entry("1", "5"), entry("2", "1")}), true, {"1", "2"}, 0},
        {"a single entry as an object", FakeServices::feedJson({entry("3", "4")}, true), true, {"3"}, 0},
        {"a page past the end: no entry key", FakeServices::feedJson({}), true, {}, 0},
        {"the depth limit's plain text", "CustomerReviews RSS page depth is limited to 10", false, {}, 0},
        {"an HTML error page", "<html><body>Oops</body></html>", false, {}, 0},
        {"JSON that is no feed", "{\"results\": []}", false, {}, 0},
        {"entries without an id or a rating", FakeServices::feedJson({QJsonObject{{QStringLiteral("id"), 7}}, noId, noAttributes, entry("4", "3")}), true, {"4"}, 3},
        {"ratings outside one to five", FakeServices::feedJson({entry("5", "0"), entry("6", "6"), entry("7", "4.5"), entry("8", "five")}), true, {}, 4},
        {"the application entry of an older feed", FakeServices::feedJson({application, entry("9", "2")}), true, {"9"}, 1},
        {"entries that are not objects", FakeServices::feedJson({QJsonValue(3), QJsonValue(QStringLiteral("x"))}), true, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads its body on its own and is checked for the feed flag, the kept ids and
        // the skipped count.
        const MDStoreAnswers::FeedPage page = MDStoreAnswers::readReviewFeed(c.body);
        EXPECT_EQ(page.isFeed, c.isFeed);
        EXPECT_EQ(ids(page), c.ids);
        EXPECT_EQ(page.skipped, c.skipped);
    }
}

TEST(StoreAnswers, FeedEntryFieldsAndDates)
{
    // The title has spaces around it, which the reader trims away; the text, with its emoji and
    // line break, must come back as written.
    FakeServices::Review review = FakeServices::review(QStringLiteral("6504352127"), 4, QStringLiteral("  Amazing  "), QStringLiteral("immeallme"));
    review.text = QStringLiteral("Such a great app 👏\nSecond line");
    review.version = QStringLiteral("1.1.0");
    review.updated = QStringLiteral("2021-01-30T08:58:07-07:00");
    const MDStoreAnswers::FeedPage page = MDStoreAnswers::readReviewFeed(FakeServices::feedJson({FakeServices::feedEntry(review)}));
    ASSERT_EQ(page.reviews.size(), 1);
    const MDStoreAnswers::FeedReview &read = page.reviews.first();
    EXPECT_EQ(read.rating, 4);
    EXPECT_EQ(read.title, QStringLiteral("Amazing"));
    EXPECT_EQ(read.text, review.text);
    EXPECT_EQ(read.name, QStringLiteral("immeallme"));
    EXPECT_EQ(read.version, QStringLiteral("1.1.0"));
    // The offset is folded into UTC: 08:58:07 at -07:00 is 15:58:07 UTC.
    EXPECT_EQ(read.updated, QDateTime(QDate(2021, 1, 30), QTime(15, 58, 7), Qt::UTC));

    // Feeds since 2017 give no date.
    review.updated.clear();
    // With no date in the entry, updated stays an invalid QDateTime rather than a made-up moment.
    EXPECT_FALSE(MDStoreAnswers::readReviewFeed(FakeServices::feedJson({FakeServices::feedEntry(review)})).reviews.first().updated.isValid());
}

TEST(StoreAnswers, CustomerReviewListWithRepliesAndNextPage)
{
    // Laid out as App Store Connect's documentation shows it, with one reply included.
    const QByteArray body = R"({
      "data": [
        { "type": "customerReviews", "id": "00000028-b08c-0014-729e-fbd500000000",
          "attributes": { "rating": 5, "title": "Awesome!!!", "body": "It's a really fantastic app!",
                          "reviewerNickname": "Anne Johnson", "createdDate": "2017-11-15T08:10:34-08:00", "territory": "USA" },
          "relationships": { "response": { "data": { "type": "customerReviewResponses", "id": "r-1" } } } },
        { "type": "customerReviews", "id": "no-attributes" },
        { "type": "customerReviews", "id": "b", "attributes": { "rating": 2, "title": "Meh", "territory": "fra" },
          "relationships": { "response": { "data": null } } },
        { "type": "customerReviews", "id": "", "attributes": { "rating": 3 } }
      ],
      "included": [ { "type": "customerReviewResponses", "id": "r-1",
                      "attributes": { "responseBody": "Thank you!", "lastModifiedDate": "2017-11-16T09:00:00-08:00", "state": "PUBLISHED" } } ],
      "links": { "self": "https://api.example/v1/apps/682658836/customerReviews?limit=1",
                 "next": "https://api.example/v1/apps/682658836/customerReviews?cursor=AQ.AMt2C-U&limit=1" }
    })";
    // Of four data entries, the one without attributes and the one with an empty id are dropped,
    // giving two reviews and 2 skipped.
    const MDStoreAnswers::ApiPage page = MDStoreAnswers::readCustomerReviews(body);
    ASSERT_TRUE(page.isList);
    ASSERT_EQ(page.reviews.size(), 2);
    EXPECT_EQ(page.skipped, 2);
    const MDStoreAnswers::ApiReview &first = page.reviews.at(0);
    EXPECT_EQ(first.id, QStringLiteral("00000028-b08c-0014-729e-fbd500000000"));
    EXPECT_EQ(first.name, QStringLiteral("Anne Johnson"));
    EXPECT_EQ(first.territory, QStringLiteral("USA"));
    // 08:10:34 at -08:00 becomes 16:10:34 UTC.
    EXPECT_EQ(first.created, QDateTime(QDate(2017, 11, 15), QTime(16, 10, 34), Qt::UTC));
    // The reply is found by matching the review's response relationship id, r-1, against the
    // included resources.
    ASSERT_TRUE(first.reply.has_value());
    EXPECT_EQ(first.reply->id, QStringLiteral("r-1"));
    EXPECT_EQ(first.reply->text, QStringLiteral("Thank you!"));
    EXPECT_EQ(first.reply->state, QStringLiteral("PUBLISHED"));
    // A lower-case territory is upper-cased, "fra" to "FRA"; a response relationship whose data is
    // null gives no reply.
    EXPECT_EQ(page.reviews.at(1).territory, QStringLiteral("FRA"));
    EXPECT_FALSE(page.reviews.at(1).reply.has_value());
    // The next-page link is taken whole from links.next, cursor included.
    EXPECT_EQ(page.next, QStringLiteral("https://api.example/v1/apps/682658836/customerReviews?cursor=AQ.AMt2C-U&limit=1"));

    // A body of errors, or a body that is not JSON, is not read as a review list.
    EXPECT_FALSE(MDStoreAnswers::readCustomerReviews("{\"errors\": []}").isList);
    EXPECT_FALSE(MDStoreAnswers::readCustomerReviews("not json").isList);
}

TEST(StoreAnswers, RepliesAndErrors)
{
    const FakeServices::Reply reply{QStringLiteral("r-9"), QStringLiteral("Fixed in 2.0"), QStringLiteral("2024-03-09T12:00:00Z"),
                                    QStringLiteral("PENDING_PUBLISH")};
    const MDStoreAnswers::ReplyAnswer read = MDStoreAnswers::readReply(
        QJsonDocument(QJsonObject{{QStringLiteral("data"), FakeServices::replyResource(QStringLiteral("x"), reply)}}).toJson());
    // The reply is read from the resource under data, whatever id the resource wrapping it has.
    ASSERT_TRUE(read.isReply && read.reply);
    EXPECT_EQ(read.reply->id, QStringLiteral("r-9"));
    // The last modified date in the resource is read as a UTC moment.
    EXPECT_EQ(read.reply->lastModified, QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC));

    // data set to null counts as a readable answer that has no reply, unlike a resource of another
    // type, which is not a reply answer at all.
    const MDStoreAnswers::ReplyAnswer none = MDStoreAnswers::readReply("{\"data\": null}");
    EXPECT_TRUE(none.isReply);
    EXPECT_FALSE(none.reply);
    EXPECT_FALSE(MDStoreAnswers::readReply("{\"data\": {\"type\": \"apps\", \"id\": \"1\"}}").isReply);

    // The error text is taken from the API error body; when the error has only a title, the title
    // is used.
    EXPECT_EQ(MDStoreAnswers::errorText(FakeServices::apiError(409, QStringLiteral("X"), QStringLiteral("Too long."))),
              QStringLiteral("Too long."));
    EXPECT_EQ(MDStoreAnswers::errorText("{\"errors\": [{\"title\": \"Only a title\"}]}"), QStringLiteral("Only a title"));
    // A body that is not a JSON error gives an empty text.
    EXPECT_TRUE(MDStoreAnswers::errorText("<html>502</html>").isEmpty());
}

TEST(StoreAnswers, LookupResults)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool readable;
        QList<qint64> trackIds;
        QList<qint64> counts; // -1 without a rating
    };
    // readLookup gives no result for an empty or non-JSON body; otherwise a list, possibly empty.
    // A rating is kept only as a count and an average in range together, so a count alone or an
    // average of 7 gives neither. Results without a trackId are left out, and blank lines around
    // the JSON are accepted.
    const Case cases[] = {
        {"ratings, with the service's blank lines",
         "\n\n\n{\"resultCount\":2, \"results\": [{\"trackId\":343200656, \"averageUserRating\":4.5, \"userRatingCount\":222119},"
         " {\"trackId\":987860898, \"kind\":\"software\"}]}\n",
         true, {343200656, 987860898}, {222119, -1}},
        {"an unknown id", "\n{\n \"resultCount\":0,\n \"results\": []\n}\n", true, {}, {}},
        {"a count without an average", "{\"results\": [{\"trackId\":1, \"userRatingCount\":3}]}", true, {1}, {-1}},
        {"an average out of range", "{\"results\": [{\"trackId\":1, \"averageUserRating\":7, \"userRatingCount\":3}]}", true, {1}, {-1}},
        {"a result without an id", "{\"results\": [{\"averageUserRating\":4, \"userRatingCount\":3}]}", true, {}, {}},
        {"an empty body (the intermittent 403)", "", false, {}, {}},
        {"plain text", "Service Unavailable", false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto results = MDStoreAnswers::readLookup(c.body);
        ASSERT_EQ(results.has_value(), c.readable);
        if (!results)
            continue;
        QList<qint64> trackIds, counts;
        for (const MDStoreAnswers::LookupResult &result : *results) {
            trackIds << result.trackId;
            counts << (result.count ? *result.count : -1);
            // Count and average are always present together or both missing.
            EXPECT_EQ(result.count.has_value(), result.average.has_value());
        }
        EXPECT_EQ(trackIds, c.trackIds);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST(StoreAnswers, ChartIdsKeepTheirPlaces)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool feed;
        std::optional<QList<qint64>> ids;
    };
    // Chart ids keep their places: an id that can't be read becomes 0 rather than being dropped,
    // so the ranks after it don't move up. Ids may come as text or as numbers. An empty list, no
    // list, a body that is not JSON and a feed without entries all give no chart.
    const Case cases[] = {
        {"ids as texts", "{\"resultIds\": [\"11\", \"22\", \"33\"]}", false, QList<qint64>{11, 22, 33}},
        {"ids as numbers, one unreadable", "{\"resultIds\": [11, \"x\", 33]}", false, QList<qint64>{11, 0, 33}},
        {"an empty chart is nothing usable", "{\"resultIds\": []}", false, std::nullopt},
        {"no list", "{\"chart\": 1}", false, std::nullopt},
        {"not JSON", "<html/>", false, std::nullopt},
        {"the feed", "{\"feed\": {\"entry\": [{\"id\": {\"attributes\": {\"im:id\": \"642099621\"}}},"
                     " {\"im:name\": {\"label\": \"no id\"}}, {\"id\": {\"attributes\": {\"im:id\": \"7\"}}}]}}",
         true, QList<qint64>{642099621, 0, 7}},
        {"a feed of one entry as an object", "{\"feed\": {\"entry\": {\"id\": {\"attributes\": {\"im:id\": \"5\"}}}}}", true, QList<qint64>{5}},
        {"a feed without entries", "{\"feed\": {\"title\": {}}}", true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Feed cases go to readChartFeed, the others to readChartIds, and both are compared with
        // the same optional list.
        EXPECT_EQ(c.feed ? MDStoreAnswers::readChartFeed(c.body) : MDStoreAnswers::readChartIds(c.body), c.ids);
    }
}

TEST(StoreAnswers, TerritoriesMapToStorefrontCodes)
{
    struct Case
    {
        const char *alpha3;
        const char *alpha2;
    };
    // Territory codes are matched without regard to case, "gbr" giving "GB"; an unknown or empty
    // code gives an empty text.
    const Case cases[] = {{"USA", "US"}, {"gbr", "GB"}, {"FRA", "FR"}, {"CHN", "CN"}, {"XYZ", ""}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(MDStorefronts::alpha2ForAlpha3(QString::fromLatin1(c.alpha3)), QString::fromLatin1(c.alpha2)) << c.alpha3;
}

TEST(RequestPacer, RetryAfterIsBounded)
{
    const QDateTime now(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC);
    struct Case
    {
        const char *value;
        int seconds;
    };
    // Plain seconds are trimmed, and values below 1 are raised to 1, so "0" and "-5" give 1. Large
    // values stop at kMaxRetryAfterSeconds. An HTTP date counts from now, 30 s ahead giving 30,
    // and a date in the past gives 1. Text that is neither a number nor a date, and an empty
    // value, give kDefaultRetryAfterSeconds.
    const Case cases[] = {
        {"7", 7},
        {" 12 ", 12},
        {"0", 1},
        {"-5", 1},
        {"86400", MDRequestPacer::kMaxRetryAfterSeconds},
        {"Sat, 09 Mar 2024 12:00:30 GMT", 30},
        {"Sat, 09 Mar 2024 11:00:00 GMT", 1},
        {"soon", MDRequestPacer::kDefaultRetryAfterSeconds},
        {"", MDRequestPacer::kDefaultRetryAfterSeconds},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MDRequestPacer::retryAfterSeconds(QString::fromLatin1(c.value), now), c.seconds) << c.value;
}

TEST(RequestPacer, KeepsRequestsApartAndHoldsOff)
{
    // A fake millisecond clock, moved forward by the sleeper itself, so every wait is recorded and
    // the clock behaves as if the sleep really happened.
    qint64 clock = 1000;
    QList<qint64> waits;
    MDRequestPacer pacer;
    pacer.setClock([&clock] { return clock; });
    pacer.setSleeper([&](qint64 ms) {
        waits << ms;
        clock += ms;
    });
    pacer.wait();                  // the first goes at once
    clock += 100;
    pacer.wait();                  // 100 ms later: waits the rest of the interval
    clock += 1000;
    pacer.wait();                  // long after: at once
    EXPECT_EQ(pacer.holdOff(QStringLiteral("3")), 3);
    pacer.wait();                  // after "too many requests": the seconds asked
    // Only two sleeps happen: the rest of the interval after the second request, and 3000 ms after
    // the hold-off of "3" seconds.
    EXPECT_EQ(waits, (QList<qint64>{MDRequestPacer::kDefaultIntervalMs - 100, 3000}));
}
