/*
 * Checks that MDApplication, MDStore, MDRank, MDRating, MDReview and related records load, insert,
 * update and delete rows through the connection from Database::sharedDatabase. RecordsTest adds
 * two application rows on top of StorageTest's setup. Its helpers wrap records loaded by key in
 * shared pointers, the form the setters take. Several tests save a record, read the new row id
 * back with SQL, then reload by that key and compare fields and row counts. Other tests cover the
 * comparison functions, default values, identifiers beyond 32 bits, and saves made while another
 * thread holds a write transaction.
 */
#include "storagefixture.h"

#include "storage/mdcountrysale.h"
#include "storage/mddate.h"
#include "storage/mdrank.h"
#include "storage/mdrating.h"
#include "storage/mdreview.h"
#include "storage/mdsale.h"
#include "storage/mdutilities.h"
#include "storage/mdwritetransaction.h"

#include <atomic>
#include <thread>

#include <algorithm>

class RecordsTest : public StorageTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so the storage it prepares exists before the rows below are
        // added.
        StorageTest::SetUp();
        db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        // Two products, 100 and 200, for later records to point at. The reviews use both to show
        // that deleting one product's reviews leaves the other's.
        ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES (100, 'Alpha', 'iphone', 'me@example.com'), (200, 'Beta', 'in-app', '')"));
    }

    // Both helpers load by primary key and wrap the result in a shared_ptr, because setStore and
    // setApplication take shared pointers.
    std::shared_ptr<MDApplication> app(qint64 id) { return std::make_shared<MDApplication>(MDApplication::initWithPrimaryKey(id, db)); }
    std::shared_ptr<MDStore> store(qint64 id) { return std::make_shared<MDStore>(MDStore::initWithPrimaryKey(id, db)); }

    // The shared connection; every record in these tests reads and writes through this same
    // handle.
    sqlite3 *db = nullptr;
};

TEST_F(RecordsTest, KeyWithoutRowGivesEmptyRecords)
{
    // A key with no row still yields a record: it keeps the key it was given (-1 here, 12345
    // below) and leaves every text field empty.
    const MDApplication a = MDApplication::initWithPrimaryKey(-1, db);
    EXPECT_EQ(a.identifier(), -1);
    EXPECT_TRUE(a.name().isEmpty() && a.type().isEmpty() && a.account().isEmpty());
    EXPECT_TRUE(MDStore::initWithPrimaryKey(-1, db).name().isEmpty());
    EXPECT_TRUE(MDPop::initWithPrimaryKey(-1, db).name().isEmpty());
    EXPECT_TRUE(MDCategory::initWithPrimaryKey(-1, db).name().isEmpty());
    const MDRank r = MDRank::initWithPrimaryKey(-1, db);
    EXPECT_EQ(r.identifier(), -1);
    // A rank without a row has no linked store, category, pop or application, and no valid date.
    EXPECT_FALSE(r.store() || r.category() || r.pop() || r.application());
    EXPECT_FALSE(r.date().isValid());
    const MDReview v = MDReview::initWithPrimaryKey(12345, db);
    EXPECT_EQ(v.identifier(), 12345);
    EXPECT_TRUE(v.title().isEmpty());
    EXPECT_FALSE(v.store());

    const MDApplication alpha = MDApplication::initWithPrimaryKey(100, db);
    EXPECT_EQ(alpha.name(), QStringLiteral("Alpha"));
    EXPECT_EQ(alpha.type(), QStringLiteral("iphone"));
    EXPECT_EQ(alpha.account(), QStringLiteral("me@example.com"));
}

TEST_F(RecordsTest, RankIsInsertedOnceAndNeverRewritten)
{
    MDRank rank = MDRank::initWithPrimaryKey(-1, db);
    rank.setStore(store(143441));
    rank.setCategory(std::make_shared<MDCategory>(MDCategory::initWithPrimaryKey(6014, db)));
    rank.setPop(std::make_shared<MDPop>(MDPop::initWithPrimaryKey(30, db)));
    rank.setApplication(app(100));
    rank.setPlace(7);
    rank.setDate(MDDate::dateFromDbString(QStringLiteral("2012-07-05")));
    rank.save();
    EXPECT_EQ(rank.identifier(), -1) << "an insert does not change the identifier";

    // The new row's id is taken from the table, since the saved rank still reports -1.
    SqlStatement id(db, "SELECT id FROM ranks");
    ASSERT_TRUE(id.next());
    MDRank loaded = MDRank::initWithPrimaryKey(id.columnInt64(0), db);
    // Loading resolves each stored foreign key into its own record, so the store name and the
    // application name Alpha come from their rows.
    ASSERT_TRUE(loaded.store() && loaded.application() && loaded.pop());
    EXPECT_EQ(loaded.store()->identifier(), 143441);
    EXPECT_FALSE(loaded.store()->name().isEmpty());
    EXPECT_EQ(loaded.application()->name(), QStringLiteral("Alpha"));
    EXPECT_EQ(loaded.pop()->identifier(), 30);
    EXPECT_EQ(loaded.place(), 7);
    EXPECT_EQ(MDDate::dbDateRepresentation(loaded.date()), QStringLiteral("2012-07-05"));

    // Once a rank has an id, save neither updates nor inserts: place stays 7 and the table still
    // holds one row. count() is used here to read a single value, not only a COUNT.
    loaded.setPlace(1);
    loaded.save();
    EXPECT_EQ(count(db, "SELECT place FROM ranks"), 7);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ranks"), 1);
}

TEST_F(RecordsTest, RatingInsertsThenUpdatesItsRow)
{
    MDRating rating;
    // A default-constructed rating is given the connection with setDb before it is saved.
    rating.setDb(db);
    rating.setStore(store(143441));
    rating.setApplication(app(100));
    rating.setStars5(10); rating.setStars4(4); rating.setStars3(3); rating.setStars2(2); rating.setStars1(1);
    rating.setAverage(3.95);
    rating.setDate(MDDate::dateFromDbString(QStringLiteral("2012-12-05")));
    rating.save();

    SqlStatement id(db, "SELECT id FROM ratings");
    ASSERT_TRUE(id.next());
    // The loaded rating carries the row's id, so its next save updates that row: the count stays 1
    // and stars_1 becomes 9.
    MDRating loaded = MDRating::initWithPrimaryKey(id.columnInt64(0), db);
    EXPECT_EQ(loaded.stars5(), 10);
    EXPECT_EQ(loaded.stars1(), 1);
    EXPECT_DOUBLE_EQ(loaded.average(), 3.95);
    loaded.setStars1(9);
    loaded.save();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ratings"), 1);
    EXPECT_EQ(count(db, "SELECT stars_1 FROM ratings"), 9);

    // Deleting by the rating's application removes that product's rows; with only one row present,
    // the table ends empty.
    loaded.deleteRatingsForApplication();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ratings"), 0);
}

TEST_F(RecordsTest, ReviewKeepsItsNewMarkAndDeletesOnlyItsProduct)
{
    // Product 100 gets two reviews and product 200 one, all marked new. The title, name and text
    // hold non-ASCII letters and both kinds of quote, and must come back unchanged.
    for (qint64 product : {100, 100, 200}) {
        MDReview review;
        review.setDb(db);
        review.setStore(store(143441));
        review.setApplication(app(product));
        review.setTitle(QStringLiteral("Grüße"));
        review.setName(QStringLiteral("Zoë"));
        review.setText(QStringLiteral("It's \"great\""));
        review.setVersion(QStringLiteral("1.2"));
        review.setRating(4);
        review.setDate(MDDate::dateFromDbString(QStringLiteral("2012-07-05")));
        review.setIsNew(true);
        review.save();
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM reviews WHERE is_new = 1"), 3);

    SqlStatement id(db, "SELECT id FROM reviews WHERE application_id = 100");
    ASSERT_TRUE(id.next());
    // This is one of product 100's two reviews; which one does not matter, because they hold the
    // same values.
    MDReview loaded = MDReview::initWithPrimaryKey(id.columnInt64(0), db);
    EXPECT_TRUE(loaded.isNew());
    EXPECT_EQ(loaded.title(), QStringLiteral("Grüße"));
    EXPECT_EQ(loaded.text(), QStringLiteral("It's \"great\""));
    // Clearing the mark and saving updates only this row, so three new reviews become two.
    loaded.setIsNew(false);
    loaded.save();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM reviews WHERE is_new = 1"), 2);

    // Deletion covers every review of the loaded review's product, here both rows for 100, and
    // leaves the one for product 200.
    loaded.deleteReviewsForApplication();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM reviews"), 1);
    EXPECT_EQ(count(db, "SELECT application_id FROM reviews"), 200);
}

// Identifiers given since 2022 have ten digits, beyond a 32-bit integer: each record keeps its
// product's and its own identifier whole through save and load.
TEST_F(RecordsTest, TenDigitIdentifiersSurviveSaveAndLoad)
{
    // 6448311069 exceeds 2147483647, the largest signed 32-bit value, so any narrowing on the way
    // to or from SQLite would change it.
    constexpr qint64 kProduct = 6448311069;
    ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES (6448311069, 'Gamma', 'iphone', '')"));
    const QDateTime day = MDDate::dateFromDbString(QStringLiteral("2024-03-01"));

    MDRank rank = MDRank::initWithPrimaryKey(-1, db);
    rank.setStore(store(143441));
    rank.setCategory(std::make_shared<MDCategory>(MDCategory::initWithPrimaryKey(6014, db)));
    rank.setPop(std::make_shared<MDPop>(MDPop::initWithPrimaryKey(30, db)));
    rank.setApplication(app(kProduct));
    rank.setPlace(3);
    rank.setDate(day);
    rank.save();

    MDRating rating;
    rating.setDb(db);
    rating.setStore(store(143441));
    rating.setApplication(app(kProduct));
    rating.setStars5(1);
    rating.setDate(day);
    rating.save();

    MDReview review;
    review.setDb(db);
    review.setStore(store(143441));
    review.setApplication(app(kProduct));
    review.setTitle(QStringLiteral("Fine"));
    review.setDate(day);
    review.save();

    // For each table the stored application_id is checked directly. Then a record reloaded by its
    // row id must resolve to the same product.
    for (const char *table : {"ranks", "ratings", "reviews"}) {
        SqlStatement s(db, QStringLiteral("SELECT application_id, id FROM %1").arg(QLatin1String(table)));
        ASSERT_TRUE(s.next()) << table;
        EXPECT_EQ(s.columnInt64(0), kProduct) << table;
        const qint64 id = s.columnInt64(1);
        qint64 loaded = -1;
        // Comparing through std::string_view compares the text, not the addresses of the two
        // literals.
        if (table == std::string_view("ranks"))
            loaded = MDRank::initWithPrimaryKey(id, db).application()->identifier();
        else if (table == std::string_view("ratings"))
            loaded = MDRating::initWithPrimaryKey(id, db).application()->identifier();
        else
            loaded = MDReview::initWithPrimaryKey(id, db).application()->identifier();
        EXPECT_EQ(loaded, kProduct) << table;
    }
    EXPECT_EQ(MDApplication::initWithPrimaryKey(kProduct, db).name(), QStringLiteral("Gamma"));

    // A review's own identifier beyond 32 bits is updated in place, not added again.
    ASSERT_TRUE(sqlExec(db, "UPDATE reviews SET id = 5000000000"));
    // 5000000000 is also beyond 32 bits; the row was moved to that id by SQL just above.
    MDReview far = MDReview::initWithPrimaryKey(5000000000, db);
    EXPECT_EQ(far.title(), QStringLiteral("Fine"));
    far.setIsNew(false);
    far.save();
    // A single row afterwards shows the save matched the existing wide id and updated it.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM reviews"), 1);
}

TEST(RecordComparisons, SortOrders)
{
    std::vector<MDRating> ratings(3);
    ratings[0].setAverage(4.5);
    ratings[1].setAverage(3.5);
    ratings[2].setAverage(4.0);
    // compareAverage is negative when this rating's average is lower, so sorting with it puts 3.5
    // first and 4.5 last.
    std::sort(ratings.begin(), ratings.end(), [](const MDRating &a, const MDRating &b) { return a.compareAverage(b) < 0; });
    EXPECT_EQ(ratings[0].average(), 3.5);
    EXPECT_EQ(ratings[2].average(), 4.5);

    MDSale a, b;
    a.setRevenue(0.1);
    b.setRevenue(0.100000001);
    // Revenues this close compare as equal, while 0.1 against 0.2 gives -1.
    EXPECT_EQ(a.compareRevenue(b), 0);
    b.setRevenue(0.2);
    EXPECT_EQ(a.compareRevenue(b), -1);

    MDReview upper, lower;
    upper.setTitle(QStringLiteral("Banana"));
    lower.setTitle(QStringLiteral("apple"));
    // Upper-case letters come before lower-case ones in this order, so Banana sorts before apple.
    EXPECT_EQ(upper.compareTitle(lower), -1) << "text order is case-sensitive, not the locale's";
    upper.setIsNew(true);
    EXPECT_EQ(lower.compareNew(upper), -1) << "false sorts before true";

    MDCountrySale de, at;
    de.setName(QStringLiteral("Germany"));
    at.setName(QStringLiteral("Austria"));
    EXPECT_EQ(de.compareName(at), 1);

    // A default MDSale has zero counts and revenue, is not a detail, has no valid date and has an
    // empty description.
    const MDSale fresh;
    EXPECT_EQ(fresh.total() + fresh.downloads() + fresh.sales() + fresh.updates() + fresh.refunds(), 0);
    EXPECT_EQ(fresh.revenue(), 0.0);
    EXPECT_FALSE(fresh.isDetail());
    EXPECT_FALSE(fresh.date().isValid());
    EXPECT_TRUE(fresh.description().isEmpty());
}

// A record saved on one thread while another thread's write transaction is open on the shared
// connection: the save waits for it instead of joining it, so that transaction's rollback
// does not take the save with it; inside the thread's own transaction it is part of it.
TEST_F(RecordsTest, SavesBesideAnotherWritersTransactionAreKept)
{
    MDRating rating;
    rating.setDb(db);
    rating.setStore(store(143441));
    rating.setApplication(app(100));
    rating.setStars5(7);
    MDRank rank;
    rank.setDb(db);
    rank.setStore(store(143441));
    rank.setApplication(app(100));
    rank.setPlace(3);

    // inside is set only after the other thread's transaction is open and its stores rows are
    // deleted. The saves below therefore start while that transaction is still pending.
    std::atomic<bool> inside{false};
    std::thread other([this, &inside] {
        MDWriteTransaction transaction(db);
        ASSERT_TRUE(transaction.isActive());
        sqlExec(db, "DELETE FROM stores");
        inside = true;
        // The 200 ms pause keeps the transaction open while this thread saves; the rollback then
        // restores the deleted stores.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        transaction.rollback();
    });
    // Spin until the other thread is inside its transaction; yield lets it run meanwhile.
    while (!inside)
        std::this_thread::yield();
    rating.save();
    rank.save();
    other.join();

    // Both saves survive the rollback, and a stores count above 100 shows the deletion was undone.
    EXPECT_EQ(count(db, "SELECT stars_5 FROM ratings"), 7);
    EXPECT_EQ(count(db, "SELECT place FROM ranks"), 3);
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM stores"), 100);

    {
        // This thread's own transaction takes in the delete and the save made inside it. Leaving
        // the block without a commit undoes both, as the counts below show.
        MDWriteTransaction mine(db);
        ASSERT_TRUE(mine.isActive());
        rating.deleteRatingsForApplication();
        rank.save();
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ratings"), 1) << "rolled back with the transaction it was part of";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ranks"), 1);
}
