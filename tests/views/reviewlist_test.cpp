#include "storedatafixture.h"

#include "viewmodels/mdratinglist.h"
#include "viewmodels/mdreviewlist.h"
#include "views/mdsettings.h"

namespace {

QStringList names(const MDReviewList &list)
{
    QStringList out;
    for (const MDReview &review : list.reviews())
        out << review.name();
    return out;
}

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
    addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Banana"), QString(), 3, "2012-03-02", false);
    addReview(500, 143443, QStringLiteral("bob"), QStringLiteral("apple"), QString(), 5, "2012-03-04", true);
    addReview(500, 143441, QStringLiteral("cid"), QStringLiteral("Cherry"), QString(), 1, "2012-03-01", false);
    addReview(500, 143443, QStringLiteral("dan"), QStringLiteral("Apple"), QString(), 4, "2012-03-03", true);

    MDReviewList list;
    list.setReviews(data->reviewListForApplication(500), 2012);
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
        list.clickColumn(QString::fromLatin1(step.click));
        EXPECT_EQ(names(list), step.order) << step.click;
    }
    list.clickColumn(QStringLiteral("date"));
    // The next product's list takes the saved sort: oldest first.
    MDReviewList next;
    next.setReviews(data->reviewListForApplication(500), 2012);
    EXPECT_EQ(names(next), (QStringList{"cid", "ann", "dan", "bob"}));

    EXPECT_EQ(next.iconName(3), QStringLiteral("Point"));
    EXPECT_EQ(next.iconName(0), QStringLiteral("User"));
    EXPECT_EQ(next.starsName(3), QStringLiteral("Stars5"));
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
    list.setReviews(data->reviewListForApplication(500), 2012);
    ASSERT_EQ(names(list), (QStringList{"ann", "bob"}));
    // The record in memory holds stale text: only the flag may reach the row.
    MDReview stale = list.reviews().at(0);
    {
        SqlStatement s(db, "UPDATE reviews SET text = 'Edited by the download' WHERE id = ?");
        s.bind(1, first);
        ASSERT_TRUE(s.exec());
    }
    EXPECT_TRUE(list.markRead(0));
    EXPECT_EQ(isNewOf(first), 0);
    EXPECT_EQ(isNewOf(other), 1);
    EXPECT_FALSE(list.reviews().at(0).isNew());
    SqlStatement text(db, "SELECT text FROM reviews WHERE id = ?");
    text.bind(1, first);
    ASSERT_TRUE(text.next());
    EXPECT_EQ(text.columnText(0), QStringLiteral("Edited by the download"));
    EXPECT_FALSE(list.markRead(0)); // read already: nothing to write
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SqlStatement reset(db, "DELETE FROM reviews");
        ASSERT_TRUE(reset.exec());
        const qint64 id = addReview(500, 143441, QStringLiteral("bob"), QStringLiteral("Meh"), QStringLiteral("So so"), 2,
                                    "2012-03-01", true);
        MDReviewList shown;
        shown.setReviews(data->reviewListForApplication(500), 2012);
        SqlStatement change(db, c.change);
        change.bind(1, id);
        ASSERT_TRUE(change.exec());
        EXPECT_FALSE(shown.markRead(0));
        EXPECT_NE(isNewOf(id), 0);
    }

    // A review stored without title or nickname is still found.
    SqlStatement nulls(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, date, is_new) "
                           "VALUES (143441, 500, NULL, NULL, 'x', 3, '2012-03-05', 1)");
    ASSERT_TRUE(nulls.exec());
    const qint64 untitled = sqlite3_last_insert_rowid(db);
    MDReviewList withNulls;
    withNulls.setReviews(data->reviewListForApplication(500), 2012);
    ASSERT_EQ(withNulls.reviews().at(0).identifier(), untitled);
    EXPECT_TRUE(withNulls.markRead(0));
    EXPECT_EQ(isNewOf(untitled), 0);
}

TEST_F(ReviewListTest, ReviewsCsv)
{
    addReferences();
    addReview(500, 143441, QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("Say \"hi\""),
              QStringLiteral("It's \"great\",\nreally"), 5, "2012-03-02", true);
    addReview(500, 143443, QStringLiteral("plain"), QStringLiteral("-minus"), QStringLiteral("@at the start"), 1,
              "2011-12-31", false);

    MDReviewList list;
    list.setReviews(data->reviewListForApplication(500), 2012);
    const QString header = QStringLiteral("\"DATE\",\"STARS\",\"STORE\",\"NICK\",\"TITLE\",\"REVIEW\"\n");
    const QString body =
        QStringLiteral("\"%1\",\"5\",\"United States\",\"'=cmd|' /C calc'!A0\",\"Say \"\"hi\"\"\",\"It's 'great',\nreally\"\n"
                       "\"%2\",\"1\",\"Germany\",\"plain\",\"'-minus\",\"'@at the start\"\n")
            .arg(MDReviewList::mediumDate(day(2012, 3, 2)), MDReviewList::mediumDate(day(2011, 12, 31)));
    EXPECT_EQ(list.csv(), header + body);
    if (MDDate::userLocaleName() == "en_US") {
        EXPECT_EQ(MDReviewList::mediumDate(day(2012, 3, 2)), QStringLiteral("Mar 2, 2012"));
    }
    EXPECT_EQ(MDReviewList::csv(999), header);

    struct Case {
        const char *in;
        const char *out;
    };
    for (const Case &c : {Case{"=1+2", "'=1+2"}, Case{"+33 6", "'+33 6"}, Case{"-", "'-"}, Case{"@SUM", "'@SUM"},
                          Case{"plain", "plain"}, Case{"", ""}, Case{" =spaced", " =spaced"}, Case{"a=b", "a=b"}})
        EXPECT_EQ(MDReviewList::spreadsheetText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(ReviewListTest, RatingsTableAndCsv)
{
    addReferences();
    addReference("stores", 143444, "Austria");
    data->reloadData();
    addRating(500, 143441, 3.5, {10, 5, 3, 1, 0});
    addRating(500, 143443, 3.49, {2, 4, 6, 8, 1});
    addRating(500, 143444, 4.0, {0, 0, 0, 0, 0});

    MDRatingList list;
    list.setRatings(data->ratingListForApplication(500));
    // No saved sort: "date" has no order, so the rows come reversed.
    EXPECT_EQ(stores(list), (QStringList{"Austria", "Germany", "United States"}));
    EXPECT_EQ(list.cellText(2, QStringLiteral("stars_1")), QStringLiteral("-"));
    EXPECT_EQ(list.cellText(2, QStringLiteral("stars_5")), QStringLiteral("10"));
    EXPECT_EQ(list.cellText(1, QStringLiteral("stars_2")), QStringLiteral("8"));
    EXPECT_EQ(list.starsName(2), QStringLiteral("Stars4"));
    EXPECT_EQ(list.starsName(1), QStringLiteral("Stars3"));
    for (auto [average, stars] : {std::pair{0.0, 0}, {0.5, 1}, {2.5, 3}, {3.49, 3}, {3.5, 4}, {4.99, 5}})
        EXPECT_EQ(MDRatingList::roundedStars(average), stars) << average;

    EXPECT_EQ(list.csv(), QStringLiteral("\"STORE\",\"AVERAGE\",\"5 STARS\",\"4 STARS\",\"3 STARS\",\"2 STARS\",\"1 STAR\"\n"
                                         "\"Austria\",\"4.00\",\"0\",\"0\",\"0\",\"0\",\"0\"\n"
                                         "\"Germany\",\"3.49\",\"2\",\"4\",\"6\",\"8\",\"1\"\n"
                                         "\"United States\",\"3.50\",\"10\",\"5\",\"3\",\"1\",\"0\"\n"));

    struct Step {
        const char *click;
        QStringList order;
    };
    for (const Step &step : {Step{"average", {"Austria", "United States", "Germany"}},
                             Step{"average", {"Germany", "United States", "Austria"}},
                             Step{"stars_1", {"Germany", "Austria", "United States"}},
                             Step{"store", {"United States", "Germany", "Austria"}},
                             Step{"icon", {"Austria", "Germany", "United States"}}}) {
        list.clickColumn(QString::fromLatin1(step.click));
        EXPECT_EQ(stores(list), step.order) << step.click;
    }
}
