/*
 * Tests the sortable details table, the saved sort settings, the text of its cells, the figure
 * columns that any sale row can use, and the dashboard graph style that depends on the row count.
 * A table's sort is read from and written to settings keys made from the table's name, so tables
 * with different names keep separate sorts. Each click goes through sortByColumn, which changes
 * both the shown order and the stored values. Sorting reorders only the top-level rows. Each
 * detail row list stays as it was given.
 */
#include "../storage/storagefixture.h"

#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mddetailstable.h"
#include "viewmodels/mdsettings.h"

#include "storage/mdcountrysale.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

namespace {

// Builds a sale whose description is its own date string, so the shown label and the date match.
// It adds `children` detail rows whose totals count down from `children` to 1. For example,
// children = 2 gives child 0 a total of 2 and child 1 a total of 1.
MDSale row(const char *date, qint64 total, double revenue, int children = 0)
{
    MDSale sale;
    sale.setDate(MDDate::dateFromDbString(QString::fromLatin1(date)));
    sale.setDescription(QString::fromLatin1(date));
    sale.setTotal(total);
    sale.setRevenue(revenue);
    std::vector<MDSale> details;
    for (int i = 0; i < children; ++i) {
        MDSale child;
        child.setIsDetail(true);
        child.setTotal(children - i); // newest first: descending totals
        child.setDescription(QStringLiteral("child %1").arg(i));
        details.push_back(child);
    }
    sale.setDetails(details);
    return sale;
}

// Turns rows into database date strings so that an order can be compared as a plain string list.
QStringList dates(const QList<MDSale> &rows)
{
    QStringList out;
    for (const MDSale &r : rows)
        out << MDDate::dbDateRepresentation(r.date());
    return out;
}

} // namespace

// Each test starts with no saved settings (StorageTest resets the home).
class DetailsTest : public StorageTest
{
protected:
    // The rows are deliberately out of date order (02, 01, 03). Their totals (5, 9, 1) and
    // revenues (3.5, 1.0, 7.25) each give a different order, so every column's sort can be told
    // apart. Only the middle row has children.
    QList<MDSale> rows{row("2012-07-02", 5, 3.5), row("2012-07-01", 9, 1.0, 2), row("2012-07-03", 1, 7.25)};
};

TEST_F(DetailsTest, DefaultIsNewestFirstAndClicksFlipOrSwitchTheColumn)
{
    MDDetailsTable details(QStringLiteral("T"));
    details.setSales(rows);
    // With nothing stored, the table sorts by date, newest first.
    EXPECT_EQ(details.sort().column(), QStringLiteral("date"));
    EXPECT_EQ(dates(details.sales()), (QStringList{"2012-07-03", "2012-07-02", "2012-07-01"}));
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("T Sorting Column")).isValid()) << "nothing stored before a click";

    struct Step {
        const char *click;
        const char *column;
        MDTableSort::Order order;
        QStringList dates;
    };
    // The steps run in sequence on the same table, so each click's result depends on the state
    // left by the step before it. For example, sorting revenue descending gives 7.25, 3.5, 1.0,
    // which is 07-03, 07-02, 07-01.
    const Step steps[] = {
        // The default column counts as the sort column: clicking it flips to oldest first.
        {"date", "date", MDTableSort::Ascending, {"2012-07-01", "2012-07-02", "2012-07-03"}},
        // Another column: largest first.
        {"revenue", "revenue", MDTableSort::Descending, {"2012-07-03", "2012-07-02", "2012-07-01"}},
        {"total", "total", MDTableSort::Descending, {"2012-07-01", "2012-07-02", "2012-07-03"}},
        {"total", "total", MDTableSort::Ascending, {"2012-07-03", "2012-07-02", "2012-07-01"}},
        // The icon column does not sort: nothing changes, nothing is stored.
        {"icon", "total", MDTableSort::Ascending, {"2012-07-03", "2012-07-02", "2012-07-01"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.click);
        details.sortByColumn(QString::fromLatin1(step.click));
        EXPECT_EQ(details.sort().column(), QString::fromLatin1(step.column));
        EXPECT_EQ(details.sort().order(), step.order);
        EXPECT_EQ(dates(details.sales()), step.dates);
        // Each click that sorts stores the column under "<table name> Sorting Column". In this
        // test the table name is "T".
        EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("T Sorting Column")).toString(), QString::fromLatin1(step.column));
        EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("T Sort Order")).toBool(), step.order == MDTableSort::Descending)
            << "stored as a flag, true for descending";
    }

    // Children keep their order whatever the sort.
    const MDSale *withChildren = nullptr;
    // Only one fixture row has children, so the loop ends holding that row whatever its position.
    for (const MDSale &r : details.sales())
        if (!r.details().empty())
            withChildren = &r;
    ASSERT_NE(withChildren, nullptr);
    // The last step sorted by total ascending. If that sort had reached the children, child 1
    // (total 1) would come before child 0 (total 2).
    EXPECT_EQ(withChildren->details().at(0).description(), QStringLiteral("child 0"));
}

TEST_F(DetailsTest, NewRowsTakeTheSavedSortAndOtherTablesKeepTheirOwn)
{
    // The arguments are value first, key second. The settings are stored before the table exists,
    // so the constructor or setSales must pick them up.
    MDSettings::setFilterValue(QStringLiteral("revenue"), QStringLiteral("T Sorting Column"));
    // False stands for ascending, matching the flag checked in the previous test.
    MDSettings::setFilterValue(false, QStringLiteral("T Sort Order"));
    MDDetailsTable details(QStringLiteral("T"));
    details.setSales(rows);
    // Revenue ascending (1.0, 3.5, 7.25) gives 07-01, 07-02, 07-03.
    EXPECT_EQ(dates(details.sales()), (QStringList{"2012-07-01", "2012-07-02", "2012-07-03"})) << "revenue ascending";

    // Nothing is stored under "Other", so this table falls back to date, newest first.
    MDDetailsTable other(QStringLiteral("Other"));
    other.setSales(rows);
    EXPECT_EQ(other.sort().column(), QStringLiteral("date"));
    EXPECT_EQ(dates(other.sales()).first(), QStringLiteral("2012-07-03"));

    // A stored column the table does not sort by leaves the rows as they come.
    MDSettings::setFilterValue(QStringLiteral("country"), QStringLiteral("T Sorting Column"));
    // The expectation holds only because setSales reads the stored column again instead of keeping
    // the one it read before.
    details.setSales(rows);
    // The rows stay in fixture order: 07-02, 07-01, 07-03.
    EXPECT_EQ(dates(details.sales()), dates(rows));
}

// The date column shows the description, not a formatted date. Total and refunds go through
// countString, revenue goes through moneyString, and the smaller counts appear as plain digits.
TEST(DetailsTable, CellsShowTheLabelCountsAndMoney)
{
    MDSale sale = row("2012-07-01", 1234567, 1234.5);
    sale.setDescription(QStringLiteral("July 1"));
    sale.setDownloads(2);
    sale.setSales(3);
    sale.setUpdates(4);
    sale.setRefunds(-5);
    const std::pair<const char *, QString> cells[] = {
        {"icon", QString()},
        {"date", QStringLiteral("July 1")},
        {"total", MDUtilities::countString(1234567)},
        {"downloads", QStringLiteral("2")},
        {"sales", QStringLiteral("3")},
        {"updates", QStringLiteral("4")},
        {"refunds", MDUtilities::countString(-5)},
        {"revenue", MDUtilities::moneyString(1234.5)},
    };
    for (const auto &[column, text] : cells)
        EXPECT_EQ(MDDetailsTable::cellText(sale, QString::fromLatin1(column)), text) << column;
    // compareFor returns an empty callable for a column that does not sort, which the table treats
    // as "no sort".
    EXPECT_FALSE(MDDetailsTable::compareFor(QStringLiteral("icon"))) << "the icon column does not sort";
    // The eight identifiers match the eight cells checked above.
    EXPECT_EQ(MDDetailsTable::columnIdentifiers().size(), 8);
}

// The figure columns serve every kind of sale row (the country table uses them too); the label
// columns stay with each table.
TEST(DetailsTable, FigureColumnsServeAnySaleRowAndLeaveLabelsAlone)
{
    // An MDCountrySale is passed to the same static helpers as an MDSale.
    MDCountrySale country;
    country.setName(QStringLiteral("France"));
    country.setDescription(QStringLiteral("July 1"));
    country.setTotal(7);
    country.setRevenue(2.5);
    // The copy differs only in total and revenue, so each comparison below turns on one figure.
    MDCountrySale more = country;
    more.setTotal(9);
    more.setRevenue(1.0);

    const std::pair<const char *, QString> texts[] = {
        {"total", QStringLiteral("7")},
        {"revenue", MDUtilities::moneyString(2.5)},
        {"date", QString()},
        {"country", QString()},
        {"icon", QString()},
    };
    for (const auto &[column, text] : texts)
        EXPECT_EQ(MDDetailsTable::figureText(country, QString::fromLatin1(column)), text) << column;

    // Total compares 7 with 9, which is negative. Revenue compares 2.5 with 1.0, which is
    // positive. The comparator's result is reduced to its sign before it is checked.
    const std::pair<const char *, int> compares[] = {{"total", -1}, {"revenue", 1}};
    for (const auto &[column, sign] : compares) {
        const MDDetailsTable::Compare compare = MDDetailsTable::figureCompare(QString::fromLatin1(column));
        ASSERT_TRUE(compare) << column;
        EXPECT_EQ(compare(country, more) < 0 ? -1 : 1, sign) << column;
    }
    // The label columns and the icon column give no figure comparator, leaving them to each table.
    for (const char *column : {"date", "country", "icon"})
        EXPECT_FALSE(MDDetailsTable::figureCompare(QString::fromLatin1(column))) << column;
}

TEST(GraphStyle, BulletsUpTo69RowsThinLineFrom70)
{
    struct Case {
        qsizetype rows;
        bool bullets;
        qreal width;
    };
    // The cases cover an empty graph, both sides of the 69/70 boundary, and a large row count.
    for (const Case &c : {Case{0, true, 1.8}, Case{1, true, 1.8}, Case{69, true, 1.8}, Case{70, false, 1.4},
                          Case{1096, false, 1.4}}) {
        const auto style = MDDashboardReport::mainGraphStyle(c.rows);
        EXPECT_EQ(style.drawBullets, c.bullets) << c.rows;
        EXPECT_DOUBLE_EQ(style.lineWidth, c.width) << c.rows;
    }
    // The second argument replaces the default 1.8 only while bullets are drawn. From 70 rows on,
    // the width is always 1.4.
    EXPECT_DOUBLE_EQ(MDDashboardReport::mainGraphStyle(69, 2.0).lineWidth, 2.0) << "the application view's width";
    EXPECT_DOUBLE_EQ(MDDashboardReport::mainGraphStyle(70, 2.0).lineWidth, 1.4);
}
