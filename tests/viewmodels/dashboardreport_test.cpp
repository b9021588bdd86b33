/*
 * Tests the dashboard's report, graphs, CSV export and filter against the fixture's four products
 * over 1 to 3 July 2012. MDDashboardReport::compute takes a range, a grouping and an optional
 * product, and fills the rows, series and captions that the other calls then read. productsOfDay
 * reads one day's product rows on demand. MDDashboardExport::csv builds the CSV from the queries
 * alone, and MDDashboardFilter::load combines stored settings with the sales' date range.
 */
#include "dashboardfixture.h"

#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mddashboardfilter.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdsettings.h"
#include "viewmodels/mdsummaryinfo.h"

#include "storage/mdutilities.h"

namespace {

// The names of one day's product rows, read through productsOfDay rather than from the row; each
// one must be a detail row.
QStringList children(const MDQueries &queries, const MDSale &row)
{
    QStringList names;
    for (const MDSale &child : MDDashboardReport::productsOfDay(queries, row.date())) {
        names << child.description();
        EXPECT_TRUE(child.isDetail());
    }
    return names;
}

} // namespace

// Day rows open to the products that sold that day, read for one day when it opens: the rows
// themselves carry none, so the report grows with the days, not the days times the products.
TEST_F(DashboardTest, DayRowsOpenToTheProductsThatSoldInDataLayerOrder)
{
    MDDashboardReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day);

    const QList<MDSale> &rows = report.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(report.daysOpenToProducts());
    for (const MDSale &row : rows)
        EXPECT_TRUE(row.details().empty());
    EXPECT_EQ(report.series(), (QStringList{"Jul 1, 2012", "Jul 2, 2012", "Jul 3, 2012"}));
    // Day 1 lists Alpha, Coins and Zeta; Zeta's total is 3 sales + 5 free downloads = 8.
    EXPECT_EQ(children(data.queries(), rows.at(0)), (QStringList{"Alpha", "Coins", "Zeta"}));
    EXPECT_EQ(MDDashboardReport::productsOfDay(data.queries(), rows.at(0).date()).at(2).total(), 8);
    EXPECT_EQ(MDDashboardReport::productsOfDay(data.queries(), rows.at(0).date()).at(2).date(), rows.at(0).date());
    EXPECT_TRUE(children(data.queries(), rows.at(1)).isEmpty()) << "a day without sales is present, with no children";
    EXPECT_EQ(rows.at(1).total(), 0);
    // Club's line has 0 units and Coins sold nothing that day, so only Alpha and Zeta appear.
    EXPECT_EQ(children(data.queries(), rows.at(2)), (QStringList{"Alpha", "Zeta"})) << "a product with a total of 0 is left out";

    // Day 1 is 3 + 5 + 2 + 4 = 14. Day 3 is 1 sale + 1 refund + 0 = 2, so a refund adds to the
    // total as one unit.
    EXPECT_EQ(report.values(MDFigure::Total), (QList<double>{14, 0, 2}));
    EXPECT_EQ(report.values(MDFigure::Refunds), (QList<double>{0, 0, 1}));
    // Sales 8 = 3 + 4 in-app + 1 on day 3. Revenue 4.8 = 3 × 0.70 + 4 × 0.5 + 1.40 − 0.70.
    EXPECT_EQ(report.downloadsCaption(), QStringLiteral("5 Downloads"));
    EXPECT_EQ(report.salesCaption(), QStringLiteral("8 Sales"));
    EXPECT_EQ(report.updatesCaption(), QStringLiteral("2 Updates"));
    EXPECT_EQ(report.revenueCaption(QStringLiteral("$")), QStringLiteral("$%1 Revenue").arg(MDUtilities::moneyString(4.8)));

    // One product: its own figures, day rows without children.
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, 100);
    // Product 100 alone: day 1 is 3 + 5 = 8, and day 3 is its refund of 1.
    EXPECT_EQ(report.values(MDFigure::Total), (QList<double>{8, 0, 1}));
    EXPECT_TRUE(report.rows().at(0).details().empty());
    EXPECT_FALSE(report.daysOpenToProducts());

    // Week grouping: the days are the children, newest first, without product rows.
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Week);
    ASSERT_FALSE(report.rows().isEmpty());
    const MDSale &week = report.rows().last();
    // The week's days come newest first, named by their full date.
    EXPECT_EQ(week.details().front().description(), QStringLiteral("July 3, 2012"));
    EXPECT_TRUE(week.details().front().details().empty()) << "a day under a week has no product rows";
    EXPECT_FALSE(report.daysOpenToProducts());
}

TEST_F(DashboardTest, GraphsAnswerTheirFigureValuesFormatAndMarker)
{
    MDDashboardReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day);
    struct Case {
        MDDashboardReport::Graph graph;
        MDFigure::Kind chosen;
        QList<double> values;
        bool money;
        QString marker; // of the first point
    };
    // The main graph plots the chosen figure; day 1 revenue is 3 × 0.70 + 4 × 0.5 = 4.1.
    const Case cases[] = {
        {MDDashboardReport::MainGraph, MDFigure::Sales, {7, 0, 1}, false, QStringLiteral("Jul 1, 2012\n7")},
        {MDDashboardReport::MainGraph, MDFigure::Total, {14, 0, 2}, false, QStringLiteral("Jul 1, 2012\n14")},
        {MDDashboardReport::MainGraph, MDFigure::Revenue, report.values(MDFigure::Revenue), true,
         QStringLiteral("Jul 1, 2012\n%1").arg(MDUtilities::moneyString(4.1))},
        // The small graphs plot their own figure whatever is chosen, and show no value.
        {MDDashboardReport::DownloadsGraph, MDFigure::Revenue, {5, 0, 0}, false, QStringLiteral("Jul 1, 2012\n")},
        {MDDashboardReport::UpdatesGraph, MDFigure::Sales, {2, 0, 0}, false, QStringLiteral("Jul 1, 2012\n")},
        {MDDashboardReport::SalesGraph, MDFigure::Total, {7, 0, 1}, false, QStringLiteral("Jul 1, 2012\n")},
        {MDDashboardReport::RevenueGraph, MDFigure::Sales, report.values(MDFigure::Revenue), true,
         QStringLiteral("Jul 1, 2012\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "graph " << c.graph << ", chosen " << c.chosen);
        EXPECT_EQ(report.valuesOfGraph(c.graph, c.chosen), c.values);
        EXPECT_EQ(MDDashboardReport::isMoneyGraph(c.graph, c.chosen), c.money);
        EXPECT_EQ(report.markerTitle(c.graph, 0, c.chosen), c.marker);
    }
    EXPECT_NEAR(report.values(MDFigure::Revenue).at(0), 4.1, 1e-9);
    // Index 7 lies past the three points, so the label is empty and the value reads 0.
    EXPECT_EQ(report.markerTitle(MDDashboardReport::MainGraph, 7, MDFigure::Sales), QStringLiteral("\n0"))
        << "a point beyond the series has no label";
}

// A German user reads the dashboard, the details table and the summary line in German: month
// names and day order of the labels, the separators of counts and money, the currency sign
// after the amount. The CSV of the same rows stays as written everywhere.
TEST_F(DashboardTest, GermanUserReadsDatesAndFiguresInGerman)
{
    // 6880 more units at 1.0 on 3 July give sales 8 + 6880 = 6888 and revenue 4.8 + 6880 =
    // 6884.80. German grouping writes them as "6.888" and "6.884,80", with the currency sign after
    // a no-break space.
    addSale(100, "2012-07-03", "1", 6880, 1.0);
    const ScopedLocale german("de_DE.UTF-8");
    MDDashboardReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Month);
    ASSERT_EQ(report.rows().size(), 1);
    const MDSale &july = report.rows().first();
    EXPECT_EQ(july.description(), QStringLiteral("Juli 2012"));
    EXPECT_EQ(july.details().front().description(), QStringLiteral("3. Juli 2012"));
    EXPECT_EQ(report.salesCaption(), QStringLiteral("6.888 Sales"));
    EXPECT_EQ(report.revenueCaption(QStringLiteral("$")), QStringLiteral("6.884,80\u00a0$ Revenue"));
    EXPECT_EQ(report.markerTitle(MDDashboardReport::MainGraph, 0, MDFigure::Revenue), QStringLiteral("Juli 2012\n6.884,80"));
    EXPECT_EQ(MDSummaryInfo::summaryInfo(data.queries(), MDSummaryInfo::Long),
              QStringLiteral("5 downloads, 6.888 sales, 2 updates, 1 refunds, 6.884,80\u00a0$"));
    // The CSV still writes day 3's 1.40 − 0.70 + 6880 = 6880.7 in the locale-free form.
    EXPECT_TRUE(MDDashboardExport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, -1)
                    .contains(QStringLiteral("\"6,880.7\"")));
}

TEST_F(DashboardTest, EmptyRangeGivesNoRowsAndZeroCaptions)
{
    MDDashboardReport report;
    // A start after the end yields an empty report, and the captions show zero.
    report.compute(data.queries(), day("2012-07-03"), day("2012-07-01"), MDPeriodGrouping::Day);
    EXPECT_TRUE(report.rows().isEmpty());
    EXPECT_TRUE(report.series().isEmpty());
    EXPECT_EQ(report.downloadsCaption(), QStringLiteral("0 Downloads"));
    EXPECT_EQ(report.revenueCaption(QStringLiteral("€")), QStringLiteral("€%1 Revenue").arg(MDUtilities::moneyString(0)));
}

TEST_F(DashboardTest, ExportIsNewestFirstWithTheRunsFirstDay)
{
    const QString header = csvHeader();
    // Newest day first. Day 3: total 2, refunds 1, sales 1, revenue 1.40 − 0.70 = 0.7.
    EXPECT_EQ(MDDashboardExport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day),
              header + dayLine("2012-07-03", 2, 0, 1, 0, 1, 0.7) + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0)
                  + dayLine("2012-07-01", 14, 5, 0, 2, 7, 4.1));

    // A stored sort of the dashboard's table does not change what the command line writes.
    MDSettings::setFilterValue(QStringLiteral("revenue"), QStringLiteral("Dashboard Details Sorting Column"));
    MDSettings::setFilterValue(false, QStringLiteral("Dashboard Details Sort Order"));

    // One product: the application view's figures, day rows only.
    EXPECT_EQ(MDDashboardExport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, 100),
              header + dayLine("2012-07-03", 1, 0, 1, 0, 0, -0.7) + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0)
                  + dayLine("2012-07-01", 8, 5, 0, 0, 3, 2.1));

    // Week rows: the first row's DATE is the range's start, not the start of its calendar week.
    const QStringList weekLines = MDDashboardExport::csv(data.queries(), day("2012-07-03"), day("2012-07-20"), MDPeriodGrouping::Week)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(weekLines.size(), 3);
    // Lines run newest first, so the last line is the first week, and it starts at the range's 3
    // July.
    EXPECT_TRUE(weekLines.last().startsWith(QStringLiteral("\"2012-07-03\","))) << weekLines.last().toStdString();

    // Month rows sum their days.
    EXPECT_EQ(MDDashboardExport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Month),
              header + dayLine("2012-07-01", 16, 5, 1, 2, 8, 4.8));

    // An empty range: the header alone.
    EXPECT_EQ(MDDashboardExport::csv(data.queries(), day("2012-07-03"), day("2012-07-01"), MDPeriodGrouping::Day), header);
}

TEST_F(DashboardTest, FilterRangeAndSavedChoices)
{
    struct Case {
        const char *what;
        QVariant storedStart;
        QDateTime from;
    };
    // A stored start is used only if it is a date within the sales' range; otherwise the range
    // begins at the first sale. The end is always the newest sale.
    const Case cases[] = {
        {"nothing stored", QVariant(), day("2012-07-01")},
        {"stored before the first sale: ignored", QVariant(day("2012-06-01")), day("2012-07-01")},
        {"stored inside the range", QVariant(day("2012-07-02")), day("2012-07-02")},
        {"not a date: ignored", QVariant(QStringLiteral("soon")), day("2012-07-01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.storedStart.isValid())
            MDSettings::setFilterValue(c.storedStart, QStringLiteral("Dashboard Min Date"));
        MDDashboardFilter filter;
        filter.load(data.figures());
        EXPECT_EQ(filter.fromDate(), c.from);
        EXPECT_EQ(filter.toDate(), day("2012-07-03"));
        EXPECT_EQ(filter.minimumDate(), day("2012-07-01"));
        EXPECT_EQ(filter.maximumDate(), day("2012-07-03"));
    }

    // Stored indices become typed choices; one outside its list selects the first item.
    struct Stored {
        QVariant type, by;
        MDFigure::Kind figure;
        MDPeriodGrouping::GroupBy groupBy;
    };
    // Graph type 4 and grouping 2 map to Revenue and Month, 3 and 1 to Updates and Week. Indices
    // past the list, negative ones and text fall back to Total and Day.
    const Stored stored[] = {
        {QVariant(), QVariant(), MDFigure::Total, MDPeriodGrouping::Day},
        {4, 2, MDFigure::Revenue, MDPeriodGrouping::Month},
        {3, 1, MDFigure::Updates, MDPeriodGrouping::Week},
        {5, 9, MDFigure::Total, MDPeriodGrouping::Day},
        {-1, -1, MDFigure::Total, MDPeriodGrouping::Day},
        {QStringLiteral("x"), QStringLiteral("y"), MDFigure::Total, MDPeriodGrouping::Day},
    };
    for (const Stored &c : stored) {
        SCOPED_TRACE(c.type.toString().toStdString());
        // Both keys are cleared each round, so a value stored by an earlier case cannot leak into
        // the next.
        MDSettings::removeFilterValueForKey(QStringLiteral("Dashboard Graph Type"));
        MDSettings::removeFilterValueForKey(QStringLiteral("Dashboard Graph By"));
        if (c.type.isValid())
            MDSettings::setFilterValue(c.type, QStringLiteral("Dashboard Graph Type"));
        if (c.by.isValid())
            MDSettings::setFilterValue(c.by, QStringLiteral("Dashboard Graph By"));
        MDDashboardFilter filter;
        filter.load(data.figures());
        EXPECT_EQ(filter.figure(), c.figure);
        EXPECT_EQ(filter.groupBy(), c.groupBy);
    }

    // Changes are stored as the indices of the lists; the end date is never stored.
    MDDashboardFilter filter;
    filter.load(data.figures());
    filter.setFigure(MDFigure::Revenue);
    filter.setGroupBy(MDPeriodGrouping::Month);
    filter.setDates(day("2012-07-02"), day("2012-07-02"));
    // The setters store their values at once, without any further call, and the stored values are
    // list indices.
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Dashboard Graph Type")), QVariant(4));
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Dashboard Graph By")), QVariant(2));
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Dashboard Min Date")).toDateTime(), day("2012-07-02"));

    // New data: the end of the range follows the newest sale, whatever the user chose.
    addSale(100, "2012-07-09", "1", 1, 0.7);
    // A sale on 9 July moves the end to the new newest day. The stored start, figure and grouping
    // are kept.
    filter.load(data.figures());
    EXPECT_EQ(filter.fromDate(), day("2012-07-02"));
    EXPECT_EQ(filter.toDate(), day("2012-07-09"));
    EXPECT_EQ(filter.figure(), MDFigure::Revenue);
    EXPECT_EQ(filter.groupBy(), MDPeriodGrouping::Month);
}
