// The summary tables: kept through every kind of write (the triggers mark the days, the end of
// the write sums them again), checked against the rows, rebuilt, and laid out in the template as
// the code makes them.

#include "storagefixture.h"

#include "storage/mdsummarytables.h"
#include "storage/mdupdater.h"
#include "storage/mdwritetransaction.h"

#include <QStringList>

namespace {

class SummaryTablesTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_db = Database::sharedDatabase();
        ASSERT_TRUE(m_db);
    }

    void exec(const char *sql) { ASSERT_TRUE(sqlExec(m_db, sql)) << sql << ": " << sqlite3_errmsg(m_db); }

    static QStringList rows(sqlite3 *db, const QString &sql)
    {
        QStringList result;
        SqlStatement s(db, sql);
        while (s.next()) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(s.handle()); ++c)
                cells << (s.columnIsNull(c) ? QStringLiteral("NULL") : s.columnText(c));
            result << cells.join(u'|');
        }
        EXPECT_FALSE(s.hasFailed()) << sql.toStdString() << ": " << s.errorMessage().toStdString();
        return result;
    }

    void write(const char *sql)
    {
        MDWriteTransaction transaction(m_db);
        ASSERT_TRUE(transaction.isActive());
        exec(sql);
        ASSERT_TRUE(transaction.commit()) << transaction.error().toStdString();
    }

    void expectConsistent(const char *after)
    {
        const MDSummaryTables::Differences d = MDSummaryTables::check(m_db);
        EXPECT_TRUE(d.ok()) << d.error.toStdString();
        EXPECT_EQ(d.day, 0) << after;
        EXPECT_EQ(d.dayProduct, 0) << after;
        EXPECT_EQ(d.dayCountry, 0) << after;
        EXPECT_EQ(d.monthCountry, 0) << after;
    }

    sqlite3 *m_db = nullptr;
};

const char *const kRows =
    "INSERT INTO sales (apple_id, type_id, units, royalty, date, country_code, currency_code, royalty_in_usd, "
    "royalty_in_eur, royalty_in_jpy) VALUES "
    "('100', '1', 3, 0.7, '2024-01-01', 'US', 'USD', 0.7, 0.64, 103),"
    "('100', '1', 5, 0, '2024-01-01', 'US', 'USD', 0, 0, 0),"
    "('100', '7', 2, 0, '2024-01-01', 'DE', 'EUR', 0, 0, 0),"
    "('100', '1', -1, 0.7, '2024-01-01', 'US', 'USD', 0.7, 0.64, 103),"
    "('200', 'FI1', 4, 1.99, '2024-01-02', 'DE', 'EUR', 2.18, 1.99, 320),"
    "('200', 'IA1', 1, 0.333333, '2024-01-02', 'GB', 'GBP', 0.41, 0.38, 61),"
    "('300', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";

} // namespace

TEST_F(SummaryTablesTest, TheTemplateCarriesTheObjectsTheCodeMakes)
{
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    sqlite3 *fresh = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &fresh), SQLITE_OK);
    const QString objects = QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE name LIKE 'sales_by_%' OR name LIKE 'sales_summary%' "
        "OR name = 'sales_date_index' ORDER BY name");
    const QStringList sales = rows(m_db, "SELECT sql FROM sqlite_master WHERE name = 'sales'");
    ASSERT_EQ(sales.size(), 1);
    ASSERT_TRUE(sqlExec(fresh, sales.first()));
    QString error;
    ASSERT_TRUE(MDSummaryTables::create(fresh, &error)) << error.toStdString();
    EXPECT_EQ(rows(fresh, objects), rows(m_db, objects));
    EXPECT_EQ(rows(fresh, objects).size(), 11);
    // Made over rows it has not summed, the tables are not to be read.
    EXPECT_EQ(MDSummaryTables::state(fresh), MDSummaryTables::State::Stale);
    sqlite3_close(fresh);
}

TEST_F(SummaryTablesTest, EveryWriteKeepsTheTablesEqualToTheRows)
{
    struct Case
    {
        const char *write;
    };
    const Case cases[] = {
        {kRows},
        {"UPDATE sales SET units = units * 2 WHERE type_id = '1'"},
        {"UPDATE sales SET date = '2024-01-03' WHERE apple_id = '200'"},    // moves rows to another key
        {"UPDATE sales SET country_code = 'FR', currency_code = 'EUR' WHERE country_code = 'GB'"},
        {"UPDATE sales SET type_id = '7' WHERE type_id = 'FI1'"},
        {"UPDATE sales SET royalty_in_gbp = 0.5, royalty_in_aud = 1.1, royalty_in_cad = 0.9"},
        {"UPDATE sales SET developer = 'nobody'"},                           // no figure read
        {"DELETE FROM sales WHERE units < 0"},
        {"DELETE FROM sales WHERE apple_id = '300'"},
        {kRows},
        {"DELETE FROM sales WHERE date = '2024-01-01'"},
        // Amounts on the edge of a millionth round half away from zero, as SQLite's round() does.
        {"INSERT INTO sales (apple_id, type_id, units, royalty, date, country_code, currency_code, royalty_in_usd, "
         "royalty_in_eur, royalty_in_gbp, royalty_in_jpy) VALUES "
         "('500', '1', 3, 0.0000005, '2024-03-01', 'US', 'USD', -0.0000005, 1.2345675, 0.1 + 0.2, 2.675),"
         "('500', 'IA1', -7, 1.0000015, '2024-03-01', 'JP', 'JPY', 0.4999999, -2.5000005, 1e-7, 999999.9999995),"
         "('600', '1', 1000000000, 999.99, '2024-03-02', 'US', 'USD', 0.000001, 0, 0, 0)"},
    };
    for (const Case &c : cases) {
        write(c.write);
        EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current) << c.write;
        expectConsistent(c.write);
    }
    // A key whose rows are all gone is gone too.
    EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_by_day_product WHERE date = '2024-01-01'"), QStringList{"0"});
    EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_by_day_country WHERE date = '2024-01-01'"), QStringList{"0"});
    EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_by_day WHERE date = '2024-01-01'"), QStringList{"0"});
}

TEST_F(SummaryTablesTest, FiguresOfOneDayAreTheGroupedRowsOnes)
{
    write(kRows);
    // 3 paid, 5 free, 2 updates, 1 refund; revenue in millionths of a dollar and of a yen.
    EXPECT_EQ(rows(m_db, "SELECT rows, total, updates, refunds, sales, royalty_in_usd, royalty_in_jpy "
                         "FROM sales_by_day_product WHERE date = '2024-01-01' AND apple_id = '100'"),
              QStringList{"4|11|2|1|3|1400000|206000000"});
    // Proceeds are in the line's own money.
    EXPECT_EQ(rows(m_db, "SELECT country_code, royalty_in_usd, group_royalty_in_usd, group_proceeds "
                         "FROM sales_by_day_country WHERE date = '2024-01-02' ORDER BY country_code"),
              (QStringList{"DE|8720000|8720000|7960000", "GB|410000|410000|333333"}));
    // The day holds what its products and countries sum to, the revenue group's part apart.
    EXPECT_EQ(rows(m_db, "SELECT rows, total, updates, refunds, sales, royalty_in_usd, group_royalty_in_usd, group_rows "
                         "FROM sales_by_day WHERE date = '2024-01-02'"),
              QStringList{"2|5|0|0|5|9130000|9130000|2"});
    // A month holds its days' sums per country and currency.
    EXPECT_EQ(rows(m_db, "SELECT month, country_code, rows, total, group_rows FROM sales_by_month_country ORDER BY month, country_code"),
              (QStringList{"||1|0|0", "2024-01|DE|2|6|1", "2024-01|GB|1|1|1", "2024-01|US|3|9|3"}));
    // A row without a day, product or country is summed under '' as the totals need it.
    EXPECT_EQ(rows(m_db, "SELECT date, apple_id, rows, total FROM sales_by_day_product WHERE apple_id = '300'"),
              QStringList{"|300|1|0"});
}

TEST_F(SummaryTablesTest, CheckFindsAChangeBehindTheTriggersBackAndRebuildMendsIt)
{
    write(kRows);
    struct Case
    {
        const char *tamper;
        qint64 day, dayProduct, dayCountry, monthCountry;
    };
    const Case cases[] = {
        {"UPDATE sales_by_day_product SET sales = sales + 1 WHERE apple_id = '100'", 0, 1, 0, 0},
        {"DELETE FROM sales_by_day_country WHERE country_code = 'GB'", 0, 0, 1, 0},
        {"INSERT INTO sales_by_day_product (date, apple_id, rows, total, updates, refunds, sales, royalty_in_usd, "
         "royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
         "VALUES ('2020-01-01', '9', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)", 0, 1, 0, 0},
        {"UPDATE sales_by_day_country SET group_proceeds = group_proceeds + 1", 0, 0, 5, 0},
        {"UPDATE sales_by_month_country SET total = total + 1 WHERE country_code = 'DE'", 0, 0, 0, 1},
        {"UPDATE sales_by_day SET group_royalty_in_eur = 0 WHERE date = '2024-01-02'", 1, 0, 0, 0},
        {"DELETE FROM sales_by_day", 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        exec(c.tamper);
        const MDSummaryTables::Differences found = MDSummaryTables::check(m_db);
        EXPECT_TRUE(found.ok()) << found.error.toStdString();
        EXPECT_EQ(found.day, c.day) << c.tamper;
        EXPECT_EQ(found.dayProduct, c.dayProduct) << c.tamper;
        EXPECT_EQ(found.dayCountry, c.dayCountry) << c.tamper;
        EXPECT_EQ(found.monthCountry, c.monthCountry) << c.tamper;
        EXPECT_FALSE(found.text().isEmpty());
        QString error;
        ASSERT_TRUE(MDSummaryTables::rebuild(m_db, &error)) << error.toStdString();
        expectConsistent(c.tamper);
    }
}

TEST_F(SummaryTablesTest, StaleOrMissingTablesAreToldAndRebuildMakesThemCurrent)
{
    write(kRows);
    ASSERT_TRUE(MDSummaryTables::markStale(m_db));
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Stale);
    exec("DROP TRIGGER sales_summary_update");
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Missing);
    exec("DROP TABLE sales_by_day_country");
    exec("DROP TABLE sales_by_day");
    QString error;
    ASSERT_TRUE(MDSummaryTables::rebuild(m_db, &error)) << error.toStdString();
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    expectConsistent("rebuild");
    // The tables follow the rows again.
    write("UPDATE sales SET units = 7 WHERE units = 3");
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    expectConsistent("update after rebuild");
}

// A writer that does not sum the days it touched (another program, an older release) leaves
// them marked: the tables are not read until the start's catch-up sums those days, and only those.
TEST_F(SummaryTablesTest, DaysMarkedByAnotherWriterAreNotReadUntilSummedAgain)
{
    write(kRows);
    exec("UPDATE sales SET units = units + 1 WHERE date = '2024-01-02'");
    exec("INSERT INTO sales (apple_id, type_id, units, royalty, date, country_code, currency_code) "
         "VALUES ('400', '1', 2, 0.7, '2024-02-01', 'US', 'USD')");
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Stale);
    EXPECT_EQ(rows(m_db, "SELECT date FROM sales_summary_dirty ORDER BY date"), (QStringList{"2024-01-02", "2024-02-01"}));
    // A day not marked is left as it is: a change to it behind the triggers' back stays to be found.
    exec("UPDATE sales_by_day_product SET sales = 99 WHERE date = '2024-01-01'");

    QString error;
    ASSERT_TRUE(MDSummaryTables::catchUp(m_db, &error)) << error.toStdString();
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_summary_dirty"), QStringList{"0"});
    const MDSummaryTables::Differences d = MDSummaryTables::check(m_db);
    EXPECT_EQ(d.dayProduct, 1);
    EXPECT_EQ(d.dayCountry, 0);
    // Stale as a whole, the catch-up rebuilds everything.
    ASSERT_TRUE(MDSummaryTables::markStale(m_db));
    ASSERT_TRUE(MDSummaryTables::catchUp(m_db, &error)) << error.toStdString();
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    expectConsistent("catch-up of stale tables");
}

// A write that fails after marking its days takes the marks with it; a transaction rolled back
// leaves neither rows nor marks.
TEST_F(SummaryTablesTest, ARolledBackWriteLeavesNoMarks)
{
    write(kRows);
    {
        MDWriteTransaction transaction(m_db);
        exec("DELETE FROM sales WHERE date = '2024-01-01'");
    }
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
    expectConsistent("rollback");
}

TEST_F(SummaryTablesTest, TheSchemaStepLeavesExistingRowsToTheRebuildAndAnEmptyFileCurrent)
{
    for (const bool withRows : {true, false}) {
        exec(kDropSalesSummaries);
        exec("DELETE FROM sales");
        if (withRows)
            exec(kRows);
        MDUpdater updater(m_db);
        {
            MDWriteTransaction transaction(m_db);
            updater.updateTo165();
            ASSERT_TRUE(transaction.commit());
        }
        EXPECT_EQ(MDSummaryTables::state(m_db), withRows ? MDSummaryTables::State::Stale : MDSummaryTables::State::Current);
        EXPECT_TRUE(updater.isVersionExists(QStringLiteral("1.6.5")));
    }
}

// A file whose summaries were kept before the day table existed gets it filled from them, and its
// table per day and product laid out by product first, equal to its rows; Stale summaries are left
// to the start's rebuild, the new table with them.
TEST_F(SummaryTablesTest, TheDayTableStepFillsItFromCurrentSummaries)
{
    const QString layout = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE tbl_name LIKE 'sales_by_day%' ORDER BY name");
    const QStringList made = rows(m_db, layout);
    for (const bool current : {true, false}) {
        exec("DELETE FROM sales");
        write(kRows);
        if (!current) {
            ASSERT_TRUE(MDSummaryTables::markStale(m_db));
        }
        exec(kBackTo165);
        ASSERT_NE(rows(m_db, layout), made);
        EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Missing);
        MDUpdater updater(m_db);
        {
            MDWriteTransaction transaction(m_db);
            updater.updateTo166();
            ASSERT_TRUE(transaction.commit());
        }
        EXPECT_TRUE(updater.isVersionExists(QStringLiteral("1.6.6")));
        EXPECT_EQ(MDSummaryTables::state(m_db), current ? MDSummaryTables::State::Current : MDSummaryTables::State::Stale);
        EXPECT_EQ(rows(m_db, layout), made);
        if (current)
            expectConsistent("day table step");
        else
            EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_by_day"), QStringList{"0"});
    }
}

// A row outside what the import and the merge accept, written by another program, leaves the
// figures to the rows (which fail or not as they always did) until a rebuild can sum them.
TEST_F(SummaryTablesTest, ARowOutOfRangeLeavesTheTablesStale)
{
    const char *const writes[] = {
        "UPDATE sales SET units = 9223372036854775807 WHERE units = 3",
        "UPDATE sales SET units = 2.5 WHERE units = 3",
        "UPDATE sales SET royalty_in_jpy = 1e12 WHERE units = 3",
        "INSERT INTO sales (apple_id, units, date) VALUES ('1', 1000000001, '2024-01-01')",
        "UPDATE sales SET royalty_in_eur = 'n/a' WHERE units = 3",
        "UPDATE sales SET country_code = x'5553' WHERE units = 3",
        "UPDATE sales SET date = '2024-1-5' WHERE units = 3",
    };
    for (const char *bad : writes) {
        exec("DELETE FROM sales");
        exec(kRows);
        ASSERT_TRUE(MDSummaryTables::rebuild(m_db));
        write(bad);
        EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Stale) << bad;
        EXPECT_EQ(rows(m_db, "SELECT COUNT(*) FROM sales_summary_dirty"), QStringList{"0"}) << bad;
    }
    // In range again, the rebuild makes them current.
    exec("DELETE FROM sales");
    exec(kRows);
    ASSERT_TRUE(MDSummaryTables::rebuild(m_db));
    EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
}
