/*
 * Tests the geography report, its country table, the map filter and the flag images against the
 * sales-by-country fixture. In that fixture the United States, the United Kingdom and Germany sell
 * on 1–2 July 2012, and France only on 5 July. compute fills per-country rows and values for a
 * date range, and setType picks the figure that valueForCountry and markerTitle use. The table
 * controller sorts those rows and stores its sort under its own name, and the CSV writers follow
 * the table's order.
 */
#include "salesbycountryfixture.h"

#include "views/mdflags.h"
#include "viewmodels/mdgeographyreport.h"
#include "views/mdmapdetailscontroller.h"
#include "views/mdmapfiltercontroller.h"
#include "viewmodels/mdsettings.h"

namespace {

// Collects the country codes in row order, so that order checks compare short lists.
QStringList codes(const QList<MDCountrySale> &rows)
{
    QStringList out;
    for (const MDCountrySale &row : rows)
        out << row.code();
    return out;
}

} // namespace

using GeographyReportTest = SalesByCountryTest;

TEST_F(GeographyReportTest, RowsHoldOnlyCountriesThatSoldInTheRange)
{
    MDGeographyReport report;
    report.compute(data.queries(), day(2012, 7, 1), day(2012, 7, 2));
    // Sorted so the check ignores the order in which compute returns the rows.
    QStringList found = codes(report.rows());
    found.sort();
    // France sold on 5 July only.
    EXPECT_EQ(found, (QStringList{QStringLiteral("DE"), QStringLiteral("GB"), QStringLiteral("US")}));
    // For the United States, the total of 9 is 7 sales plus 2 downloads, with 6.1 revenue.
    for (const MDCountrySale &row : report.rows()) {
        if (row.code() == QLatin1String("US")) {
            EXPECT_EQ(row.name(), QStringLiteral("United States"));
            EXPECT_EQ(row.total(), 9);
            EXPECT_EQ(row.sales(), 7);
            EXPECT_EQ(row.downloads(), 2);
            EXPECT_NEAR(row.revenue(), 6.1, 1e-9);
        }
    }
    // A country with no sales in the range has no value entry, and valueForCountry gives 0 for it.
    EXPECT_FALSE(report.values().contains(QStringLiteral("FR")));
    EXPECT_EQ(report.valueForCountry(QStringLiteral("FR")), 0.0);

    MDGeographyReport empty;
    empty.compute(data.queries(), day(2012, 8, 1), day(2012, 8, 31));
    EXPECT_TRUE(empty.rows().isEmpty());
    EXPECT_TRUE(empty.values().isEmpty());
    // An empty range gives the header line alone.
    EXPECT_EQ(MDGeographyReport::geographyCsv(data.queries(), day(2012, 8, 1), day(2012, 8, 31)), countryHeader());
}

TEST_F(GeographyReportTest, TypeChoosesTheFigureAndTheMarkerFormat)
{
    // Type 1 gives the US its 2 downloads and type 2 its 7 sales. Type 3 gives Germany 1 and the
    // US 0. Only type 4, revenue, is formatted as money, even France's 0. Any other type behaves
    // like type 0, the total.
    const struct {
        int type;
        double us;
        double de;
        QString usMarker;
        QString frMarker;
    } cases[] = {
        {0, 9, 1, MDUtilities::countString(9), QStringLiteral("0")},
        {1, 2, 0, MDUtilities::countString(2), QStringLiteral("0")},
        {2, 7, 0, MDUtilities::countString(7), QStringLiteral("0")},
        {3, 0, 1, MDUtilities::countString(0), QStringLiteral("0")},
        {4, 6.1, 0, MDUtilities::moneyString(6.1), MDUtilities::moneyString(0)},
        {9, 9, 1, MDUtilities::countString(9), QStringLiteral("0")}, // any other value: total
    };
    MDGeographyReport report;
    report.compute(data.queries(), day(2012, 7, 1), day(2012, 7, 2));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        report.setType(c.type);
        EXPECT_NEAR(report.valueForCountry(QStringLiteral("US")), c.us, 1e-9);
        EXPECT_NEAR(report.valueForCountry(QStringLiteral("DE")), c.de, 1e-9);
        EXPECT_EQ(report.markerTitle(QStringLiteral("US")), QStringLiteral("United States\n") + c.usMarker);
        // A country without sales still names itself, with 0.
        EXPECT_EQ(report.markerTitle(QStringLiteral("FR")), QStringLiteral("France\n") + c.frMarker);
    }
}

TEST_F(GeographyReportTest, CountryTableSortsAndExportsInItsOrder)
{
    MDGeographyReport report;
    report.compute(data.queries(), day(2012, 7, 1), day(2012, 7, 2));
    const QString us = countryLine("United States", "US", 9, 2, 0, 0, 7, 6.1);
    const QString gb = countryLine("United Kingdom", "GB", 2, 0, 0, 0, 2, 2);
    const QString de = countryLine("Germany", "DE", 1, 0, 0, 1, 0, 0);

    // The table's name keys its stored settings, as the Map Details sort keys below show.
    MDMapDetailsController table(QStringLiteral("Map Details"));
    table.setSales(report.rows());
    // Nothing stored: the largest total first, as the command line writes it too.
    EXPECT_EQ(table.sort().column(), QStringLiteral("total"));
    EXPECT_EQ(codes(table.sales()), (QStringList{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE")}));
    // The table's rows and the one-call geography CSV give the same text in total order: US 9, GB
    // 2, DE 1.
    EXPECT_EQ(MDGeographyReport::csv(data.references(), table.sales()), countryHeader() + us + gb + de);
    EXPECT_EQ(MDGeographyReport::geographyCsv(data.queries(), day(2012, 7, 1), day(2012, 7, 2)), countryHeader() + us + gb + de);

    // A new column sorts largest first; a second click flips to name order.
    table.sortByColumn(QStringLiteral("country"));
    EXPECT_EQ(codes(table.sales()), (QStringList{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE")}));
    table.sortByColumn(QStringLiteral("country"));
    EXPECT_EQ(codes(table.sales()), (QStringList{QStringLiteral("DE"), QStringLiteral("GB"), QStringLiteral("US")}));
    EXPECT_EQ(MDGeographyReport::csv(data.references(), table.sales()), countryHeader() + de + gb + us);
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Map Details Sorting Column")).toString(), QStringLiteral("country"));
    EXPECT_FALSE(MDSettings::filterBoolForKey(QStringLiteral("Map Details Sort Order"), true));

    // The flag column does not sort; revenue compares as numbers.
    table.sortByColumn(QStringLiteral("icon"));
    EXPECT_EQ(table.sort().column(), QStringLiteral("country"));
    table.sortByColumn(QStringLiteral("revenue"));
    EXPECT_EQ(codes(table.sales()), (QStringList{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE")}));

    // New rows keep the stored sort, also in another table object (the next start).
    MDMapDetailsController again(QStringLiteral("Map Details"));
    again.setSales(report.rows());
    EXPECT_EQ(again.sort().column(), QStringLiteral("revenue"));
    EXPECT_EQ(codes(again.sales()), (QStringList{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE")}));
}

TEST_F(GeographyReportTest, CountryTableCellsAndFlags)
{
    MDGeographyReport report;
    report.compute(data.queries(), day(2012, 7, 1), day(2012, 7, 2));
    MDMapDetailsController table(QStringLiteral("Map Details"));
    table.setSales(report.rows());
    ASSERT_EQ(table.rowCount(), 3);
    const int icon = MDMapDetailsController::columnOfIdentifier(QStringLiteral("icon"));
    const int country = MDMapDetailsController::columnOfIdentifier(QStringLiteral("country"));
    const int revenue = MDMapDetailsController::columnOfIdentifier(QStringLiteral("revenue"));
    EXPECT_EQ(table.data(table.index(0, country)).toString(), QStringLiteral("United States"));
    EXPECT_EQ(table.data(table.index(0, revenue)).toString(), MDUtilities::moneyString(6.1));
    // The flag cell has no text but is decorated with a non-null icon.
    EXPECT_TRUE(table.data(table.index(0, icon)).toString().isEmpty());
    EXPECT_FALSE(table.data(table.index(0, icon), Qt::DecorationRole).value<QIcon>().isNull());

    // An unknown code shows itself as the name in the table and stays empty in the export.
    MDCountrySale unknown;
    unknown.setCode(QStringLiteral("QQ"));
    unknown.setTotal(1);
    table.setSales({unknown});
    EXPECT_EQ(table.data(table.index(0, country)).toString(), QStringLiteral("QQ"));
    EXPECT_TRUE(table.data(table.index(0, icon), Qt::DecorationRole).isNull());
    EXPECT_EQ(MDGeographyReport::csv(data.references(), table.sales()), countryHeader() + countryLine("", "QQ", 1, 0, 0, 0, 0, 0));
}

TEST(Flags, EveryStorefrontCountryHasASharpFlag)
{
    // There are more than 240 flags. The 1× image is 20×15, and the 2× image doubles the pixels
    // with device pixel ratio 2, so both draw at the same size. Codes match in either case, and
    // the file name is the lowercase code with .gif.
    EXPECT_GT(MDFlags::count(), 240);
    const QImage small = MDFlags::image(QStringLiteral("US"), 1);
    const QImage large = MDFlags::image(QStringLiteral("us"), 2);
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    EXPECT_EQ(small.size(), QSize(20, 15));
    EXPECT_EQ(large.size(), QSize(40, 30));
    EXPECT_EQ(large.devicePixelRatio(), 2.0);
    EXPECT_EQ(MDFlags::imageName(QStringLiteral("US")), QStringLiteral("us.gif"));
    // An unknown code gives a null image.
    EXPECT_TRUE(MDFlags::image(QStringLiteral("zz"), 1).isNull());
    // Kosovo's user-assigned code, used by a storefront.
    EXPECT_FALSE(MDFlags::image(QStringLiteral("XK"), 1).isNull());
}

TEST_F(GeographyReportTest, FilterRangeAndSavedChoices)
{
    // With nothing stored, the range runs from 1 to 5 July and the type is 0.
    MDMapFilterController filter(data.queries());
    filter.restoreSettings();
    EXPECT_EQ(filter.fromDate(), day(2012, 7, 1));
    EXPECT_EQ(filter.toDate(), day(2012, 7, 5));
    EXPECT_EQ(filter.type(), 0);

    // A saved start before the first sale is taken as it is.
    MDSettings::setFilterValue(day(2012, 6, 1), QStringLiteral("Map Min Date"));
    // Stored types up to 4 are kept, while 5 and −1 fall back to 0. The stored start holds each
    // time.
    const struct {
        int stored;
        int expected;
    } types[] = {{4, 4}, {5, 0}, {-1, 0}};
    for (const auto &c : types) {
        SCOPED_TRACE(c.stored);
        MDSettings::setFilterValue(c.stored, QStringLiteral("Map Type"));
        filter.restoreSettings();
        EXPECT_EQ(filter.fromDate(), day(2012, 6, 1));
        EXPECT_EQ(filter.type(), c.expected);
    }

    // changeDate stores only the start, and changeMapType stores the type.
    filter.changeDate(day(2012, 7, 2), day(2012, 7, 3));
    filter.changeMapType(2);
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Map Min Date")).toDateTime(), day(2012, 7, 2));
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Map Type"), -1), 2);
    // The end is never stored: the next restoreSettings moves it back to the last sale.
    filter.restoreSettings();
    EXPECT_EQ(filter.fromDate(), day(2012, 7, 2));
    EXPECT_EQ(filter.toDate(), day(2012, 7, 5));
}
