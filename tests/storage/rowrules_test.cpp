// What the database accepts as a stored row.

#include "storagefixture.h"

#include "storage/mdrowrules.h"

#include <QStringList>

namespace {

using Fault = MDRowRules::Fault;
using Table = MDRowRules::Table;

// Dates are accepted up to the day after this one: 2012-12-06 passes and 2012-12-07 is refused.
const QDate kToday(2012, 12, 5);

// The values of a good row of each table, in MDRowRules' column order, as SQL literals.
QStringList goodRow(Table table)
{
    // The literal counts must match what checkRow reads: 17 for sales, 9 for reviews and ratings,
    // 6 for ranks. Case indexes such as 5 for sales units or 5 for rank place point into these
    // lists.
    switch (table) {
    case Table::Sales:
        return {"'Dev'", "'App'", "'SKU'", "'400100'", "'1'", "3", "'USD'", "'US'", "0.99", "0.7", "'2012-12-05'",
                "0.7", "0.5", "0.4", "60", "0.9", "NULL"};
    case Table::Reviews: return {"143441", "400100", "'Great'", "'ann'", "'Text'", "5", "'1.0'", "'2012-12-05'", "1"};
    case Table::Ratings: return {"143441", "400100", "9", "3", "1", "0", "2", "4.25", "'2012-12-05'"};
    case Table::Ranks: return {"143441", "6014", "400100", "30", "'2012-12-05'", "12"};
    }
    // Every listed enumerator returns above; only a value outside the switch gets an empty list.
    return {};
}

// The fault of the good row with one value replaced, judged as a stored row is.
Fault judge(sqlite3 *db, Table table, int column, const char *value)
{
    QStringList values = goodRow(table);
    // A column of -1 keeps the good row as it is. Otherwise one literal is spliced in as SQL text,
    // so SQLite gives it its own storage class: '3' is text, 3.5 is real, x'00' is a blob and
    // 9e999 is infinity.
    if (column >= 0)
        values[column] = QString::fromLatin1(value);
    SqlStatement row(db, QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")));
    // A SELECT without FROM yields exactly one row. EXPECT is used rather than ASSERT because a
    // fatal assertion cannot return from a function with a value.
    EXPECT_TRUE(row.next()) << row.errorMessage().toStdString();
    return MDRowRules::checkRow(table, row.handle(), kToday);
}

} // namespace

TEST(RowRulesTest, StoredValuesAreJudgedByRangeAndType)
{
    sqlite3 *db = nullptr;
    // The in-memory database has no tables; it only evaluates the literal SELECTs whose columns
    // checkRow reads by position.
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    struct Case { const char *what; Table table; int column; const char *value; Fault fault; };
    // These cases pin the bounds. Units must be integers within ±1000000000. The earliest date is
    // 2008-07-01. A valid but too-early or too-late date gives DayRange, while an impossible date,
    // a date with a time or a number gives Day. A review rating must be 1 to 5. A rank place must
    // be 1 to 200. An unknown type code passes, but an empty or quoted one does not.
    const Case cases[] = {
        {"a good sale", Table::Sales, -1, "", Fault::None},
        {"units at the limit", Table::Sales, 5, "-1000000000", Fault::None},
        {"units past the limit", Table::Sales, 5, "1000000001", Fault::Units},
        {"the largest integer", Table::Sales, 5, "9223372036854775807", Fault::Units},
        {"units as text", Table::Sales, 5, "'3'", Fault::Units},
        {"units as a real", Table::Sales, 5, "3.5", Fault::Units},
        {"no units", Table::Sales, 5, "NULL", Fault::Units},
        {"a price past the limit", Table::Sales, 8, "-1e10", Fault::Proceeds},
        {"proceeds of infinity", Table::Sales, 9, "9e999", Fault::Proceeds},
        {"proceeds as a blob", Table::Sales, 9, "x'00'", Fault::Proceeds},
        {"no proceeds", Table::Sales, 9, "NULL", Fault::Proceeds},
        {"a converted amount past the limit", Table::Sales, 14, "2e9", Fault::Proceeds},
        {"a code the figures do not know", Table::Sales, 4, "'F1-B'", Fault::None},
        {"an empty type code", Table::Sales, 4, "''", Fault::TypeCode},
        {"a type code with a quote", Table::Sales, 4, "'1'' OR 1'", Fault::TypeCode},
        {"a lower-case currency", Table::Sales, 6, "'usd'", Fault::Currency},
        {"a country of three letters", Table::Sales, 7, "'USA'", Fault::Country},
        {"the first day of reports", Table::Sales, 10, "'2008-07-01'", Fault::None},
        {"the day before", Table::Sales, 10, "'2008-06-30'", Fault::DayRange},
        {"tomorrow", Table::Sales, 10, "'2012-12-06'", Fault::None},
        {"the day after tomorrow", Table::Sales, 10, "'2012-12-07'", Fault::DayRange},
        {"year 9999", Table::Sales, 10, "'9999-12-31'", Fault::DayRange},
        {"the 30th of February", Table::Sales, 10, "'2012-02-30'", Fault::Day},
        {"a day with a time", Table::Sales, 10, "'2012-12-05 10:00'", Fault::Day},
        {"a day as a number", Table::Sales, 10, "20121205", Fault::Day},
        {"a good review", Table::Reviews, -1, "", Fault::None},
        {"a review of no stars", Table::Reviews, 5, "0", Fault::Rating},
        {"a negative review", Table::Reviews, 5, "-1", Fault::Rating},
        {"a review of six stars", Table::Reviews, 5, "6", Fault::Rating},
        {"a review dated 9999", Table::Reviews, 7, "'9999-01-01'", Fault::DayRange},
        {"a good rating", Table::Ratings, -1, "", Fault::None},
        {"a negative star count", Table::Ratings, 6, "-5", Fault::Stars},
        {"an average above five", Table::Ratings, 7, "5.5", Fault::Rating},
        {"no average", Table::Ratings, 7, "NULL", Fault::None},
        {"an undated rating", Table::Ratings, 8, "NULL", Fault::Day},
        {"a good rank", Table::Ranks, -1, "", Fault::None},
        {"rank 0", Table::Ranks, 5, "0", Fault::Place},
        {"rank 201", Table::Ranks, 5, "201", Fault::Place},
        {"rank 200", Table::Ranks, 5, "200", Fault::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judge(db, c.table, c.column, c.value), c.fault) << c.what;
    sqlite3_close(db);
}

// Services that give only an average and a number of ratings leave all five star counts unknown.
TEST(RowRulesTest, RatingsWithoutAStarSplitAndTheirCounts)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    struct Case { const char *what; const char *stars; const char *count; Fault fault; };
    // The five star counts must be all NULL or all set. A count may be NULL, but not negative,
    // text or as large as 4294967296.
    const Case cases[] = {
        {"a split and its count", "9, 3, 1, 0, 2", "15", Fault::None},
        {"a split of a file without counts", "9, 3, 1, 0, 2", "NULL", Fault::None},
        {"no split, a count", "NULL, NULL, NULL, NULL, NULL", "120", Fault::None},
        {"no split, no count", "NULL, NULL, NULL, NULL, NULL", "NULL", Fault::None},
        {"a split with a gap", "9, NULL, 1, 0, 2", "12", Fault::Stars},
        {"one star count alone", "NULL, NULL, NULL, NULL, 2", "2", Fault::Stars},
        {"a negative count", "NULL, NULL, NULL, NULL, NULL", "-1", Fault::Stars},
        {"a count past the integers", "NULL, NULL, NULL, NULL, NULL", "4294967296", Fault::Stars},
        {"a count as text", "NULL, NULL, NULL, NULL, NULL", "'120'", Fault::Stars},
    };
    for (const Case &c : cases) {
        // The nine rating values are followed by one extra count value, which checkRatingCount
        // reads at the position given by the table's column count.
        SqlStatement row(db, QStringLiteral("SELECT 143441, 400100, %1, 4.25, '2012-12-05', %2")
                                 .arg(QLatin1String(c.stars), QLatin1String(c.count)));
        ASSERT_TRUE(row.next()) << row.errorMessage().toStdString();
        Fault fault = MDRowRules::checkRow(Table::Ratings, row.handle(), kToday);
        // The count is judged only when the row itself passes, so each case yields a single fault.
        if (fault == Fault::None)
            fault = MDRowRules::checkRatingCount(row.handle(), MDRowRules::columnCount(Table::Ratings));
        EXPECT_EQ(fault, c.fault) << c.what;
    }
    sqlite3_close(db);
}

TEST(RowRulesTest, TalliesNameTheirReasons)
{
    MDRowRules::Tally one;
    // A tally with a single reason names it without a count.
    one.add(Fault::Units);
    EXPECT_EQ(one.reasons(), QStringLiteral("units out of range"));
    MDRowRules::Tally several = one;
    several.add(Fault::DayRange, 2);
    several.add(Fault::None);
    // None is ignored, so the total is 1 + 2.
    EXPECT_EQ(several.total(), 3);
    // With several reasons, each is listed with its count in the order first added.
    EXPECT_EQ(several.reasons(), QStringLiteral("units out of range (1), date out of range (2)"));
}
