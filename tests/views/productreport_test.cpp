/*
 * Tests the product report view model and the per-product filter controller against the
 * sales-by-country fixture, where product 100 is called Solo and product 200 Globe. Each test
 * either calls MDProductReport's static helpers (information sheet, graph style, tab checks, CSV)
 * or runs compute on one instance several times, then reads its graphs and country map. The filter
 * test depends on call order: the change calls store values under keys that start with the product
 * identifier, and a later restoreSettings reads them back for whichever product is set at that
 * point.
 */
#include "salesbycountryfixture.h"

#include "views/mdapplicationfiltercontroller.h"
#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdfigure.h"
#include "viewmodels/mdproductreport.h"
#include "viewmodels/mdsettings.h"

#include "data/mddatalayer.h"

namespace {

// Builds a product record that holds only an identifier and a name, which is all these report and
// filter calls are given.
MDApplication product(qint64 id, const char *name)
{
    MDApplication application;
    application.setIdentifier(id);
    application.setName(QString::fromLatin1(name));
    return application;
}

} // namespace

using ProductReportTest = SalesByCountryTest;

TEST_F(ProductReportTest, InformationSheetFromTheWholeHistory)
{
    const QString sym = QStringLiteral("$");
    // Each average is its total divided by the day count. For Globe that is 8 / 5 = 1.6 total, 0 /
    // 5 = 0.0 downloads, 7 / 5 = 1.4 sales and 6 / 5 = 1.2 revenue. Averages are written with one
    // decimal and revenue keeps its money format.
    const struct {
        qint64 id;
        const char *name;
        QString start, end, days, total, downloads, sales, updates, refunds, revenue;
        QString avgTotal, avgDownloads, avgSales, avgRevenue;
    } cases[] = {
        // Sold on one day: D = 1, every average equals its total.
        {100, "Solo", QStringLiteral("July 2, 2012"), QStringLiteral("July 2, 2012"), QStringLiteral("1"),
         MDUtilities::countString(6), MDUtilities::countString(2), MDUtilities::countString(3),
         MDUtilities::countString(1), MDUtilities::countString(0), sym + MDUtilities::moneyString(2.1),
         QStringLiteral("6.0"), QStringLiteral("2.0"), QStringLiteral("3.0"), sym + MDUtilities::moneyString(2.1)},
        // 1 to 5 July: D = 5; 8 units, 7 sold, one refunded, revenue 6.
        {200, "Globe", QStringLiteral("July 1, 2012"), QStringLiteral("July 5, 2012"), QStringLiteral("5"),
         MDUtilities::countString(8), MDUtilities::countString(0), MDUtilities::countString(7),
         MDUtilities::countString(0), MDUtilities::countString(1), sym + MDUtilities::moneyString(6),
         QStringLiteral("1.6"), QStringLiteral("0.0"), QStringLiteral("1.4"), sym + MDUtilities::moneyString(1.2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet is built from the product's whole history, not from a range. The symbol passed
        // in prefixes both revenue strings.
        const MDProductReport::Sheet sheet = MDProductReport::information(data.queries(), product(c.id, c.name), sym);
        EXPECT_EQ(sheet.name, QString::fromLatin1(c.name));
        // The identifier appears on the sheet as plain decimal text.
        EXPECT_EQ(sheet.appleID, QString::number(c.id));
        EXPECT_EQ(sheet.startDate, c.start);
        EXPECT_EQ(sheet.endDate, c.end);
        EXPECT_EQ(sheet.days, c.days);
        EXPECT_EQ(sheet.total, c.total);
        EXPECT_EQ(sheet.downloads, c.downloads);
        EXPECT_EQ(sheet.sales, c.sales);
        EXPECT_EQ(sheet.updates, c.updates);
        EXPECT_EQ(sheet.refunds, c.refunds);
        EXPECT_EQ(sheet.revenue, c.revenue);
        EXPECT_EQ(sheet.avgTotal, c.avgTotal);
        EXPECT_EQ(sheet.avgDownloads, c.avgDownloads);
        EXPECT_EQ(sheet.avgSales, c.avgSales);
        EXPECT_EQ(sheet.avgRevenue, c.avgRevenue);
    }
}

TEST_F(ProductReportTest, RangeGivesThisProductsRowsGraphsAndCountries)
{
    MDProductReport report;
    // Day grouping over 1 to 3 July gives one row per day, including days without sales for this
    // product. The 2 July row matches Solo's information sheet: 6 in total, 3 of them sales.
    report.compute(data.queries(), 100, day(2012, 7, 1), day(2012, 7, 3), MDPeriodGrouping::Day, 0);
    const QList<MDSale> &rows = report.graphs().rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).total(), 0); // Globe's sales of 1 July are not this product's
    EXPECT_EQ(rows.at(1).total(), 6);
    EXPECT_EQ(rows.at(1).sales(), 3);
    // Under day grouping, the rows of a single product carry no detail rows and none of them is a
    // detail.
    for (const MDSale &row : rows) {
        EXPECT_TRUE(row.details().empty());
        EXPECT_FALSE(row.isDetail());
    }
    // Figure values come in row order, so the two zero days stay in the series at 0.
    EXPECT_EQ(report.graphs().values(MDFigure::Total), (QList<double>{0, 6, 0}));
    EXPECT_EQ(report.graphs().salesCaption(), QStringLiteral("3 Sales"));
    EXPECT_NEAR(report.countries().valueForCountry(QStringLiteral("US")), 5, 1e-9);
    EXPECT_NEAR(report.countries().valueForCountry(QStringLiteral("DE")), 1, 1e-9);
    // A country with no data reads exactly 0.
    EXPECT_EQ(report.countries().valueForCountry(QStringLiteral("GB")), 0.0);

    // The map's figure: sales leaves Germany's update out.
    report.compute(data.queries(), 100, day(2012, 7, 1), day(2012, 7, 3), MDPeriodGrouping::Month, 2);
    // Month grouping folds the three days into one row, which carries three detail entries. The
    // change to the last argument drops the US value from 5 to 3 and Germany's from 1 to 0.
    ASSERT_EQ(report.graphs().rows().size(), 1);
    EXPECT_EQ(report.graphs().rows().first().details().size(), 3u);
    EXPECT_NEAR(report.countries().valueForCountry(QStringLiteral("US")), 3, 1e-9);
    EXPECT_EQ(report.countries().valueForCountry(QStringLiteral("DE")), 0.0);

    // A range without sales: zero rows, zero captions, an empty map.
    report.compute(data.queries(), 100, day(2012, 8, 1), day(2012, 8, 3), MDPeriodGrouping::Day, 0);
    // Even in an empty range, day grouping still yields one row per day, so 1 to 3 August gives 3
    // rows.
    ASSERT_EQ(report.graphs().rows().size(), 3);
    EXPECT_EQ(report.graphs().downloadsCaption(), QStringLiteral("0 Downloads"));
    EXPECT_EQ(report.graphs().revenueCaption(QStringLiteral("$")), QStringLiteral("$") + MDUtilities::moneyString(0) + QStringLiteral(" Revenue"));
    EXPECT_TRUE(report.countries().values().isEmpty());
    // The map holds no values, yet a marker title still names the country and shows 0.
    EXPECT_EQ(report.countries().markerTitle(QStringLiteral("US")), QStringLiteral("United States\n0"));
}

// The main graph keeps bullets at width 2.0 up to 69 rows and drops them at 70, where the width
// falls to 1.4. Stored tabs 0 to 3 are kept as they are, and any other value, including negatives,
// becomes 0. Only tab 2 exports countries.
TEST_F(ProductReportTest, MainGraphStyleAndStoredTabs)
{
    const struct {
        qsizetype rows;
        bool bullets;
        qreal width;
    } styles[] = {{1, true, 2.0}, {69, true, 2.0}, {70, false, 1.4}};
    for (const auto &c : styles) {
        const auto style = MDProductReport::mainGraphStyle(c.rows);
        EXPECT_EQ(style.drawBullets, c.bullets) << c.rows;
        EXPECT_EQ(style.lineWidth, c.width) << c.rows;
    }
    const struct {
        int stored;
        int tab;
        bool countries;
    } tabs[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 3, false}, {4, 0, false}, {-1, 0, false}, {99, 0, false}};
    for (const auto &c : tabs) {
        EXPECT_EQ(MDProductReport::validTab(c.stored), c.tab) << c.stored;
        EXPECT_EQ(MDProductReport::exportsCountries(MDProductReport::validTab(c.stored)), c.countries) << c.stored;
    }
}

TEST_F(ProductReportTest, ExportFollowsTheTab)
{
    // 1 to 5 July covers all of Globe's sales, matching its information sheet.
    const QDateTime from = day(2012, 7, 1), to = day(2012, 7, 5);
    // The map tab: the product's countries in the data layer's order.
    QHash<QString, QString> lines{
        {QStringLiteral("US"), countryLine("United States", "US", 5, 0, 1, 0, 4, 3)},
        {QStringLiteral("GB"), countryLine("United Kingdom", "GB", 2, 0, 0, 0, 2, 2)},
        {QStringLiteral("FR"), countryLine("France", "FR", 1, 0, 0, 0, 1, 1)},
    };
    // The expected text is built in whatever order the data layer returns the countries, so the
    // test does not fix that order.
    QString expected = countryHeader();
    for (const MDCountrySale &row : data.figures().salesByCountriesFromDate(from, to, 200))
        expected += lines.take(row.code());
    // take removes each line as it is used, so an empty hash shows that the US, GB and FR rows
    // were each returned.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(MDProductReport::csv(data.queries(), 200, MDProductReport::Map, from, to, MDPeriodGrouping::Day), expected);

    // Every other tab: the period rows, newest first.
    const QString details = MDDashboardExport::headerLine()
                            + MDCsv::line({QStringLiteral("2012-07-01"), QStringLiteral("8"), QStringLiteral("0"),
                                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("7"),
                                           MDCsv::decimalString(6)});
    // The Information, Graphs and Details tabs all export the same period rows. With month
    // grouping, Globe's five days collapse into one row dated 2012-07-01 that carries 8, 1, 7 and
    // revenue 6.
    for (int tab : {int(MDProductReport::Information), int(MDProductReport::Graphs), int(MDProductReport::Details)})
        EXPECT_EQ(MDProductReport::csv(data.queries(), 200, tab, from, to, MDPeriodGrouping::Month), details) << tab;

    // When the map tab has no sales in the range, the export is only the country header.
    EXPECT_EQ(MDProductReport::csv(data.queries(), 100, MDProductReport::Map, day(2012, 8, 1), day(2012, 8, 2), 0), countryHeader());
}

TEST_F(ProductReportTest, FilterKeysArePerProduct)
{
    // Before setApplication and restoreSettings are called, the dates are unset. With nothing
    // stored, they span the product's first to last sale, 1 to 5 July for Globe.
    MDApplicationFilterController filter(data.queries());
    filter.setApplication(product(200, "Globe"));
    filter.restoreSettings();
    EXPECT_EQ(filter.fromDate(), day(2012, 7, 1));
    EXPECT_EQ(filter.toDate(), day(2012, 7, 5));

    // Each change call writes at once to MDSettings under "200 …" keys, so the values can be
    // checked without restoring.
    filter.changeDate(day(2012, 6, 20), day(2012, 7, 2));
    filter.changeType(4);
    filter.changeBy(2);
    filter.changeMapType(3);
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("200 Min Date")).toDateTime(), day(2012, 6, 20));
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("200 Graph Type"), -1), 4);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("200 Graph By"), -1), 2);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("200 Map Type"), -1), 3);

    // A saved start before the first sale is taken as stored; the end follows the data.
    filter.restoreSettings();
    // The stored end date of 2 July is not used here.
    EXPECT_EQ(filter.fromDate(), day(2012, 6, 20));
    EXPECT_EQ(filter.toDate(), day(2012, 7, 5));
    EXPECT_EQ(filter.graphType(), 4);
    EXPECT_EQ(filter.groupBy(), 2);
    EXPECT_EQ(filter.mapType(), 3);

    // Another product keeps its own choices.
    filter.setApplication(product(100, "Solo"));
    // Solo has no keys of its own, so it gets defaults: its single sale day, 2 July, and 0 for
    // graph type and map type.
    filter.restoreSettings();
    EXPECT_EQ(filter.fromDate(), day(2012, 7, 2));
    EXPECT_EQ(filter.graphType(), 0);
    EXPECT_EQ(filter.mapType(), 0);

    // Stored choices outside their lists select the first item.
    const struct {
        const char *key;
        int stored;
    } outside[] = {{"100 Graph Type", 5}, {"100 Graph By", 3}, {"100 Map Type", -2}};
    // The values are written straight into settings so that the controller's own range checks are
    // bypassed. Graph Type 4 was accepted above, but 5 is not.
    for (const auto &c : outside)
        MDSettings::setFilterValue(c.stored, QLatin1String(c.key));
    filter.restoreSettings();
    // Every stored value outside its range is restored as 0.
    EXPECT_EQ(filter.graphType(), 0);
    EXPECT_EQ(filter.groupBy(), 0);
    EXPECT_EQ(filter.mapType(), 0);
}
