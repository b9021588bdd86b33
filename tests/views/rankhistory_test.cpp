/*
 * Tests MDRankHistory, the table and graph model for a product's rank on one chart, together with
 * the store queries behind it. Some tests build records in memory with records(), while others
 * insert rows with the fixture's addRank and read them back through data.store(). Table rows
 * follow the saved sort, which defaults to newest first, while the graph series keeps the data
 * layer's order. The sort is stored in MDSettings and carries over to later histories, so the
 * first test clears the saved column before each case.
 */
#include "storedatafixture.h"

#include "viewmodels/mdrankhistory.h"
#include "viewmodels/mdsettings.h"

namespace {

// Rank records of one chart on successive days from 1 March 2012, oldest first, ids 1, 2, ….
QList<MDRank> records(const QList<int> &places)
{
    // Identifiers start at 1 and dates at 1 March, going up one per entry.
    QList<MDRank> ranks;
    for (int i = 0; i < places.size(); ++i) {
        MDRank rank;
        rank.setIdentifier(i + 1);
        rank.setPlace(places.at(i));
        rank.setDate(MDDate::localMidnight(2012, 3, 1 + i));
        ranks << rank;
    }
    return ranks;
}

// Collects the text of one column for every row, in the order the table shows them.
QStringList column(const MDRankHistory &history, const char *identifier)
{
    QStringList cells;
    for (qsizetype row = 0; row < history.rows().size(); ++row)
        cells << history.cellText(row, QString::fromLatin1(identifier));
    return cells;
}

// Collects each row's change image as an int, in the order shown.
QList<int> images(const MDRankHistory &history)
{
    QList<int> out;
    for (qsizetype row = 0; row < history.rows().size(); ++row)
        out << history.changeImage(row);
    return out;
}

} // namespace

using RankHistoryTest = StoreDataTest;

// The change of a row is the next row's place minus its own, so its sign depends on the order
// shown; the last row has none; a place of -1 shows as "-" and counts as -1.
TEST_F(RankHistoryTest, ChangeFromRecordToRecordFollowsTheOrderShown)
{
    using I = MDRankHistory::ChangeImage;
    // The expected columns, images and CSV body are all given in the order shown.
    struct Case {
        const char *name;
        QList<int> places; // oldest first
        bool oldestFirst;
        QStringList rank;
        QStringList change;
        QList<int> image;
        QString csvBody;
    };
    // Worked example, "newest first": the rows show 7, 7, 10. The first change is 7 − 7 = 0, shown
    // as blank, and the second is 10 − 7 = +3 (Up). In "unranked day" the rows show 3, -1, 5,
    // giving −1 − 3 = −4 and 5 − (−1) = +6. In the CSV, a blank change is written as 0 and an
    // unranked place as -1.
    const QList<Case> cases = {
        {"newest first", {10, 7, 7}, false, {"7", "7", "10"}, {"", "+3", ""}, {I::NoImage, I::Up, I::NoImage},
         "\"2012-03-03\",\"7\",\"0\"\n\"2012-03-02\",\"7\",\"3\"\n\"2012-03-01\",\"10\",\"0\"\n"},
        {"oldest first", {10, 7, 7}, true, {"10", "7", "7"}, {"-3", "", ""}, {I::Down, I::NoImage, I::NoImage},
         "\"2012-03-01\",\"10\",\"-3\"\n\"2012-03-02\",\"7\",\"0\"\n\"2012-03-03\",\"7\",\"0\"\n"},
        {"unranked day", {5, -1, 3}, false, {"3", "-", "5"}, {"-4", "+6", ""}, {I::Down, I::Up, I::NoImage},
         "\"2012-03-03\",\"3\",\"-4\"\n\"2012-03-02\",\"-1\",\"6\"\n\"2012-03-01\",\"5\",\"0\"\n"},
        {"one record", {42}, false, {"42"}, {""}, {I::NoImage}, "\"2012-03-01\",\"42\",\"0\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The oldest-first case saves its click, so the sort column key is cleared before every
        // case.
        MDSettings::removeFilterValueForKey(QStringLiteral("Ranks Details Sorting Column"));
        MDRankHistory history;
        // The second argument is the year. Dates in that year are shown without it, as the next
        // test shows.
        history.setRanks(records(c.places), 2012);
        if (c.oldestFirst) {
            // One click on the date heading turns the default newest-first order into oldest
            // first.
            ASSERT_TRUE(history.clickColumn(QStringLiteral("date")));
        }
        EXPECT_EQ(column(history, "rank"), c.rank);
        EXPECT_EQ(column(history, "change"), c.change);
        EXPECT_EQ(images(history), c.image);
        EXPECT_EQ(history.csv(), QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n") + c.csvBody);
    }
}

TEST_F(RankHistoryTest, OnlyTheDateHeadingSortsAndTheSortIsSaved)
{
    MDRankHistory history;
    history.setRanks(records({10, 7, 7}), 2012);
    EXPECT_EQ(history.sortColumn(), QStringLiteral("date"));
    EXPECT_TRUE(history.sortOrder());
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Ranks Details Sorting Column")).toString(), QStringLiteral("date"));
    EXPECT_TRUE(MDSettings::filterValueForKey(QStringLiteral("Ranks Details Sort Order")).toBool());

    // Clicking any heading other than date returns false and leaves the row order unchanged.
    for (const char *ignored : {"rank", "change", "icon"}) {
        EXPECT_FALSE(history.clickColumn(QString::fromLatin1(ignored)));
        EXPECT_EQ(column(history, "date"), (QStringList{"March 3", "March 2", "March 1"}));
    }
    // Clicking date reverses the order and saves false.
    EXPECT_TRUE(history.clickColumn(QStringLiteral("date")));
    EXPECT_EQ(column(history, "date"), (QStringList{"March 1", "March 2", "March 3"}));
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("Ranks Details Sort Order")).toBool());

    // A new history (the next application) takes the saved order.
    MDRankHistory next;
    next.setRanks(records({1, 2}), 2013);
    EXPECT_EQ(column(next, "date"), (QStringList{"March 1, 2012", "March 2, 2012"}));
}

// The chart download runs several times a day: records of one day keep their id order, however
// they arrive, so their change never flips from one refresh to the next, and they are numbered
// in that order, so their rows and points can be told apart.
TEST_F(RankHistoryTest, RecordsOfOneDayKeepTheirIdOrder)
{
    // b falls on 1 March, while a, c and d fall on 2 March with places 12, 15 and 11.
    addReferences();
    const qint64 a = addRank(143441, 6014, 30, 500, 12, "2012-03-02");
    const qint64 b = addRank(143441, 6014, 30, 500, 9, "2012-03-01");
    const qint64 c = addRank(143441, 6014, 30, 500, 15, "2012-03-02");
    const qint64 d = addRank(143441, 6014, 30, 500, 11, "2012-03-02");
    const MDTop top = topOf(143441, 6014, 30);

    // The store returns records by date, and by identifier within a day.
    const QList<MDRank> fetched = data.store().rankHistory(day(2012, 3, 1), day(2012, 3, 2), 500, top);
    QList<qint64> ids;
    for (const MDRank &rank : fetched)
        ids << rank.identifier();
    EXPECT_EQ(ids, (QList<qint64>{b, a, c, d}));

    // The shuffled copy shows that setRanks orders its input itself and does not rely on the
    // store's order.
    QList<MDRank> shuffled{fetched.at(3), fetched.at(1), fetched.at(0), fetched.at(2)};
    for (const QList<MDRank> &input : {fetched, shuffled}) {
        MDRankHistory history;
        history.setRanks(input, 2012);
        QList<qint64> shown;
        for (const MDRank &rank : history.rows())
            shown << rank.identifier();
        // Newest first gives d, c, a, b. The changes are 15 − 11 = +4, 12 − 15 = −3, 9 − 12 = −3,
        // and blank for the last row.
        EXPECT_EQ(shown, (QList<qint64>{d, c, a, b}));
        EXPECT_EQ(column(history, "change"), (QStringList{"+4", "-3", "-3", ""}));
        // Records sharing a day are numbered in identifier order. A day with one record gets no
        // number.
        EXPECT_EQ(column(history, "date"), (QStringList{"March 2 (3)", "March 2 (2)", "March 2 (1)", "March 1"}));
    }
    MDRankHistory history;
    history.setRanks(fetched, 2012);
    // The graph series runs oldest first, using the same numbering.
    EXPECT_EQ(history.series(), (QStringList{"March 1", "March 2 (1)", "March 2 (2)", "March 2 (3)"}));
}

TEST_F(RankHistoryTest, ChartsAreTheDistinctOnesOfTheProductSortedByName)
{
    // Product 500 has records on three distinct charts, two of them with two records each. The 777
    // record is left out.
    addReferences();
    addRank(143443, 6014, 30, 500, 3, "2012-03-01");
    addRank(143443, 6014, 30, 500, 4, "2012-03-02");
    addRank(143443, 6000, 30, 500, 8, "2012-03-01");
    addRank(143441, 6014, 27, 500, 20, "2012-03-05");
    addRank(143441, 6000, 27, 777, 1, "2012-03-05"); // another product

    QStringList names;
    QStringList keys;
    for (const MDTop &top : data.store().topsForApplication(500)) {
        names << top.name();
        keys << MDRankHistory::topKey(top);
    }
    // Plain code-unit order: "Games" (upper case) before "business".
    EXPECT_EQ(names, (QStringList{"Germany (Games - Top Paid)", "Germany (business - Top Paid)",
                                  "United States (Games - Top Free)"}));
    // Each key joins the first three values given to addRank for that chart and a trailing 0,
    // separated by underscores.
    EXPECT_EQ(keys, (QStringList{"143443_6014_30_0", "143443_6000_30_0", "143441_6014_27_0"}));
    // A product without rank records has no charts.
    EXPECT_TRUE(data.store().topsForApplication(999).isEmpty());

    const QList<MDTop> tops = data.store().topsForApplication(500);
    // A matching key gives its position in the list. An unknown, empty or malformed key gives 0,
    // the first chart.
    EXPECT_EQ(MDRankHistory::indexOfTopKey(tops, QStringLiteral("143441_6014_27_0")), 2);
    for (const char *unknown : {"", "143441_6014_27_1", "1_2_3_0", "garbage"})
        EXPECT_EQ(MDRankHistory::indexOfTopKey(tops, QString::fromLatin1(unknown)), 0) << unknown;
}

TEST_F(RankHistoryTest, HistoryIsTheChartsRecordsInTheRangeBothEndsIncluded)
{
    // The chart has records on 29 February and on 1, 3 and 4 March. The 2 March record belongs to
    // another chart.
    addReferences();
    addRank(143441, 6014, 30, 500, 5, "2012-02-29");
    addRank(143441, 6014, 30, 500, 6, "2012-03-01");
    addRank(143441, 6014, 30, 500, 7, "2012-03-03");
    addRank(143441, 6014, 30, 500, 8, "2012-03-04");
    addRank(143441, 6014, 27, 500, 99, "2012-03-02"); // other chart kind
    const MDTop top = topOf(143441, 6014, 30);

    // Both ends of the range are included: 6 on 1 March and 7 on 3 March, newest first, so the 3
    // March change is 6 − 7 = −1.
    EXPECT_EQ(MDRankHistory::csv(data.store(), 500, top, day(2012, 3, 1), day(2012, 3, 3)),
              QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n\"2012-03-03\",\"7\",\"-1\"\n\"2012-03-01\",\"6\",\"0\"\n"));
    // A range with no records gives just the header.
    EXPECT_EQ(MDRankHistory::csv(data.store(), 500, top, day(2012, 4, 1), day(2012, 4, 3)),
              QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n"));
    // The minimum and maximum dates cover every record of the chart, with no range applied.
    EXPECT_EQ(MDDate::dbDateRepresentation(data.store().minDateForTop(top, 500)), QStringLiteral("2012-02-29"));
    EXPECT_EQ(MDDate::dbDateRepresentation(data.store().maxDateForTop(top, 500)), QStringLiteral("2012-03-04"));
}

TEST_F(RankHistoryTest, GraphSeriesAndStyle)
{
    // Moving the second record into 2011 mixes two years in one history.
    MDRankHistory history;
    QList<MDRank> ranks = records({10, 7});
    ranks[1].setDate(MDDate::localMidnight(2011, 12, 31));
    history.setRanks(ranks, 2012);
    // The graph keeps the data layer's order, whatever the table's sort; records of two years
    // name their years.
    EXPECT_EQ(history.series(), (QStringList{"March 1, 2012", "December 31, 2011"}));
    EXPECT_EQ(history.places(), (QList<double>{10, 7}));
    // A marker title is the series label and the place, joined by a newline.
    EXPECT_EQ(MDRankHistory::markerTitle(history.series().at(0), 10), QStringLiteral("March 1, 2012\n10"));

    struct Case {
        qsizetype points;
        bool bullets;
        double width;
    };
    // Like the product's main graph, bullets stop at 70 points, but the bullet width here is 1.8
    // rather than 2.0.
    for (const Case &c : {Case{0, true, 1.8}, Case{69, true, 1.8}, Case{70, false, 1.4}, Case{500, false, 1.4}}) {
        EXPECT_EQ(MDRankHistory::graphStyle(c.points).drawBullets, c.bullets) << c.points;
        EXPECT_DOUBLE_EQ(MDRankHistory::graphStyle(c.points).lineWidth, c.width) << c.points;
    }
}
