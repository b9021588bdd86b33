/*
 * Runs MDReviewParser against the fixture's fake store server and database. Each test selects
 * applications through the "Selected Apps" setting, sets each storefront's answer, runs parse()
 * and reads back the reviews and ratings tables, the recorded requests, the delegate's phases and
 * the saved status. The fixture pins the parser's clock to kMoment, so fallback dates and the
 * last-update time can be compared exactly. It also records posted notices instead of showing
 * them. Several tests run parse() twice to see how a second download merges with rows already
 * stored.
 */
#include "storefixture.h"

#include "store/mdreviewparser.h"
#include "storage/mddate.h"

#include <QJsonArray>

namespace {

// The parser's only clock value: unreadable review dates, rating dates and the last-update time
// all come out as exactly this moment.
const QDateTime kMoment(QDate(2024, 3, 9), QTime(23, 30));

// One row of the reviews table as read back by reviews(); isNew is true for any nonzero is_new.
struct StoredReview
{
    qint64 store;
    QString title;
    QString name;
    QString text;
    int rating;
    QString date;
    bool isNew;
};

} // namespace

class ReviewParserTest : public StoreTest
{
protected:
    // A fresh parser for each test; the delegate, poster and clock are set before any parse() so
    // progress, notices and dates are captured.
    void SetUp() override
    {
        StoreTest::SetUp();
        parser = MDReviewParser::initWithDatabase(db, data.references(), data.store());
        parser->setDelegate(&delegate);
        // Notices are only collected, so tests can count them: successful and cancelled runs leave
        // the list empty, and a failing run adds exactly one.
        parser->setPoster([this](const QString &title, const QString &text, const QString &name) {
            notices.push_back(Notice{title, text, name});
        });
        parser->setClock([] { return kMoment; });
    }

    // The text the parser saves under this settings key at the end of a run.
    QString status() const { return Settings::stringValue(QStringLiteral("Last Reviews Update Status")); }

    QList<StoredReview> reviews(qint64 application)
    {
        QList<StoredReview> found;
        // Ordering by store_id then id groups rows by storefront in insertion order, which the
        // tests rely on when they index into the result.
        SqlStatement s(db, "SELECT store_id, title, name, text, rating, date, is_new FROM reviews WHERE application_id = ? ORDER BY store_id, id");
        s.bind(1, application);
        while (s.next())
            found.append(StoredReview{s.columnInt64(0), s.columnText(1), s.columnText(2), s.columnText(3), s.columnInt(4),
                                      s.columnText(5), s.columnInt(6) != 0});
        return found;
    }
    // Flattens one storefront's reviews to titles and adds '*' to those still flagged new, e.g.
    // {"Great game", "Meh!*"} when only the second is new.
    QStringList titles(qint64 application, qint64 storeId)
    {
        QStringList found;
        for (const StoredReview &r : reviews(application))
            if (r.store == storeId)
                found << r.title + (r.isNew ? QStringLiteral("*") : QString());
        return found;
    }

    std::unique_ptr<MDReviewParser> parser;
};

TEST_F(ReviewParserTest, AsksEveryStorefrontOfEveryChosenApplicationInOrder)
{
    // Three items are selected but only two applications are asked. Two applications times three
    // storefronts gives the 6 requests, sorted by application name and then by storefront name.
    select(QStringLiteral("Selected Apps"), {kPuzzle, kAtlas, kCoins});
    EXPECT_TRUE(parser->parse());

    // Applications by name (the in-app purchase is never one), storefronts by name.
    const QList<HttpServer::Request> sent = requestsTo(FakeStore::reviewsPath);
    ASSERT_EQ(sent.size(), 6);
    const QList<QPair<qint64, qint64>> expected = {{kAtlas, kFrance}, {kAtlas, kGermany}, {kAtlas, kUS},
                                                    {kPuzzle, kFrance}, {kPuzzle, kGermany}, {kPuzzle, kUS}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const HttpServer::Request &r = sent[i];
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        // The application id goes in the query and the storefront id in the store-front header, so
        // each expected pair is checked in both places.
        EXPECT_EQ(r.query, QStringLiteral("update=1&id=%1&displayable-kind=11").arg(expected[i].first));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Store-Front")), QStringLiteral("%1,17").arg(expected[i].second));
        EXPECT_EQ(r.header(QStringLiteral("User-Agent")),
                  QStringLiteral("iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5"));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Partner")), QStringLiteral("origin.0"));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Connection-Type")), QStringLiteral("WiFi"));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Tz")), QStringLiteral("14400"));
    }
    // One phase label "<application> - <storefront>" and one delegate step per request.
    EXPECT_EQ(delegate.phases.first(), QStringLiteral("Atlas - France"));
    EXPECT_EQ(delegate.phases.last(), QStringLiteral("Puzzle - United States"));
    EXPECT_EQ(delegate.steps, 6);
    EXPECT_EQ(status(), QStringLiteral("Reviews updated successfully"));
    // The last-update time comes from the injected clock, not the wall clock.
    EXPECT_EQ(Settings::value(QStringLiteral("Last Reviews Update")).toDateTime(), kMoment);
    EXPECT_TRUE(notices.empty());

    // The server sorts headers; the order sent is the order of this list.
    QStringList names;
    for (const auto &h : MDReviewParser::requestHeaders(kUS))
        names << h.first;
    EXPECT_EQ(names, (QStringList{"User-Agent", "X-Apple-Store-Front", "X-Apple-Partner", "X-Apple-Connection-Type", "X-Apple-Tz"}));
}

TEST_F(ReviewParserTest, NothingChosenAsksNothing)
{
    // With nothing selected, no request is made, yet the run still succeeds and saves the usual
    // status.
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("Reviews updated successfully"));
}

TEST_F(ReviewParserTest, StoresReviewsWithCleanTextAndMarksOnlyUnknownOnesNew)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    // The first title and text contain tabs, CR/LF, a line separator, a NEL and a form feed. Each
    // run of whitespace becomes one space and the ends are trimmed, e.g. "  Great\tgame\r\n"
    // becomes "Great game".
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({
        {QStringLiteral("  Great\tgame\r\n"), QStringLiteral("Fun \u2028 and\u0085\ffast "), QStringLiteral("ann"), 5, QStringLiteral("Dec 5, 2012")},
        {QStringLiteral("Meh"), QStringLiteral("ok"), QStringLiteral("bob"), 3, QStringLiteral("not a date")},
    })});
    ASSERT_TRUE(parser->parse());
    const QList<StoredReview> first = reviews(kPuzzle);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].title, QStringLiteral("Great game"));
    EXPECT_EQ(first[0].text, QStringLiteral("Fun and fast"));
    EXPECT_EQ(first[0].rating, 5);
    EXPECT_EQ(first[0].date, QStringLiteral("2012-12-05"));
    EXPECT_TRUE(first[0].isNew);
    // An unreadable date is the day of the download.
    EXPECT_EQ(first[1].date, MDDate::dbDateRepresentation(kMoment));
    // Both stored reviews have an empty version.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE version = ''")), 2);

    // Again, with one title changed and the same reviewer in another storefront: only the
    // changed one and the other storefront's are new.
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({
        {QStringLiteral("Great game"), QStringLiteral("Fun"), QStringLiteral("ann"), 4, QStringLiteral("Dec 6, 2012")},
        {QStringLiteral("Meh!"), QStringLiteral("ok"), QStringLiteral("bob"), 3, QStringLiteral("Dec 6, 2012")},
    })});
    store.setReviews(kPuzzle, kGermany, {200, FakeStore::reviewJson({
        {QStringLiteral("Great game"), QStringLiteral("Toll"), QStringLiteral("ann"), 5, QStringLiteral("06.12.2012")},
    })});
    ASSERT_TRUE(parser->parse());
    // A review matches a stored one by storefront, application, title and name. Ann's "Great game"
    // matches and is not new, while bob's retitled "Meh!" is new. The old "Meh" row is gone, so a
    // storefront's reviews are replaced by the answer's.
    EXPECT_EQ(titles(kPuzzle, kUS), (QStringList{"Great game", "Meh!*"}));
    // The same reviewer and title in Germany is new, because the storefront is part of the match.
    EXPECT_EQ(titles(kPuzzle, kGermany), (QStringList{"Great game*"}));
    // A matched review still takes the answer's values: ann's rating goes from 5 to 4.
    EXPECT_EQ(reviews(kPuzzle)[0].rating, 4);
}

TEST_F(ReviewParserTest, AFailingStorefrontKeepsItsReviewsAndRating)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    // One review plus a five-count rating, served to all three storefronts, gives three review
    // rows and three rating rows.
    const QByteArray counts = FakeStore::reviewJson({{QStringLiteral("Old"), QString(), QStringLiteral("x"), 2, QString()}},
                                                    QJsonArray{1, 2, 3, 4, 5}, 3.5);
    store.setReviewsEverywhere(kPuzzle, {200, counts});
    ASSERT_TRUE(parser->parse());
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 3);
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings")), 3);

    // France errs, Germany answers no reviews and no counts, the United States answers anew.
    store.setReviews(kPuzzle, kFrance, {503, "Service Unavailable"});
    store.setReviews(kPuzzle, kGermany, {200, FakeStore::emptyReviews()});
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({{QStringLiteral("New"), QString(), QStringLiteral("y"), 5, QString()}},
                                                               QJsonArray{0, 0, 0, 0, 9}, 5.0)});
    EXPECT_TRUE(parser->parse());
    // Unread marks stay as they were.
    EXPECT_EQ(titles(kPuzzle, kFrance), (QStringList{"Old*"}));
    // Germany answered without error but with no reviews, and its stored review is kept: an empty
    // list does not clear a storefront.
    EXPECT_EQ(titles(kPuzzle, kGermany), (QStringList{"Old*"}));
    EXPECT_EQ(titles(kPuzzle, kUS), (QStringList{"New*"}));
    // A storefront without fresh counts keeps its old rating row (fifth count 5). The one that
    // sent new counts has it replaced (9), and there are still 3 rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT stars_5 FROM ratings WHERE store_id = 143442")), 5);
    EXPECT_EQ(rows(QStringLiteral("SELECT stars_5 FROM ratings WHERE store_id = 143441")), 9);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings")), 3);
    // Only France's HTTP error counts as a failure, 1 of 3, and the status names the storefront
    // and the reason.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Reviews updated with 1 of 3 requests failing")));
    EXPECT_TRUE(status().contains(QStringLiteral("France: HTTP status 503")));
    // A partial failure posts no notice and leaves the parser not cancelled.
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(parser->isCanceled());
}

TEST_F(ReviewParserTest, RatingsNeedFiveWholeNonNegativeCounts)
{
    struct Case
    {
        const char *name;
        QJsonValue counts;
        bool stored;
    };
    // Each case changes one thing in the count list. Only exactly five whole, non-negative counts
    // that fit a row store a rating; anything else stores none.
    const Case cases[] = {
        {"five counts", QJsonArray{10, 0, 2, 5, 40}, true},
        {"four counts", QJsonArray{10, 0, 2, 5}, false},
        {"six counts", QJsonArray{10, 0, 2, 5, 40, 1}, false},
        {"a negative count", QJsonArray{10, -1, 2, 5, 40}, false},
        {"a fraction", QJsonArray{10, 0.5, 2, 5, 40}, false},
        {"a text", QJsonArray{10, QStringLiteral("0"), 2, 5, 40}, false},
        {"too large for a row", QJsonArray{10, 0, 2, 5, 1e12}, false},
        {"no list", QJsonObject{{QStringLiteral("1"), 10}}, false},
    };
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ratings are cleared for each case because a storefront without valid counts would
        // otherwise keep the previous case's row.
        ASSERT_TRUE(sqlExec(db, "DELETE FROM ratings"));
        // No reviews at all: only the counts come back.
        store.setReviewsEverywhere(kPuzzle, {200, FakeStore::reviewJson({}, c.counts, 4.25, 0)});
        ASSERT_TRUE(parser->parse());
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 0);
        // A valid list gives one rating row per storefront, three in all.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings")), c.stored ? 3 : 0);
        if (c.stored) {
            // stars_1 to stars_5 take the counts in list order; the average and the clock's date
            // are stored with them.
            SqlStatement s(db, "SELECT stars_1, stars_2, stars_3, stars_4, stars_5, average, date FROM ratings WHERE store_id = 143441");
            ASSERT_TRUE(s.next());
            EXPECT_EQ(s.columnInt(0), 10);
            EXPECT_EQ(s.columnInt(1), 0);
            EXPECT_EQ(s.columnInt(2), 2);
            EXPECT_EQ(s.columnInt(3), 5);
            EXPECT_EQ(s.columnInt(4), 40);
            EXPECT_DOUBLE_EQ(s.columnDouble(5), 4.25);
            EXPECT_EQ(s.columnText(6), MDDate::dbDateRepresentation(kMoment));
        }
    }
}

TEST_F(ReviewParserTest, UnusableAnswersAreSkippedAndCounted)
{
    struct Case
    {
        const char *name;
        FakeStore::Answer answer;
        QString reason;
    };
    // A 200 answer that is not a JSON object fails the same way as a bad HTTP status. In each case
    // only France fails and the United States still stores its review.
    const Case cases[] = {
        {"HTML error page", {200, "<html>Maintenance</html>"}, QStringLiteral("the answer is not a JSON object")},
        {"JSON list", {200, "[1, 2]"}, QStringLiteral("the answer is not a JSON object")},
        {"not found", {404, "{}"}, QStringLiteral("HTTP status 404")},
        {"redirect", {302, ""}, QStringLiteral("HTTP status 302")},
    };
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reviews are cleared for each case so that "Fine" is new every time, whatever earlier
        // passes stored.
        ASSERT_TRUE(sqlExec(db, "DELETE FROM reviews"));
        store.setReviews(kPuzzle, kFrance, c.answer);
        store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({{QStringLiteral("Fine"), QString(), QStringLiteral("z"), 4, QString()}})});
        EXPECT_TRUE(parser->parse());
        EXPECT_EQ(titles(kPuzzle, kUS), (QStringList{"Fine*"}));
        // The status gives the number of failures, the total number of requests and, in
        // parentheses, the storefront and its reason.
        EXPECT_EQ(status(), QStringLiteral("Reviews updated with 1 of 3 requests failing (France: %1)").arg(c.reason));
    }
}

TEST_F(ReviewParserTest, ARunWhereEveryRequestFailsIsAFailure)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    store.setReviewsEverywhere(kPuzzle, {500, "oops"});
    // When all 3 requests fail, parse() returns false, the parser marks itself cancelled and posts
    // one notice whose text equals the saved status.
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    // A failed request does not stop the run: all three storefronts are still asked.
    EXPECT_EQ(server.requestCount(), 3);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Reviews"));
    EXPECT_EQ(notices[0].name, QStringLiteral("New event"));
    EXPECT_EQ(notices[0].text, status());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Reviews not updated: every request failed")));
}

TEST_F(ReviewParserTest, ATransportErrorEndsTheRunAndKeepsTheInterruptedApplication)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle, kAtlas});
    // A review stored before the run with is_new 0; the test later checks that it survives the
    // interrupted run.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                            "VALUES (143441, 400100, 'Kept', 'k', '', 1, '', '2012-01-01', 0)"));
    const FakeStore::Answer one{200, FakeStore::reviewJson({{QStringLiteral("Atlas review"), QString(), QStringLiteral("a"), 4, QString()}})};
    store.setReviewsEverywhere(kAtlas, one);
    store.setReviews(kPuzzle, kFrance, {200, FakeStore::reviewJson({{QStringLiteral("Dropped"), QString(), QStringLiteral("d"), 4, QString()}})});
    store.setReviews(kPuzzle, kGermany, {0, {}}); // the connection breaks

    // Unlike an HTTP status, a broken connection ends the whole run: parse() returns false, the
    // parser is cancelled and the delegate is told to stop once.
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    EXPECT_EQ(delegate.stops, 1);
    // Atlas was finished before; Puzzle keeps what it had; the United States was never asked.
    EXPECT_EQ(reviews(kAtlas).size(), 3);
    // France's "Dropped" review was received but not stored, because Puzzle was never finished.
    EXPECT_EQ(titles(kPuzzle, kFrance), QStringList());
    EXPECT_EQ(titles(kPuzzle, kUS), (QStringList{"Kept"}));
    // Atlas's three requests plus Puzzle's France and Germany make 5; nothing is sent after the
    // broken one.
    EXPECT_EQ(requestsTo(FakeStore::reviewsPath).size(), 5);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Reviews"));
    EXPECT_FALSE(notices[0].text.isEmpty());
    EXPECT_EQ(status(), notices[0].text);
}

TEST_F(ReviewParserTest, CancellingDropsTheApplicationInProgress)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle, kAtlas});
    const FakeStore::Answer one{200, FakeStore::reviewJson({{QStringLiteral("R"), QString(), QStringLiteral("a"), 4, QString()}})};
    store.setReviewsEverywhere(kAtlas, one);
    store.setReviewsEverywhere(kPuzzle, one);
    // Cancelling inside the phase callback for Puzzle's second storefront stops the run between
    // that phase report and its request.
    delegate.onPhase = [this](const QString &phase) {
        if (phase == QLatin1String("Puzzle - Germany"))
            parser->setIsCanceled(true);
    };
    // A cancelled run still returns true, saves "Canceled" as its status and posts no notice.
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(status(), QStringLiteral("Canceled"));
    EXPECT_EQ(reviews(kAtlas).size(), 3);
    // Puzzle's France answer was received, but its reviews are dropped along with the unfinished
    // application.
    EXPECT_EQ(reviews(kPuzzle).size(), 0);
    // The request of the phase that cancelled was not completed, and none followed it.
    EXPECT_LE(requestsTo(FakeStore::reviewsPath).size(), 5);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ReviewParserTest, AnAnswerOverTheCapFailsThatRequestOnly)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    // Valid JSON after the padding: only its size makes it fail.
    QByteArray huge(MDReviewParser::kMaxAnswerBytes + 1024, ' ');
    huge += FakeStore::reviewJson({{QStringLiteral("Huge"), QString(), QStringLiteral("h"), 1, QString()}});
    store.setReviews(kPuzzle, kFrance, {200, huge});
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({{QStringLiteral("Small"), QString(), QStringLiteral("s"), 4, QString()}})});
    EXPECT_TRUE(parser->parse());
    // The oversized answer fails France's request only. The run still succeeds and stores the
    // United States review.
    EXPECT_EQ(titles(kPuzzle, kFrance), QStringList());
    EXPECT_EQ(titles(kPuzzle, kUS), (QStringList{"Small*"}));
    EXPECT_TRUE(status().contains(QStringLiteral("France: The answer is larger than 32 MB.")));
}

TEST_F(ReviewParserTest, ReviewDatesAreTheDaysTheTextNames)
{
    struct Case
    {
        QString text;
        QString day; // empty: the moment of the download
    };
    // Accepted forms are dd.mm.yyyy, day-month-year with short month names, day month year with
    // short or full month names (with or without a trailing period), and "Mon d, yyyy". Both
    // spellings of the August name are accepted.
    const Case cases[] = {
        {QStringLiteral("05.12.2012"), QStringLiteral("2012-12-05")},
        {QStringLiteral("5-dic-2012"), QStringLiteral("2012-12-05")},
        {QStringLiteral("05-Dec-2012"), QStringLiteral("2012-12-05")},
        {QStringLiteral("12 juil. 2012"), QStringLiteral("2012-07-12")},
        {QStringLiteral("5 mars 2012"), QStringLiteral("2012-03-05")},
        {QStringLiteral("14 aoút 2012"), QStringLiteral("2012-08-14")},
        {QStringLiteral("14 août 2012"), QStringLiteral("2012-08-14")},
        {QStringLiteral("3 févr. 2013"), QStringLiteral("2013-02-03")},
        {QStringLiteral("1 janv. 2013"), QStringLiteral("2013-01-01")},
        {QStringLiteral("31 déc. 2012"), QStringLiteral("2012-12-31")},
        {QStringLiteral("7-mag-2012"), QStringLiteral("2012-05-07")},
        {QStringLiteral("7-set-2012"), QStringLiteral("2012-09-07")},
        {QStringLiteral("Dec 5, 2012"), QStringLiteral("2012-12-05")},
        {QStringLiteral("Jan 1, 2013"), QStringLiteral("2013-01-01")},
        {QStringLiteral("5 May 2012"), QStringLiteral("2012-05-05")},
        {QStringLiteral("2012-12-05"), QString()},
        {QStringLiteral("32.12.2012"), QString()},
        {QStringLiteral("Dec 5, 2012 extra"), QString()},
        {QString(), QString()},
    };
    // The fallback is a leap day just before midnight, so a result equal to it can only come from
    // the fallback path. Here the ISO form, day 32, trailing words and empty text all take that
    // path.
    const QDateTime fallback(QDate(2020, 2, 29), QTime(23, 59));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QDateTime date = MDReviewParser::dateFromString(c.text, fallback);
        // An empty expected day means the text must be rejected.
        if (c.day.isEmpty()) {
            EXPECT_EQ(date, fallback);
        } else {
            EXPECT_EQ(MDDate::dbDateRepresentation(date), c.day);
            EXPECT_EQ(date, MDDate::dateFromDbString(c.day)); // the local midnight of that day
        }
    }
}

TEST_F(ReviewParserTest, TheDuplicateLookUpUsesAnIndex)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    // The plan is read after one run, so it reflects the database as the parser leaves it.
    ASSERT_TRUE(parser->parse());
    // The query filters on the same four columns that identify a duplicate review. Column 3 of
    // each EXPLAIN QUERY PLAN row is the detail text, which names any index used.
    SqlStatement plan(db, "EXPLAIN QUERY PLAN SELECT COUNT(*) FROM reviews WHERE store_id = ? AND application_id = ? AND title = ? AND name = ?");
    QString details;
    // The detail texts of all plan rows are joined so the index name can be found wherever it
    // appears.
    while (plan.next())
        details += plan.columnText(3);
    EXPECT_TRUE(details.contains(QStringLiteral("reviews_asnt_index"))) << details.toStdString();
}

TEST_F(ReviewParserTest, AFailedWriteLeavesTheWholeApplicationAsItWas)
{
    select(QStringLiteral("Selected Apps"), {kPuzzle});
    store.setReviewsEverywhere(kPuzzle, {200, FakeStore::reviewJson({{QStringLiteral("First"), QString(), QStringLiteral("f"), 4, QString()}},
                                                                     QJsonArray{1, 1, 1, 1, 1}, 3.0)});
    ASSERT_TRUE(parser->parse());
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews")), 3);

    // The last storefront's review cannot be written: the others' replacements are undone too.
    ASSERT_TRUE(sqlExec(db, "CREATE TRIGGER refuse BEFORE INSERT ON reviews WHEN NEW.title = 'Refused' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    store.setReviewsEverywhere(kPuzzle, {200, FakeStore::reviewJson({{QStringLiteral("Second"), QString(), QStringLiteral("s"), 4, QString()}},
                                                                     QJsonArray{2, 2, 2, 2, 2}, 3.0)});
    store.setReviews(kPuzzle, kUS, {200, FakeStore::reviewJson({{QStringLiteral("Refused"), QString(), QStringLiteral("r"), 4, QString()}})});
    // The write failure fails the run. All three storefronts keep the first run's reviews and
    // ratings, so one application's changes are applied together or not at all.
    EXPECT_FALSE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE title = 'First'")), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ratings WHERE stars_1 = 1")), 3);
    ASSERT_EQ(notices.size(), 1u);
    // The notice names the application and carries the database error raised by the trigger; the
    // status holds the same text.
    EXPECT_EQ(notices[0].text, QStringLiteral("The reviews of Puzzle could not be stored: refused"));
    EXPECT_EQ(status(), notices[0].text);
    EXPECT_TRUE(parser->isCanceled());
}
