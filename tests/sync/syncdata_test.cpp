/*
 * Tests the merge of one machine's database into another through a read-only snapshot. Each case
 * fills two fresh databases, snapshots the other one, runs MDSyncData on the local connection and
 * the copy, then checks the local tables and the Counts it reports. A table of cases covers the
 * rules for sales, reviews, ratings, ranks and products, and every case is merged a second time,
 * which must change nothing. Separate tests merge a database into itself, cancel a large merge
 * midway and finish it with a second run, and give the merger a copy whose sales table is a view.
 */
#include "syncfixture.h"

#include "sync/mdsyncdata.h"

#include <functional>

namespace {

// One table-driven case: fill puts rows into the local and the other database before the merge,
// and check reads the merged local database and the Counts of that first merge.
struct MergeCase
{
    const char *name;
    std::function<void(sqlite3 *local, sqlite3 *other)> fill;
    std::function<void(sqlite3 *local, const MDSyncData::Counts &counts)> check;
};

} // namespace

class SyncDataTest : public SyncTest
{
protected:
    // Merges a snapshot of other into local, as a transport does.
    MDSyncData::Counts merge(sqlite3 *local, sqlite3 *other)
    {
        // Each snapshot gets a new numbered file (other-1, other-2, ...), so the second merge of a
        // case never writes over the copy of the first.
        const QString file = copyOf(other, QStringLiteral("other-%1.sqlite").arg(++m_copies));
        sqlite3 *copy = MDSyncCopy::openReadOnly(file);
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_NE(copy, nullptr);
        MDSyncData merger(local, copy);
        merger.startSync();
        // The result of startSync is not used here; callers judge completeness by counts.complete.
        const MDSyncData::Counts counts = merger.counts();
        sqlite3_close_v2(copy);
        return counts;
    }

    int m_copies = 0;
};

TEST_F(SyncDataTest, TableRules)
{
    // TOTAL gives 0.0 rather than NULL when no row matches, so an absent product day reads as 0
    // units.
    const auto units = [](sqlite3 *db, const QString &product, int d) {
        return count(db, QStringLiteral("SELECT TOTAL(units) FROM sales WHERE apple_id = '%1' AND date = '%2'").arg(product, day(d)));
    };
    const MergeCase cases[] = {
        {"overlapping days keep the local rows",
         [](sqlite3 *l, sqlite3 *o) { addSales(l, "100", 1, 10, 1); addSales(o, "100", 5, 15, 7); },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             // Local holds days 1 to 10 at 1 unit and the copy days 5 to 15 at 7 units. Days 5 to
             // 10 already exist locally and stay at 1, while days 11 to 15 arrive, giving 10 + 5 =
             // 15 rows. salesUnits is 5, the five product days taken, not the 35 units sold.
             EXPECT_EQ(count(l, "SELECT COUNT(*) FROM sales"), 15);
             for (int d = 1; d <= 10; ++d)
                 EXPECT_EQ(units(l, "100", d), 1) << d;
             for (int d = 11; d <= 15; ++d)
                 EXPECT_EQ(units(l, "100", d), 7) << d;
             EXPECT_EQ(c.salesUnits, 5);
         }},
        {"another product's rows of a day held locally arrive",
         [](sqlite3 *l, sqlite3 *o) { addSales(l, "100", 5, 5, 1); addSales(o, "200", 5, 5, 3); addSales(o, "100", 5, 5, 9); },
         [&](sqlite3 *l, const MDSyncData::Counts &) {
             // The unit of a sales merge is a product and a day. Product 200 arrives on day 5
             // although local has product 100 that day, while the copy's 9 units for product 100
             // do not replace the local 1.
             EXPECT_EQ(units(l, "100", 5), 1);
             EXPECT_EQ(units(l, "200", 5), 3);
         }},
        {"a local day with one row keeps it whatever the copy holds",
         [](sqlite3 *l, sqlite3 *o) {
             // Ten rows for countries "CA" to "CJ" in the copy all fall in a product day that
             // local already holds, so none is taken and salesRows stays 0.
             addSale(l, "100", day(3), 1);
             for (int i = 0; i < 10; ++i)
                 addSale(o, "100", day(3), 5, QStringLiteral("C") + QChar(u'A' + i));
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(count(l, "SELECT COUNT(*) FROM sales"), 1);
             EXPECT_EQ(c.salesRows, 0);
         }},
        {"an empty local database takes every row, all of a day's countries",
         [](sqlite3 *, sqlite3 *o) {
             addSale(o, "100", day(1), 1, "US");
             addSale(o, "100", day(1), 2, "DE");
             addSales(o, "300", 20, 31);
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             // A whole product day is taken with all its rows: 2 rows of day 1 plus 12 of days 20
             // to 31 make 14 rows. Product 100 day 1 sums 1 + 2 = 3 units, and salesUnits counts 1
             // + 12 = 13 product days.
             EXPECT_EQ(count(l, "SELECT COUNT(*) FROM sales"), 14);
             EXPECT_EQ(units(l, "100", 1), 3);
             EXPECT_EQ(c.salesUnits, 13);
             EXPECT_EQ(c.salesRows, 14);
         }},
        {"malformed and far days are skipped and counted, no day walk",
         [](sqlite3 *, sqlite3 *o) {
             // One good day and four rows whose date is malformed, NULL or far off; by the
             // expected text, three count as not a calendar day and one as out of range.
             addSale(o, "100", day(2));
             addSale(o, "100", "0001-01-01x");
             addSale(o, "100", "2012-13-01");
             addSale(o, "100", QVariant());
             addSale(o, "100", "9999-12-31");
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT date FROM sales ORDER BY date"), QStringList({day(2)}));
             EXPECT_EQ(c.skippedRows, 4);
             EXPECT_EQ(c.notMergedText(), QStringLiteral("4 rows of the shared copy were not merged: not a calendar day (3), date out of range (1)"));
         }},
        {"rows without a product form their own unit",
         [](sqlite3 *l, sqlite3 *o) { addSale(l, "", day(1)); addSale(o, QVariant(), day(1), 4); addSale(o, "", day(1), 6); },
         [&](sqlite3 *l, const MDSyncData::Counts &) {
             // NULL and '' are separate units. The local '' day keeps its 1 unit and the copy's ''
             // row of 6 is not taken, while the copy's NULL row of 4 arrives.
             EXPECT_EQ(count(l, "SELECT TOTAL(units) FROM sales WHERE apple_id IS NULL"), 4);
             EXPECT_EQ(count(l, "SELECT TOTAL(units) FROM sales WHERE apple_id = ''"), 1);
         }},
        {"the same review stays once with its local unread flag",
         [](sqlite3 *l, sqlite3 *o) {
             // Review identity: ann's "Great" exists on both sides, so the local is_new 0 stays.
             // bob's NULL title still matches NULL. cid's review is new, and ann's review for
             // application 200 is a different one, so reviews counts those 2.
             addReview(l, "Great", "ann", 0);
             addReview(o, "Great", "ann", 1);
             addReview(l, QVariant(), "bob", 0);
             addReview(o, QVariant(), "bob", 1);
             addReview(o, "Great", "cid", 1);
             addReview(o, "Great", "ann", 1, 143441, 200);
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT application_id, title, name, is_new FROM reviews ORDER BY application_id, name"),
                       QStringList({"100|Great|ann|0", "100|<null>|bob|0", "100|Great|cid|1", "200|Great|ann|1"}));
             EXPECT_EQ(c.reviews, 2);
         }},
        {"a review is the same by the store's id; the later reply wins, a deletion too",
         [](sqlite3 *l, sqlite3 *o) {
             // r1: the copy's later reply date wins, bringing reply "New" and PENDING_PUBLISH, but
             // the title stays local. r2: the local deletion is later, so its NULL reply and
             // DELETED stay. The local "6504352127" and the copy's "a3" match as one review, which
             // takes id a3 and source 2. r4 is new. reviews is 3: r1, the "Three" review and r4.
             addIdentifiedReview(l, QStringLiteral("r1"), QStringLiteral("Great"), 2, QStringLiteral("Old"), QStringLiteral("2024-03-01T10:00:00Z"),
                                 QStringLiteral("PUBLISHED"));
             addIdentifiedReview(o, QStringLiteral("r1"), QStringLiteral("Great, edited"), 2, QStringLiteral("New"),
                                 QStringLiteral("2024-03-05T10:00:00Z"), QStringLiteral("PENDING_PUBLISH"));
             addIdentifiedReview(l, QStringLiteral("r2"), QStringLiteral("Two"), 2, QVariant(), QStringLiteral("2024-03-06T10:00:00Z"),
                                 QStringLiteral("DELETED"));
             addIdentifiedReview(o, QStringLiteral("r2"), QStringLiteral("Two"), 2, QStringLiteral("Back?"), QStringLiteral("2024-03-02T10:00:00Z"),
                                 QStringLiteral("PUBLISHED"));
             // Read from the feed here, through the API there: the API's id is kept.
             addIdentifiedReview(l, QStringLiteral("6504352127"), QStringLiteral("Three"), 1);
             addIdentifiedReview(o, QStringLiteral("a3"), QStringLiteral("Three"), 2);
             addIdentifiedReview(o, QStringLiteral("r4"), QStringLiteral("Four"), 2, QStringLiteral("Hi"), QStringLiteral("2024-03-03T10:00:00Z"),
                                 QStringLiteral("PUBLISHED"));
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT review_id, source, title, reply_text, reply_state FROM reviews ORDER BY review_id"),
                       QStringList({"a3|2|Three|<null>|<null>", "r1|2|Great|New|PENDING_PUBLISH", "r2|2|Two|<null>|DELETED",
                                    "r4|2|Four|Hi|PUBLISHED"}));
             EXPECT_EQ(c.reviews, 3);
         }},
        {"a rating of the lookup service keeps its count and its unknown stars",
         [](sqlite3 *l, sqlite3 *o) {
             // The copy's rating has no star columns, only average and rating_count. Its later
             // date replaces the local row whole, so the stars become NULL.
             addRating(l, "2012-12-03", 10);
             exec(o, QStringLiteral("INSERT INTO ratings (store_id, application_id, average, date, rating_count) "
                                    "VALUES (143441, 100, 4.25, '2012-12-05', 120)"));
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT stars_5, stars_1, average, rating_count, date FROM ratings"),
                       QStringList({"<null>|<null>|4.25|120|2012-12-05"}));
             EXPECT_EQ(c.ratings, 1);
         }},
        {"the later rating wins, an earlier one changes nothing",
         [](sqlite3 *l, sqlite3 *o) {
             // Ratings merge per store and application. For (143441, 100) the copy's 12-05 beats
             // the local 12-03, giving 50. For (143441, 200) the local 12-05 stays at 11. (143455,
             // 100) is new. That makes ratings 2.
             addRating(l, "2012-12-03", 10, 143441, 100);
             addRating(o, "2012-12-05", 50, 143441, 100);
             addRating(l, "2012-12-05", 11, 143441, 200);
             addRating(o, "2012-12-03", 51, 143441, 200);
             addRating(o, "2012-12-04", 70, 143455, 100);
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT store_id, application_id, stars_5, date FROM ratings ORDER BY store_id, application_id"),
                       QStringList({"143441|100|50|2012-12-05", "143441|200|11|2012-12-05", "143455|100|70|2012-12-04"}));
             EXPECT_EQ(count(l, "SELECT COUNT(*) FROM ratings"), 3);
             EXPECT_EQ(c.ratings, 2);
         }},
        {"missing ranks are added, present ones compared NULL-safely",
         [](sqlite3 *l, sqlite3 *o) {
             // The copy's day-1 ranks have the same keys as the local ones, including the NULL
             // category, so places 4 and 9 are not taken. Only the day-2 rank arrives, so ranks is
             // 1.
             addRank(l, 6014, 3, day(1));
             addRank(l, QVariant(), 8, day(1));
             addRank(o, 6014, 4, day(1));
             addRank(o, QVariant(), 9, day(1));
             addRank(o, 6014, 5, day(2));
         },
         [&](sqlite3 *l, const MDSyncData::Counts &c) {
             EXPECT_EQ(rows(l, "SELECT category_id, place, date FROM ranks ORDER BY date, place"),
                       QStringList({"6014|3|" + day(1), "<null>|8|" + day(1), "6014|5|" + day(2)}));
             EXPECT_EQ(c.ranks, 1);
         }},
        {"products: the copy wins unless its value is empty",
         [](sqlite3 *l, sqlite3 *o) {
             // Product 1 takes the copy's name and type but keeps its account, because the copy's
             // account is ''. Product 2 keeps name and type against the copy's NULL and '', and
             // fills its NULL account from the copy. Product 3 stays and product 4 arrives.
             addApp(l, 1, "Old name", "iphone", "me@example.com");
             addApp(o, 1, "New name", "ipad", "");
             addApp(l, 2, "Kept", "mac", QVariant());
             addApp(o, 2, QVariant(), "", "you@example.com");
             addApp(l, 3, "Local only", "iphone", "me@example.com");
             addApp(o, 4, "Theirs", "in-app", "you@example.com");
         },
         [&](sqlite3 *l, const MDSyncData::Counts &) {
             EXPECT_EQ(rows(l, "SELECT * FROM applications ORDER BY id"),
                       QStringList({"1|New name|ipad|me@example.com", "2|Kept|mac|you@example.com",
                                    "3|Local only|iphone|me@example.com", "4|Theirs|in-app|you@example.com"}));
         }},
    };
    // Each case starts from fresh template databases, because machine() removes and re-copies the
    // files by name.
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3 *local = machine(QStringLiteral("local"));
        sqlite3 *other = machine(QStringLiteral("other"));
        c.fill(local, other);
        const MDSyncData::Counts counts = merge(local, other);
        EXPECT_TRUE(counts.complete);
        c.check(local, counts);

        // The same copy again changes nothing.
        const QStringList before = contents(local);
        const MDSyncData::Counts again = merge(local, other);
        EXPECT_EQ(contents(local), before);
        EXPECT_EQ(again.changes(), 0);

        // This iteration's connections are closed and forgotten before the next machine() replaces
        // their files, so TearDown does not close them a second time.
        for (sqlite3 *db : m_open)
            sqlite3_close_v2(db);
        m_open.clear();
    }
}

// A snapshot of local merged back into local. It includes the NULL and empty values that a naive
// equality would treat as different rows.
TEST_F(SyncDataTest, MergingADatabaseIntoItselfChangesNothing)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    addSales(local, "100", 1, 20);
    addSale(local, QVariant(), day(4));
    addReview(local, "Great", "ann", 1);
    addReview(local, QVariant(), QVariant(), 0);
    addRating(local, "2012-12-03", 10);
    addRank(local, QVariant(), 8, day(1));
    addApp(local, 100, "App", QVariant(), "");
    const QStringList before = contents(local);
    const MDSyncData::Counts counts = merge(local, local);
    EXPECT_TRUE(counts.complete);
    EXPECT_EQ(counts.changes(), 0);
    EXPECT_EQ(contents(local), before);
}

TEST_F(SyncDataTest, CancelledMergeLeavesWholeUnitsAndASecondRunCompletesIt)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    sqlite3 *other = machine(QStringLiteral("other"));
    // Enough rows for several transactions, ten countries per product day.
    exec(other, "BEGIN");
    // 28 days × 100 products × 10 countries = 28,000 rows. One transaction around the loop avoids
    // a commit per insert.
    for (int d = 1; d <= 28; ++d)
        for (int p = 0; p < 100; ++p)
            for (int c = 0; c < 10; ++c)
                addSale(other, QString::number(1000 + p), day(d), 1, QStringLiteral("C") + QChar(u'A' + c));
    exec(other, "COMMIT");
    const QString file = copyOf(other, QStringLiteral("other-copy.sqlite"));

    // A cancel that arrives while the copy is being walked.
    std::atomic<bool> cancel{false};
    // SQLite calls the handler about every 1000 virtual machine steps on the local connection.
    // After 200 calls it sets the cancel flag, and returning 0 never aborts SQLite itself, so only
    // the merger's own check of the flag can stop the run.
    sqlite3_progress_handler(local, 1000, [](void *flag) {
        static int calls = 0;
        if (++calls > 200)
            static_cast<std::atomic<bool> *>(flag)->store(true);
        return 0;
    }, &cancel);
    sqlite3 *copy = MDSyncCopy::openReadOnly(file);
    MDSyncData first(local, copy);
    first.setCancelFlag(&cancel);
    // startSync answers false for a run stopped by the flag.
    EXPECT_FALSE(first.startSync());
    // The handler is removed before the checks, so their queries do not run it.
    sqlite3_progress_handler(local, 0, nullptr, nullptr);
    ASSERT_TRUE(cancel.load());
    const qint64 copied = count(local, "SELECT COUNT(*) FROM sales");
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 28000);
    // Every product day is whole.
    EXPECT_EQ(count(local, "SELECT COUNT(*) FROM (SELECT apple_id, date FROM sales GROUP BY apple_id, date HAVING COUNT(*) <> 10)"), 0);

    // The second run has no cancel flag and reuses the same copy. Its salesRows equals 28000 minus
    // the rows already there, so nothing of the first run is taken twice.
    MDSyncData second(local, copy);
    EXPECT_TRUE(second.startSync());
    sqlite3_close_v2(copy);
    EXPECT_EQ(count(local, "SELECT COUNT(*) FROM sales"), 28000);
    EXPECT_EQ(second.counts().salesRows, 28000 - copied);
}

TEST_F(SyncDataTest, ViewsInTheCopyAreNotRead)
{
    sqlite3 *local = machine(QStringLiteral("local"));
    const QString file = path(QStringLiteral("views.sqlite"));
    sqlite3 *other = open(file);
    exec(other, "CREATE TABLE real_sales (apple_id TEXT, date TEXT)");
    exec(other, "INSERT INTO real_sales VALUES ('100', '2012-12-01')");
    // The view has every column of sales and would yield a row if read; the merge must leave local
    // sales empty.
    exec(other, "CREATE VIEW sales AS SELECT 'Dev' AS developer, 'x' AS application_name, 'x' AS application_id, apple_id, '1' AS type_id, 1 AS units, 'USD' AS currency_code, 'US' AS country_code, 1.0 AS price, 1.0 AS royalty, date, 1.0 AS royalty_in_usd, 1.0 AS royalty_in_eur, 1.0 AS royalty_in_gbp, 1.0 AS royalty_in_jpy, 1.0 AS royalty_in_aud, 1.0 AS royalty_in_cad FROM real_sales");
    sqlite3 *copy = MDSyncCopy::openReadOnly(file);
    MDSyncData merger(local, copy);
    merger.startSync();
    sqlite3_close_v2(copy);
    EXPECT_EQ(count(local, "SELECT COUNT(*) FROM sales"), 0);
}
