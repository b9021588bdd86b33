// The repair that sets aside the stored rows the database no longer accepts.

#include "storagefixture.h"

#include "storage/mdrowrepair.h"
#include "storage/mdupdater.h"

#include <QStringList>

namespace {

// The day every date rule is judged against; the repair also writes it into set_aside_on, which is
// why that column reads 2012-12-05 below.
const QDate kToday(2012, 12, 5);

} // namespace

// Runs on the shared connection a first start opens; the base fixture's TearDown closes it, so the
// raw handle kept here is never closed by this class.
class RowRepairTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_db = Database::sharedDatabase();
        // A fatal failure in SetUp keeps gtest from running the test body, so no statement ever
        // runs on a null handle.
        ASSERT_NE(m_db, nullptr);
    }
    // An ASSERT in a void helper only returns from the helper, so a failed statement is reported
    // with its SQL and SQLite's message while the test itself goes on.
    void exec(const char *sql) { ASSERT_TRUE(sqlExec(m_db, sql)) << sql << ": " << sqlite3_errmsg(m_db); }
    // Each result row becomes its columns joined by '|', and NULL is printed as "<null>" so that a
    // NULL can be told apart from empty text.
    QStringList rows(const char *sql)
    {
        QStringList out;
        SqlStatement s(m_db, sql);
        while (s.next()) {
            QStringList fields;
            for (int c = 0; c < sqlite3_column_count(s.handle()); ++c)
                fields << (s.columnIsNull(c) ? QStringLiteral("<null>") : s.columnText(c));
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // Good rows of every table, and one refused row of each kind the figures choke on.
    void fill()
    {
        const char *sale = "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                           "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
                           "royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES ";
        // One good sale, one whose units hold the largest 64-bit integer, and one dated
        // 9999-12-31; the tests expect these two to be set aside as units out of range and date
        // out of range.
        exec((QByteArray(sale) + "('Dev', 'App', 'SKU', '100', '1', 3, 'USD', 'US', 0.99, 0.7, '2012-12-05', 0.7, 0.5, 0.4, 60, 0.9, 0.8), "
                                 "('Dev', 'App', 'SKU', '100', '1', 9223372036854775807, 'USD', 'US', 0.99, 0.7, '2012-12-04', 0.7, 0.5, 0.4, 60, 0.9, 0.8), "
                                 "('Dev', 'App', 'SKU', '100', '1', 1, 'USD', 'US', 0.99, 0.7, '9999-12-31', 0.7, 0.5, 0.4, 60, 0.9, 0.8)").constData());
        // The second review's rating of -1 is the refused one; the first stays.
        exec("INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) VALUES "
             "(143441, 100, 'Good', 'ann', 'x', 5, '1.0', '2012-12-01', 0), (143441, 100, 'Bad', 'bob', 'x', -1, '1.0', '2012-12-01', 1)");
        // Place 0 is refused, place 4 stays.
        exec("INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) VALUES "
             "(143441, 6014, 30, 100, 4, '2012-12-01'), (143441, 6014, 30, 100, 0, '2012-12-02')");
    }

    sqlite3 *m_db = nullptr;
};

TEST_F(RowRepairTest, RefusedRowsAreSetAsideUnchangedAndCountedOnce)
{
    fill();
    // Running check first shows that it reports the same findings the repair will act on, while
    // leaving every row in its table.
    const MDRowRepair::Findings found = MDRowRepair::check(m_db, kToday);
    ASSERT_TRUE(found.ok()) << found.error.toStdString();
    // Each table is named once with its count; when a table has two reasons, each reason carries
    // its own count in parentheses.
    EXPECT_EQ(found.text(), QStringLiteral("2 sales rows (units out of range (1), date out of range (1)), 1 review "
                                           "(rating out of range), 1 rank record (place out of range)"));
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales"), 3) << "a check writes nothing";

    const MDRowRepair::Findings repaired = MDRowRepair::repair(m_db, kToday);
    ASSERT_TRUE(repaired.ok()) << repaired.error.toStdString();
    // 4 is 2 sales + 1 review + 1 rank.
    EXPECT_EQ(repaired.total(), 4);
    EXPECT_EQ(rows("SELECT units, date FROM sales"), QStringList{"3|2012-12-05"});
    // typeof proves the moved units stay an integer rather than being turned into text or a real.
    // ORDER BY date fixes the order of the two rows.
    EXPECT_EQ(rows("SELECT units, typeof(units), date, reason, set_aside_on FROM sales_set_aside ORDER BY date"),
              (QStringList{"9223372036854775807|integer|2012-12-04|units out of range|2012-12-05",
                           "1|integer|9999-12-31|date out of range|2012-12-05"}));
    EXPECT_EQ(rows("SELECT title, rating, reason FROM reviews_set_aside"), QStringList{"Bad|-1|rating out of range"});
    EXPECT_EQ(rows("SELECT place, reason FROM ranks_set_aside"), QStringList{"0|place out of range"});
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM reviews"), 1);
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM ranks"), 1);
    // The four counts follow the table order Sales, Reviews, Ratings, Ranks; ratings are 0 because
    // fill writes none.
    EXPECT_EQ(MDRowRepair::setAsideCounts(m_db), (std::array<qint64, 4>{2, 1, 0, 1}));

    // Nothing is left to set aside: a second repair moves nothing.
    EXPECT_EQ(MDRowRepair::repair(m_db, kToday).total(), 0);
    // The set-aside table still holds 2 rows, so a repeated repair adds no duplicates.
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales_set_aside"), 2);
}

// The lookup service gives an average and a count without the split by stars.
TEST_F(RowRepairTest, RatingsWithoutAStarSplitStay)
{
    // The first row has no star split at all and must stay. The second has only stars_5 set, and
    // that partial split is what the repair refuses.
    exec("INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date, rating_count) "
         "VALUES (143441, 100, NULL, NULL, NULL, NULL, NULL, 4.25, '2012-12-05', 120), "
         "(143444, 100, 3, NULL, NULL, NULL, NULL, 4.0, '2012-12-05', 3)");
    const MDRowRepair::Findings repaired = MDRowRepair::repair(m_db, kToday);
    ASSERT_TRUE(repaired.ok()) << repaired.error.toStdString();
    EXPECT_EQ(repaired.text(), QStringLiteral("1 rating (star counts out of range)"));
    EXPECT_EQ(rows("SELECT store_id, average, rating_count FROM ratings"), QStringList{"143441|4.25|120"});
}

TEST_F(RowRepairTest, ARepairThatCannotWriteLeavesEveryRowWhereItWas)
{
    // A TEMP trigger lives only on this connection and aborts the first insert into
    // ranks_set_aside. Sales and reviews were moved before that point, and the test expects those
    // moves to be undone as well.
    fill();
    // Another program's trigger refuses the move of the rank half-way through the repair.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ranks_set_aside BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const MDRowRepair::Findings failed = MDRowRepair::repair(m_db, kToday);
    EXPECT_FALSE(failed.ok());
    // A failed repair reports no rows moved, even though some moves ran before the abort.
    EXPECT_EQ(failed.total(), 0);
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales"), 3);
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales_set_aside"), 0);
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM reviews"), 2);
}

// A database from before the rules (1.5.9) is repaired by the update of the next start, which
// says how many rows it set aside; the later steps then run on the repaired tables.
TEST_F(RowRepairTest, TheUpdateOfAnOlderDatabaseSetsTheRowsAsideAndSaysSo)
{
    // This drops the set-aside tables and the schema rows from id 14 up, along with the later
    // columns. fill then writes rows that the 1.5.9 layout accepted.
    exec(layoutOf("1.5.9").constData());
    fill();
    const MDUpdateResult updated = MDUpdater(m_db).update();
    ASSERT_TRUE(updated.ok()) << updated.message.toStdString();
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM sales_set_aside"), 2);
    EXPECT_TRUE(updated.notice.contains(QStringLiteral("2 sales rows (units out of range (1), date out of range (1))")))
        << updated.notice.toStdString();
    // Schema step 14 is the one recorded as 1.6.1; the later steps must then reach id 20.
    EXPECT_EQ(count(m_db, "SELECT COUNT(*) FROM schema WHERE id = 14 AND version = '1.6.1'"), 1);
    EXPECT_EQ(count(m_db, "SELECT MAX(id) FROM schema"), 20);
    // review_id was dropped by layoutOf and added back by a later step, so the one kept review has
    // it as NULL.
    EXPECT_EQ(rows("SELECT title, review_id FROM reviews"), QStringList{"Good|<null>"});

    // The next start finds the layout current and says nothing.
    EXPECT_TRUE(MDUpdater(m_db).update().notice.isEmpty());
}
