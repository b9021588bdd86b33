/*
 * Tests the review and rating lists behind the reviews view against a fixture database: one
 * review's HTML page, column sorting and the sort saved for the next list, clearing the unread
 * flag, CSV export with spreadsheet guarding, and the ratings table with its star counts. Each
 * test adds reference data and rows, loads a list from the store's query for product 500, and
 * checks the row order through helpers that read nicknames or store cells. Clicking a column sorts
 * by it, clicking it again reverses the order, and the last sort is kept in the settings for the
 * next list built.
 */
#include "storedatafixture.h"

#include "viewmodels/mdratinglist.h"
#include "viewmodels/mdreviewlist.h"
#include "viewmodels/mdsettings.h"

#include <QLocale>

namespace {

// Nicknames in the list's current order, used to check sorting.
QStringList names(const MDReviewList &list)
{
    QStringList out;
    for (const MDReview &review : list.reviews())
        out << review.name();
    return out;
}

// The store column's text for each row, in display order.
QStringList stores(const MDRatingList &list)
{
    QStringList out;
    for (qsizetype row = 0; row < list.count(); ++row)
        out << list.cellText(row, QStringLiteral("store"));
    return out;
}

} // namespace

using ReviewListTest = StoreDataTest;

// Title and text are data: the four markup characters become entities, nothing else changes.
TEST_F(ReviewListTest, ReviewPageEscapesTitleAndText)
{
    MDReview review;
    review.setTitle(QStringLiteral("Love <b>it</b> & \"more\""));
    review.setText(QStringLiteral("<script>alert('x')</script> <a href=\"http://example.com\">a & b</a>"));
    // The whole page is compared, style block included. The single quotes in the text pass through
    // unchanged.
    EXPECT_EQ(MDReviewList::pageHtml(review),
              QStringLiteral("<html><head><style>body { color: #000000; background-color: #ffffff; font-size: 12px; "
                             "font-family: \"Helvetica Neue\", \"Tahoma\", sans-serif; line-height: 1.6em; }</style>"
                             "</head><body><h2>Love &lt;b&gt;it&lt;/b&gt; &amp; &quot;more&quot;</h2>"
                             "&lt;script&gt;alert('x')&lt;/script&gt; &lt;a href=&quot;http://example.com&quot;&gt;"
                             "a &amp; b&lt;/a&gt;</body></html>"));
}

TEST_F(ReviewListTest, SortingByColumnsAndTheSavedSort)
{
    addReferences();
    // Four reviews in two stores, with distinct dates and ratings, so each column gives its own
    // order. The titles apple and Apple differ only in case, and bob and dan are unread.
    addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Banana"), QString(), 3, "2012-03-02", false);
    addReview(500, 143443, QStringLiteral("bob"), QStringLiteral("apple"), QString(), 5, "2012-03-04", true);
    addReview(500, 143441, QStringLiteral("cid"), QStringLiteral("Cherry"), QString(), 1, "2012-03-01", false);
    addReview(500, 143443, QStringLiteral("dan"), QStringLiteral("Apple"), QString(), 4, "2012-03-03", true);

    MDReviewList list;
    list.setReviews(data.store().reviewListForApplication(500), 2012);
    // Before any click the rows are sorted by date, newest first, and that is the sort the
    // settings hold.
    EXPECT_EQ(names(list), (QStringList{"bob", "dan", "ann", "cid"})); // newest first
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Reviews Sorting Column")).toString(), QStringLiteral("date"));
    EXPECT_TRUE(MDSettings::filterValueForKey(QStringLiteral("Reviews Sort Order")).toBool());

    struct Step {
        const char *click;
        QStringList order;
    };
    const QList<Step> steps = {
        {"rating", {"bob", "dan", "ann", "cid"}},  // highest first
        {"rating", {"cid", "ann", "dan", "bob"}},  // again: lowest first
        {"title", {"bob", "cid", "ann", "dan"}},   // reverse code-unit order: apple, Cherry, Banana, Apple
        {"icon", {"dan", "bob", "ann", "cid"}},    // unread first (stable, then reversed)
        {"store", {"cid", "ann", "bob", "dan"}},   // United States before Germany
        {"name", {"dan", "cid", "bob", "ann"}},
        {"date", {"bob", "dan", "ann", "cid"}},
    };
    for (const Step &step : steps) {
        // A click on a new column sorts it in that column's first direction. A second click on the
        // same column reverses it, as the two rating steps show.
        list.clickColumn(QString::fromLatin1(step.click));
        EXPECT_EQ(names(list), step.order) << step.click;
    }
    // The list was last sorted by date newest first, so this click turns it to oldest first and
    // saves that sort.
    list.clickColumn(QStringLiteral("date"));
    // The next product's list takes the saved sort: oldest first.
    MDReviewList next;
    next.setReviews(data.store().reviewListForApplication(500), 2012);
    EXPECT_EQ(names(next), (QStringList{"cid", "ann", "dan", "bob"}));

    // Rows now run cid, ann, dan, bob. Unread bob in row 3 shows Point, and read cid in row 0
    // shows User.
    EXPECT_EQ(next.iconName(3), QStringLiteral("Point"));
    EXPECT_EQ(next.iconName(0), QStringLiteral("User"));
    EXPECT_EQ(next.starsName(3), QStringLiteral("Stars5"));
    // Store 143443 reads Germany. The date cell shows month and day only, and the rating cell is
    // empty because the stars come from starsName.
    EXPECT_EQ(next.cellText(3, QStringLiteral("store")), QStringLiteral("Germany"));
    EXPECT_EQ(next.cellText(3, QStringLiteral("date")), QStringLiteral("March 4"));
    EXPECT_EQ(next.cellText(3, QStringLiteral("rating")), QString());
}

// Showing a review writes its unread flag alone, and only while the row still holds that review:
// a reviews download replaces rows, and SQLite reuses the freed ids.
TEST_F(ReviewListTest, ClearingTheUnreadFlagWritesOnlyThatFlagOfThatReview)
{
    addReferences();
    const qint64 first = addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Nice"), QStringLiteral("Good app"), 4,
                                   "2012-03-02", true);
    const qint64 other = addReview(500, 143441, QStringLiteral("bob"), QStringLiteral("Meh"), QStringLiteral("So so"), 2,
                                   "2012-03-01", true);

    MDReviewList list;
    list.setReviews(data.store().reviewListForApplication(500), 2012);
    ASSERT_EQ(names(list), (QStringList{"ann", "bob"}));
    // The record in memory holds stale text: only the flag may reach the row.
    MDReview stale = list.reviews().at(0);
    {
        SqlStatement s(db, "UPDATE reviews SET text = 'Edited by the download' WHERE id = ?");
        s.bind(1, first);
        ASSERT_TRUE(s.exec());
    }
    // A true result means the flag was cleared, both in the database and in the list's record.
    EXPECT_TRUE(list.markRead(data.store(), 0));
    EXPECT_EQ(isNewOf(first), 0);
    EXPECT_EQ(isNewOf(other), 1);
    EXPECT_FALSE(list.reviews().at(0).isNew());
    SqlStatement text(db, "SELECT text FROM reviews WHERE id = ?");
    text.bind(1, first);
    ASSERT_TRUE(text.next());
    // The row keeps the text changed behind the list's back, so markRead did not write the
    // record's older text.
    EXPECT_EQ(text.columnText(0), QStringLiteral("Edited by the download"));
    EXPECT_FALSE(list.markRead(data.store(), 0)); // read already: nothing to write
    Q_UNUSED(stale)

    // The row of the review shown now holds another review: nothing is written.
    struct Case {
        const char *name;
        const char *change;
    };
    const QList<Case> cases = {
        {"other title", "UPDATE reviews SET title = 'Different' WHERE id = ?"},
        {"other nickname", "UPDATE reviews SET name = 'zed' WHERE id = ?"},
        {"other store", "UPDATE reviews SET store_id = 143443 WHERE id = ?"},
        {"other product", "UPDATE reviews SET application_id = 777 WHERE id = ?"},
        {"row gone", "DELETE FROM reviews WHERE id = ?"},
    };
    // Each case starts from an empty table with one fresh review, loads it, then changes one
    // identifying column or removes the row. markRead must return false and leave the flag set, so
    // it matches on those columns as well as on the id.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SqlStatement reset(db, "DELETE FROM reviews");
        ASSERT_TRUE(reset.exec());
        const qint64 id = addReview(500, 143441, QStringLiteral("bob"), QStringLiteral("Meh"), QStringLiteral("So so"), 2,
                                    "2012-03-01", true);
        MDReviewList shown;
        shown.setReviews(data.store().reviewListForApplication(500), 2012);
        SqlStatement change(db, c.change);
        change.bind(1, id);
        ASSERT_TRUE(change.exec());
        EXPECT_FALSE(shown.markRead(data.store(), 0));
        EXPECT_NE(isNewOf(id), 0);
    }

    // A review stored without title or nickname is still found.
    SqlStatement nulls(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, date, is_new) "
                           "VALUES (143441, 500, NULL, NULL, 'x', 3, '2012-03-05', 1)");
    ASSERT_TRUE(nulls.exec());
    // NULL = NULL is not true in SQL, yet markRead must still find this row, which has no title
    // and no nickname. Its date is the newest, so it loads as row 0.
    const qint64 untitled = sqlite3_last_insert_rowid(db);
    MDReviewList withNulls;
    withNulls.setReviews(data.store().reviewListForApplication(500), 2012);
    ASSERT_EQ(withNulls.reviews().at(0).identifier(), untitled);
    EXPECT_TRUE(withNulls.markRead(data.store(), 0));
    EXPECT_EQ(isNewOf(untitled), 0);
}

TEST_F(ReviewListTest, ReviewsCsv)
{
    addReferences();
    // The first nickname starts with '=', and the text holds double quotes, a comma and a newline.
    addReview(500, 143441, QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("Say \"hi\""),
              QStringLiteral("It's \"great\",\nreally"), 5, "2012-03-02", true);
    addReview(500, 143443, QStringLiteral("plain"), QStringLiteral("-minus"), QStringLiteral("@at the start"), 1,
              "2011-12-31", false);

    MDReviewList list;
    list.setReviews(data.store().reviewListForApplication(500), 2012);
    const QString header = QStringLiteral("\"DATE\",\"STARS\",\"STORE\",\"NICK\",\"TITLE\",\"REVIEW\",\"REVIEW ID\",\"REPLY\"\n");
    // Every field is quoted, and the newline stays inside the quotes. Double quotes are doubled in
    // the title but become single quotes in the review text. Fields that start with =, - or @ get
    // a leading apostrophe, and the review id and reply fields are empty.
    const QString body =
        QStringLiteral("\"%1\",\"5\",\"United States\",\"'=cmd|' /C calc'!A0\",\"Say \"\"hi\"\"\",\"It's 'great',\nreally\",\"\",\"\"\n"
                       "\"%2\",\"1\",\"Germany\",\"plain\",\"'-minus\",\"'@at the start\",\"\",\"\"\n")
            .arg(MDReviewList::mediumDate(day(2012, 3, 2)), MDReviewList::mediumDate(day(2011, 12, 31)));
    EXPECT_EQ(list.csv(), header + body);
    // The medium date follows the user's locale, so its exact text is checked only for en_US.
    if (MDDate::userLocaleName() == "en_US") {
        EXPECT_EQ(MDReviewList::mediumDate(day(2012, 3, 2)), QStringLiteral("Mar 2, 2012"));
    }
    // An application with no reviews exports the header alone.
    EXPECT_EQ(MDReviewList::csv(data.store(), 999), header);

    struct Case {
        const char *in;
        const char *out;
    };
    // The apostrophe is added only when the first character is =, +, - or @. A leading space, an
    // inner '=' and the empty string pass through unchanged.
    for (const Case &c : {Case{"=1+2", "'=1+2"}, Case{"+33 6", "'+33 6"}, Case{"-", "'-"}, Case{"@SUM", "'@SUM"},
                          Case{"plain", "plain"}, Case{"", ""}, Case{" =spaced", " =spaced"}, Case{"a=b", "a=b"}})
        EXPECT_EQ(MDReviewList::spreadsheetText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(ReviewListTest, RatingsTableAndCsv)
{
    addReferences();
    addReference("stores", 143444, "Austria");
    data.references().reload();
    // Counts run from five stars down to one. Germany's {2, 4, 6, 8, 1} means 2 five-star and 1
    // one-star ratings, and Austria has no counts at all.
    addRating(500, 143441, 3.5, {10, 5, 3, 1, 0});
    addRating(500, 143443, 3.49, {2, 4, 6, 8, 1});
    addRating(500, 143444, 4.0, {0, 0, 0, 0, 0});

    MDRatingList list;
    list.setRatings(data.store().ratingListForApplication(500));
    // No saved sort: "date" has no order, so the rows come reversed.
    EXPECT_EQ(stores(list), (QStringList{"Austria", "Germany", "United States"}));
    // In the table a zero count shows as "-", as with the United States' one-star count here.
    EXPECT_EQ(list.cellText(2, QStringLiteral("stars_1")), QStringLiteral("-"));
    EXPECT_EQ(list.cellText(2, QStringLiteral("stars_5")), QStringLiteral("10"));
    EXPECT_EQ(list.cellText(1, QStringLiteral("stars_2")), QStringLiteral("8"));
    // 3.5 gives four stars and 3.49 gives three, because roundedStars rounds halves up.
    EXPECT_EQ(list.starsName(2), QStringLiteral("Stars4"));
    EXPECT_EQ(list.starsName(1), QStringLiteral("Stars3"));
    for (auto [average, stars] : {std::pair{0.0, 0}, {0.5, 1}, {2.5, 3}, {3.49, 3}, {3.5, 4}, {4.99, 5}})
        EXPECT_EQ(MDRatingList::roundedStars(average), stars) << average;

    // The export writes zeros as 0, averages with two decimals and counts without grouping;
    // Germany's 21 is 2+4+6+8+1.
    EXPECT_EQ(list.csv(), QStringLiteral("\"STORE\",\"AVERAGE\",\"5 STARS\",\"4 STARS\",\"3 STARS\",\"2 STARS\",\"1 STAR\",\"COUNT\"\n"
                                         "\"Austria\",\"4.00\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"\n"
                                         "\"Germany\",\"3.49\",\"2\",\"4\",\"6\",\"8\",\"1\",\"21\"\n"
                                         "\"United States\",\"3.50\",\"10\",\"5\",\"3\",\"1\",\"0\",\"19\"\n"));
    // Ratings stored before counts were kept count their stars.
    EXPECT_EQ(list.cellText(1, QStringLiteral("count")), QLocale().toString(21));

    struct Step {
        const char *click;
        QStringList order;
    };
    // The first click sorts count, average, stars_1 and store from highest down, and the second
    // click on average reverses it.
    for (const Step &step : {Step{"count", {"Germany", "United States", "Austria"}},
                             Step{"average", {"Austria", "United States", "Germany"}},
                             Step{"average", {"Germany", "United States", "Austria"}},
                             Step{"stars_1", {"Germany", "Austria", "United States"}},
                             Step{"store", {"United States", "Germany", "Austria"}},
                             Step{"icon", {"Austria", "Germany", "United States"}}}) {
        list.clickColumn(QString::fromLatin1(step.click));
        EXPECT_EQ(stores(list), step.order) << step.click;
    }
}

// The lookup service gives an average and a count, no split by stars: the stars are unknown,
// shown as "—" and exported as empty fields, never as 0.
TEST_F(ReviewListTest, RatingsWithoutStarCountsShowTheirCount)
{
    addReferences();
    // Germany's five counts of one add up to 5.
    addRating(500, 143443, 4.0, {1, 1, 1, 1, 1});
    // A lookup-style row: an average and a count, with no star columns.
    SqlStatement lookup(db, "INSERT INTO ratings (store_id, application_id, average, date, rating_count) "
                            "VALUES (143441, 500, 4.5, '2024-03-09', 822399)");
    ASSERT_TRUE(lookup.exec());

    MDRatingList list;
    list.setRatings(data.store().ratingListForApplication(500));
    ASSERT_EQ(stores(list), (QStringList{"United States", "Germany"}));
    // The count is shown in the locale's number format even though no star counts are known.
    EXPECT_EQ(list.cellText(0, QStringLiteral("count")), QLocale().toString(822399));
    for (const char *column : {"stars_5", "stars_3", "stars_1"})
        EXPECT_EQ(list.cellText(0, QString::fromLatin1(column)), QStringLiteral("\u2014")) << column;
    EXPECT_EQ(list.cellText(1, QStringLiteral("stars_1")), QStringLiteral("1"));
    // 4.5 rounds up to five stars.
    EXPECT_EQ(list.starsName(0), QStringLiteral("Stars5"));
    EXPECT_TRUE(list.csv().endsWith(QStringLiteral("\"United States\",\"4.50\",\"\",\"\",\"\",\"\",\"\",\"822399\"\n"
                                                   "\"Germany\",\"4.00\",\"1\",\"1\",\"1\",\"1\",\"1\",\"5\"\n")))
        << list.csv().toStdString();
    // Unknown counts sort before every known one.
    list.clickColumn(QStringLiteral("stars_1"));
    // Two clicks leave stars_1 in ascending order, and the unknown counts come first there.
    list.clickColumn(QStringLiteral("stars_1"));
    EXPECT_EQ(stores(list), (QStringList{"United States", "Germany"}));
}

// The seller's reply is shown under the review, escaped like the review, with its state and
// day; a deleted reply is not; the export carries the store's review id and the reply.
TEST_F(ReviewListTest, RepliesOnThePageAndInTheExport)
{
    addReferences();
    const qint64 replied = addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Crash"), QStringLiteral("Line one\nLine two"),
                                     2, "2024-03-01", false);
    const qint64 deleted = addReview(500, 143443, QStringLiteral("bob"), QStringLiteral("Old"), QStringLiteral("Fine"), 4,
                                     "2024-02-01", false);
    SqlStatement reply(db, "UPDATE reviews SET review_id = ?, source = 2, reply_id = ?, reply_text = ?, reply_date = ?, "
                           "reply_state = ? WHERE id = ?");
    // Reuses one prepared statement, so reset clears the previous run before binding. When there
    // is no text, the reply id and reply text are both bound as NULL.
    const auto setReply = [&](qint64 row, const char *reviewId, const QVariant &text, const char *state) {
        reply.reset();
        reply.bind(1, reviewId);
        if (text.isValid()) {
            reply.bind(2, QStringLiteral("r-") + QLatin1String(reviewId));
            reply.bind(3, text.toString());
        } else {
            reply.bindNull(2);
            reply.bindNull(3);
        }
        reply.bind(4, "2024-03-02T12:00:00Z");
        reply.bind(5, state);
        reply.bind(6, row);
        ASSERT_TRUE(reply.exec());
    };
    setReply(replied, "00000028-b08c", QStringLiteral("Fixed in <2.0> & \"soon\""), "PUBLISHED");
    // A DELETED state with NULL text counts as no reply.
    setReply(deleted, "00000029-c19d", QVariant(), "DELETED");

    MDReviewList list;
    list.setReviews(data.store().reviewListForApplication(500), 2024);
    ASSERT_EQ(names(list), (QStringList{"ann", "bob"}));
    const MDReview &first = list.reviews().at(0);
    ASSERT_TRUE(first.hasReply() && first.canReply());
    const QString page = MDReviewList::pageHtml(first);
    // Newlines in the review text become <br> on the page.
    EXPECT_TRUE(page.contains(QStringLiteral("Line one<br>Line two"))) << page.toStdString();
    // The reply date is stored in UTC and shown as a local medium date, and the state appears in
    // lower case.
    EXPECT_TRUE(page.contains(QStringLiteral("<hr><p><b>Your reply</b> (published, %1)</p><p>Fixed in &lt;2.0&gt; &amp; &quot;soon&quot;</p>")
                                  .arg(MDReviewList::mediumDate(QDateTime(QDate(2024, 3, 2), QTime(12, 0), Qt::UTC).toLocalTime()))))
        << page.toStdString();
    EXPECT_FALSE(list.reviews().at(1).hasReply());
    EXPECT_FALSE(MDReviewList::pageHtml(list.reviews().at(1)).contains(QStringLiteral("Your reply")));

    // Splitting on '\n' also splits ann's quoted two-line review, so her record fills the second
    // and third entries after the header.
    const QStringList lines = list.csv().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("\"Line one")));
    // The reply column doubles its double quotes, while the review column turns them into single
    // quotes.
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("Line two\",\"00000028-b08c\",\"Fixed in <2.0> & \"\"soon\"\"\""))) << lines.at(2).toStdString();
    // The deleted reply still exports its review id, with an empty reply field.
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("\"Fine\",\"00000029-c19d\",\"\""))) << lines.at(3).toStdString();
}
