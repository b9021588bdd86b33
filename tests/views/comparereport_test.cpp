/*
 * Tests the compare report and its filter over two products. One product, Say "Hi", has a quoted
 * name. Series keys are "product_figure", the figure indexing Total, Downloads, Sales, Updates,
 * Revenue from 0. pick() turns keys into series from the full list, so unknown keys choose
 * nothing. compute() takes the range, grouping and series and yields the points, one list per
 * series, pie slices, titles and CSV. The filter test reads and writes the saved selection,
 * minimum date and grouping through MDSettings.
 */
#include "moneycomparefixture.h"

#include "views/mdcomparefiltercontroller.h"
#include "viewmodels/mdcomparereport.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdsettings.h"

#include "platform/settings.h"
#include "storage/mdutilities.h"

class CompareReportTest : public MoneyCompareTest
{
protected:
    void SetUp() override
    {
        MoneyCompareTest::SetUp();
        addProduct(100, "Say \"Hi\"", "iphone");
        addProduct(200, "Alpha", "mac");
        // Royalty is per unit: 3 × 0.70 = 2.10 of revenue. Below, 1000 × 1.5 = 1500, and the −2
        // refund of Alpha gives −1.40.
        addLine(100, "2012-07-01", "1", 3, 0.7, "USD", "US", 0.70);   // 3 sales
        addLine(100, "2012-07-01", "1", 5, 0.0, "USD", "US", 0.0);    // 5 downloads
        addLine(200, "2012-07-01", "7", 2, 0.0, "USD", "US", 0.0);    // 2 updates
        addLine(100, "2012-07-03", "1", 1000, 1.5, "USD", "US", 1.5); // 1000 sales
        addLine(200, "2012-07-03", "1", -2, 0.7, "USD", "US", 0.7);   // refunds only
        data.references().reload();
    }

    // Builds the selection from the keys and keeps only the series whose keys are in it.
    QList<MDCompareSeries> pick(std::initializer_list<const char *> keys) const
    {
        QSet<QString> selection;
        for (const char *key : keys)
            selection.insert(QString::fromLatin1(key));
        return MDCompareReport::selectedSeries(MDCompareReport::allSeries(data.references()), selection);
    }
};

TEST_F(CompareReportTest, SeriesFollowTheFiveFiguresInTheirOrder)
{
    EXPECT_EQ(MDCompareSeries::figureNames(), (QStringList{"Total", "Downloads", "Sales", "Updates", "Revenue"}));
}

TEST_F(CompareReportTest, PiePercentagesAreSharesOfTheDrawnTotal)
{
    struct Case {
        const char *what;
        QList<double> values;
        QList<double> percentages;
    };
    // A slice's share is its value over the sum of positive values only. For example, 30 of 30 +
    // 10 is 75 %, and a negative or all-zero input gives 0 %.
    const Case cases[] = {
        {"two positive slices", {30, 10}, {75, 25}},
        {"a negative slice draws nothing and takes no share", {30, -10, 10}, {75, 0, 25}},
        {"only a negative slice", {-5}, {0}},
        {"nothing at all", {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<double> got = MDCompareReport::percentages(c.values);
        ASSERT_EQ(got.size(), c.percentages.size());
        for (int i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.percentages[i]);
    }
}

TEST_F(CompareReportTest, SeriesValuesSlicesAndTitlesByDay)
{
    MDCompareReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day,
                   pick({"100_1", "100_4", "200_3", "200_4", "999_0"}));
    // In the list's order: products by name, figures in order; the unknown product's key chooses nothing.
    ASSERT_EQ(report.applications().size(), 4);
    EXPECT_EQ(report.applications().at(0).name(), QStringLiteral("Alpha - Updates"));
    EXPECT_EQ(report.applications().at(1).name(), QStringLiteral("Alpha - Revenue"));
    EXPECT_EQ(report.applications().at(2).name(), QStringLiteral("Say \"Hi\" - Downloads"));
    EXPECT_EQ(report.series(), (QStringList{"Jul 1, 2012", "Jul 2, 2012", "Jul 3, 2012"}));
    // Alpha updates by day. Graph 2 is Say "Hi" downloads, and point 2 of graph 3 is its 1500
    // revenue on the 3rd.
    EXPECT_EQ(report.graphs().at(0), (QList<double>{2, 0, 0}));
    EXPECT_EQ(report.graphs().at(2), (QList<double>{5, 0, 0}));
    EXPECT_NEAR(report.graphs().at(3).at(2), 1500.0, 1e-9);
    // Slice 1 is Alpha's revenue over the range: the refund's −1.40.
    EXPECT_NEAR(report.charts().at(1), -1.4, 1e-9);

    // Counts in the count format, revenue in the money format.
    EXPECT_EQ(report.markerTitle(2, 0), QStringLiteral("Jul 1, 2012\n5"));
    EXPECT_EQ(report.markerTitle(3, 2), QStringLiteral("Jul 3, 2012\n") + MDUtilities::moneyString(1500.0));

    // The refunded revenue slice draws nothing and shows 0 %; the others share what is drawn.
    EXPECT_EQ(report.drawnValue(1), 0.0);
    EXPECT_EQ(report.legendTitle(1), MDCsv::decimalString(-1.4) + QStringLiteral(" (0.00%)"));
    // The drawn total omits the negative slice: Alpha updates 2, Say "Hi" downloads 5, and its
    // revenue 2.10 + 1500.
    const double drawn = 2 + 5 + 1502.1;
    EXPECT_EQ(report.legendTitle(2), QStringLiteral("5 (%1%)").arg(QString::asprintf("%.2f", 5 / drawn * 100)));
    EXPECT_EQ(report.pieMarkerTitle(0), QStringLiteral("2\n%1%").arg(QString::asprintf("%.2f", 2 / drawn * 100)));
}

TEST_F(CompareReportTest, CsvQuotesNamesAndWritesCountsAndRevenue)
{
    MDCompareReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, pick({"100_2", "100_4"}));
    // Names double their quotes inside quoted fields. Days without sales still get a line of
    // zeros.
    const QString expected = QStringLiteral("\"DATE\",\"Say \"\"Hi\"\" - Sales\",\"Say \"\"Hi\"\" - Revenue\"\n")
                             + MDCsv::line({"Jul 1, 2012", "3", MDCsv::decimalString(2.1)})
                             + MDCsv::line({"Jul 2, 2012", "0", "0"})
                             + MDCsv::line({"Jul 3, 2012", "1000", MDCsv::decimalString(1500.0)});
    EXPECT_EQ(report.csv(), expected);
    // The static form takes keys in any order and writes the series in list order, matching the
    // computed CSV.
    EXPECT_EQ(MDCompareReport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day,
                                   {QStringLiteral("100_4"), QStringLiteral("100_2")}),
              expected);

    MDCompareReport none;
    none.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, {});
    // With no series the file is just the date header.
    EXPECT_EQ(none.csv(), QStringLiteral("\"DATE\"\n"));

    // A German user reads German labels and figures; the file is the same as everywhere.
    const ScopedLocale german("de_DE.UTF-8");
    MDCompareReport inGerman;
    inGerman.compute(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day, pick({"100_2", "100_4"}));
    EXPECT_EQ(inGerman.series(), (QStringList{"1. Juli 2012", "2. Juli 2012", "3. Juli 2012"}));
    EXPECT_EQ(inGerman.markerTitle(1, 2), QStringLiteral("3. Juli 2012\n1.500,00"));
    // Sales 3 + 1000 = 1003 and revenue 1502.10 share 2505.10: 40.04 % and 59.96 %. Labels use
    // German formatting, while the CSV stays identical.
    EXPECT_EQ(inGerman.legendTitle(0), QStringLiteral("1.003 (40,04%)"));
    EXPECT_EQ(inGerman.legendTitle(1), QStringLiteral("1.502,1 (59,96%)"));
    EXPECT_EQ(inGerman.csv(), expected);
}

TEST_F(CompareReportTest, MonthPointsUseTheUsersMonthNames)
{
    MDCompareReport report;
    // Month points: June has no lines and July totals 3 + 5 + 1000 = 1008 units of product 100.
    report.compute(data.queries(), day("2012-06-20"), day("2012-07-03"), MDPeriodGrouping::Month, pick({"100_0"}));
    EXPECT_EQ(report.series(), (QStringList{"June 2012", "July 2012"}));
    EXPECT_EQ(report.graphs().at(0), (QList<double>{0, 1008}));
    EXPECT_EQ(report.charts().at(0), 1008);
}

TEST_F(CompareReportTest, FilterKeepsTheSelectionInItsSavedMap)
{
    MDSettings::setFilterValue(QVariantMap{{"200_3", true}, {"999_1", true}}, QStringLiteral("Compare Selection"));
    MDSettings::setFilterValue(day("2012-06-01"), QStringLiteral("Compare Min Date"));
    MDSettings::setFilterValue(5, QStringLiteral("Compare Graph By"));
    MDCompareFilterController filter(data.queries());
    filter.restoreSettings();
    // The products by name, each with the five figures.
    ASSERT_EQ(filter.applications().size(), 10);
    EXPECT_EQ(filter.applications().at(0).key(), QStringLiteral("200_0"));
    // The saved 1 June is before the first sale, so the restored start date is 1 July. The
    // grouping value 5 reads as 0.
    EXPECT_EQ(filter.fromDate(), day("2012-07-01"));
    EXPECT_EQ(filter.groupBy(), 0);
    ASSERT_EQ(filter.selectedSeries().size(), 1);
    // Only the key of an existing product becomes a selected series, though 999_1 stays saved.
    EXPECT_EQ(filter.selectedSeries().at(0).key(), QStringLiteral("200_3"));

    // Index 9 is Say "Hi" Revenue (100_4) and index 3 is Alpha Updates (200_3). Each change is
    // written to the saved map at once.
    filter.setSeriesSelected(5 + 4, true); // revenue of the second product by name
    filter.setSeriesSelected(3, false);
    const QVariantMap saved = MDSettings::filterValueForKey(QStringLiteral("Compare Selection")).toMap();
    // A key of a product that is gone stays; the unchecked one goes at once.
    EXPECT_EQ(saved.keys(), (QStringList{"100_4", "999_1"}));

    MDSettings::setFilterValue(day("2012-07-02"), QStringLiteral("Compare Min Date"));
    filter.restoreSettings();
    // A saved date within the data is restored unchanged.
    EXPECT_EQ(filter.fromDate(), day("2012-07-02"));
}
