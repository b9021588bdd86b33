/*
 * Tests MDMoneyReport in two ways: its static helpers on hand-built days and amounts, and its
 * compute step over rows written by the fixture. For compute it checks graph points, labels,
 * region sums, earning currencies and zero formatting. Where the data layer has matching totals,
 * the report is compared with them. The last tests cover MDMoneyFilterController, which turns
 * saved filter values into a product, grouping and date range, and writes the user's choices back.
 */
#include "moneycomparefixture.h"

#include "views/mdmoneyfiltercontroller.h"
#include "viewmodels/mdmoneyreport.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdsettings.h"

#include "platform/settings.h"
#include "storage/mdutilities.h"

namespace {

// Builds day entries that carry only a date and a revenue, in the order given; graphPoints reads
// nothing else.
QList<MDSale> days(std::initializer_list<std::pair<const char *, double>> entries)
{
    QList<MDSale> list;
    for (const auto &[date, revenue] : entries) {
        MDSale sale;
        sale.setDate(MDDate::dateFromDbString(QString::fromLatin1(date)));
        sale.setRevenue(revenue);
        list << sale;
    }
    return list;
}

} // namespace

using MoneyReportTest = MoneyCompareTest;

TEST_F(MoneyReportTest, GraphPointsKeepPeriodsApartOverMissingDays)
{
    struct Case {
        const char *what;
        int groupBy;
        QList<MDSale> days;
        QList<std::pair<const char *, const char *>> runs; // first and last day of each point
        QList<double> values;
    };
    // A point runs from the first to the last day with sales inside its period, not over the
    // calendar period. Periods with no sales, like February in the fourth case, give no point at
    // all.
    const Case cases[] = {
        {"two Marches a year apart, by month", MDPeriodGrouping::Month,
         days({{"2011-03-10", 1.0}, {"2011-03-20", 2.0}, {"2012-03-05", 4.0}}),
         {{"2011-03-10", "2011-03-20"}, {"2012-03-05", "2012-03-05"}}, {3.0, 4.0}},
        {"the same week number a year apart, by week", MDPeriodGrouping::Week,
         days({{"2011-03-09", 1.0}, {"2012-03-07", 2.0}}),
         {{"2011-03-09", "2011-03-09"}, {"2012-03-07", "2012-03-07"}}, {1.0, 2.0}},
        {"Monday and Tuesday, then Friday of the next week", MDPeriodGrouping::Week,
         days({{"2012-07-09", 1.0}, {"2012-07-10", 2.0}, {"2012-07-20", 4.0}}),
         {{"2012-07-09", "2012-07-10"}, {"2012-07-20", "2012-07-20"}}, {3.0, 4.0}},
        {"January and March only, by month", MDPeriodGrouping::Month,
         days({{"2012-01-03", 1.5}, {"2012-03-04", 2.5}}),
         {{"2012-01-03", "2012-01-03"}, {"2012-03-04", "2012-03-04"}}, {1.5, 2.5}},
        {"by day, every day a point", MDPeriodGrouping::Day, days({{"2012-01-03", 1.5}, {"2013-03-04", 2.5}}),
         {{"2012-01-03", "2012-01-03"}, {"2013-03-04", "2013-03-04"}}, {1.5, 2.5}},
        {"an unknown grouping", 3, days({{"2012-01-03", 1.5}}), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument is the current year, 2012, which decides whether labels show the year.
        const auto points = MDMoneyReport::graphPoints(c.days, c.groupBy, 2012);
        ASSERT_EQ(points.size(), c.runs.size());
        for (int i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].start, day(c.runs[i].first));
            EXPECT_EQ(points[i].end, day(c.runs[i].second));
            EXPECT_DOUBLE_EQ(points[i].value, c.values[i]);
        }
    }
}

// Labels name the year unless all the days with sales lie in the current year; then two Marches
// (or two July 9ths) can be told apart.
TEST_F(MoneyReportTest, LabelsFollowTheYearAndGrouping)
{
    struct Case {
        const char *what;
        int groupBy;
        QList<MDSale> days;
        QStringList labels;
    };
    // The week label gives the range of days with sales, not the week's bounds, and adds the year
    // because 2011 is not the current year.
    const Case cases[] = {
        {"days of the current year", MDPeriodGrouping::Day, days({{"2012-07-09", 1}, {"2012-07-10", 1}}),
         {"July 9", "July 10"}},
        {"days of two years", MDPeriodGrouping::Day, days({{"2011-07-09", 1}, {"2012-07-09", 1}}),
         {"July 9, 2011", "July 9, 2012"}},
        {"months of two years", MDPeriodGrouping::Month, days({{"2011-03-10", 1}, {"2012-03-05", 1}}),
         {"March 2011", "March 2012"}},
        {"months of the current year", MDPeriodGrouping::Month, days({{"2012-03-10", 1}, {"2012-04-05", 1}}),
         {"March", "April"}},
        {"a week of another year", MDPeriodGrouping::Week, days({{"2011-07-11", 1}, {"2011-07-12", 1}}),
         {"11 - 12 July, 2011"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList labels;
        for (const MDMoneyReport::Point &point : MDMoneyReport::graphPoints(c.days, c.groupBy, 2012))
            labels << point.label;
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(MoneyReportTest, RegionsAddUpWithTheRestOfTheWorldSummedFromItsOwnCountries)
{
    addProduct(1, "Zeta", "iphone");
    addProduct(2, "Coins", "in-app");
    // Region amounts are units × display amount, for example 10 × 0.70 = 7.00. Americas sums to
    // 7.00 + 2.10 + 6.30 = 15.40.
    addLine(1, "2012-07-01", "1", 10, 0.7, "USD", "US", 0.70);   // Americas 7.00
    addLine(1, "2012-07-01", "1", 3, 0.7, "USD", "BR", 0.70);    // Americas 2.10
    addLine(1, "2012-07-01", "1", 2, 0.6, "EUR", "DE", 0.85);    // Europe 1.70
    addLine(1, "2012-07-01", "1", 1, 0.7, "CAD", "CA", 0.71);    // Canada
    addLine(1, "2012-07-02", "1", 4, 0.7, "AUD", "AU", 0.66);    // Australia 2.64
    addLine(2, "2012-07-02", "IA1", 5, 0.5, "GBP", "GB", 0.80);  // United Kingdom 4.00
    // MX and CH fall into the rest of the world: 2 × 0.60 + 1 × 0.90 = 2.10.
    addLine(1, "2012-07-02", "1", 1, 85, "JPY", "JP", 1.05);     // Japan
    addLine(1, "2012-07-02", "1", 2, 9.0, "MXN", "MX", 0.60);    // rest 1.20
    addLine(1, "2012-07-02", "1", 1, 0.8, "CHF", "CH", 0.90);    // rest 0.90
    addLine(1, "2012-07-02", "FI1", 9, 0.7, "USD", "US", 0.70);  // Americas 6.30: a Mac in-app purchase
    // A line with zero royalty adds nothing to any region.
    addLine(1, "2012-07-02", "7", 9, 0.0, "USD", "CN", 0.0);     // an update: nothing
    data.references().reload();

    struct Case {
        const char *what;
        qint64 product;
        // Listed in the order the loop walks Region from 0. The last entry is the all-regions
        // total: 15.40 + 1.70 + 0.71 + 2.64 + 4.00 + 1.05 + 2.10 = 27.60.
        double amounts[MDMoneyReport::RegionCount];
    };
    const Case cases[] = {
        {"all products", -1, {15.40, 1.70, 0.71, 2.64, 4.00, 1.05, 2.10, 27.60}},
        {"one application", 1, {15.40, 1.70, 0.71, 2.64, 0.00, 1.05, 2.10, 23.60}},
        {"the in-app purchase", 2, {0, 0, 0, 0, 4.00, 0, 0, 4.00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MDMoneyReport report;
        // The range includes both ends, so both days produce points.
        report.compute(data.queries(), day("2012-07-01"), day("2012-07-02"), MDPeriodGrouping::Day, c.product);
        for (int r = 0; r < MDMoneyReport::RegionCount; ++r)
            EXPECT_DOUBLE_EQ(report.regionAmount(MDMoneyReport::Region(r)), c.amounts[r]) << r;
        // The same figures as the data layer's own region totals.
        const double total = c.product < 0 ? data.figures().revenueFromDate(day("2012-07-01"), day("2012-07-02"))
                                           : data.figures().revenueFromDate(day("2012-07-01"), day("2012-07-02"), c.product);
        EXPECT_NEAR(report.regionAmount(MDMoneyReport::AllRegions), total, 1e-9);
        // The graph's days and revenue (every row, not only the revenue group) as the data layer
        // gives them by day.
        const QList<MDSale> byDay = c.product < 0 ? data.figures().salesFromDate(day("2012-07-01"), day("2012-07-02"))
                                                  : data.figures().salesFromDate(day("2012-07-01"), day("2012-07-02"), c.product);
        // There is one point per day with sales, and it matches the data layer's daily list in
        // order and value.
        ASSERT_EQ(report.points().size(), byDay.size());
        for (int i = 0; i < byDay.size(); ++i) {
            EXPECT_EQ(report.points()[i].start, byDay[i].date());
            EXPECT_NEAR(report.points()[i].value, byDay[i].revenue(), 1e-9);
        }
    }
}

TEST_F(MoneyReportTest, RestOfTheWorldThatSoldNothingShowsZeroNeverNegativeCents)
{
    addProduct(1, "Zeta", "iphone");
    // Amounts whose float sum and difference leave a trace below a cent.
    addLine(1, "2012-07-01", "1", 1, 0.1, "USD", "US", 0.1);
    addLine(1, "2012-07-01", "1", 1, 0.2, "EUR", "DE", 0.2);
    addLine(1, "2012-07-01", "1", 1, 0.7, "GBP", "GB", 0.7);
    addLine(1, "2012-07-01", "1", 3, 0.1, "JPY", "JP", 0.1);
    addLine(1, "2012-07-01", "1", 1, 0.3, "AUD", "AU", 0.3);
    // A refund that cancels a sale in one rest-of-the-world country.
    addLine(1, "2012-07-01", "1", 1, 0.33, "CHF", "CH", 0.33);
    addLine(1, "2012-07-01", "1", -1, 0.33, "CHF", "CH", 0.33);
    data.references().reload();

    MDMoneyReport report;
    report.compute(data.queries(), day("2012-07-01"), day("2012-07-01"), MDPeriodGrouping::Day);
    // The exact comparison matters. A float remainder like −1e-17 would fail here, and the signbit
    // check below catches −0.0 as well.
    EXPECT_EQ(report.regionAmount(MDMoneyReport::RestOfWorld), 0.0);
    EXPECT_FALSE(std::signbit(report.regionAmount(MDMoneyReport::RestOfWorld)));
    EXPECT_EQ(MDMoneyReport::regionText(report.regionAmount(MDMoneyReport::RestOfWorld), QStringLiteral("$")),
              QStringLiteral("$") + MDUtilities::moneyString(0.0));
    // cents rounds to whole cents. −0.004 becomes plain 0 with no sign, while −0.006 rounds to
    // −0.01.
    EXPECT_EQ(MDMoneyReport::cents(-0.004), 0.0);
    EXPECT_FALSE(std::signbit(MDMoneyReport::cents(-0.004)));
    EXPECT_DOUBLE_EQ(MDMoneyReport::cents(-0.006), -0.01);
}

TEST_F(MoneyReportTest, EarningCurrenciesMapEachLineThroughItsOwnTierVersion)
{
    addProduct(1, "Zeta", "iphone");
    struct Line {
        const char *date;
        const char *currency;
        int units;
        double royalty;
    };
    struct Case {
        const char *what;
        QList<Line> lines;
        QMap<QString, double> expected;
    };
    // Each line adds units × royalty in its own money. Crowns dated before March 2012 count as
    // euro; from March 2012 they are not listed. Here EUR is 2 × 7 for the February SEK line plus
    // 1 × 5 for the 2011 DKK line, giving 19.
    const Case cases[] = {
        {"Norwegian crowns before March 2012 are paid in euro", {{"2012-02-29", "NOK", 1, 100.0}}, {{"EUR", 100.0}}},
        {"Norwegian crowns from March 2012 are their own money", {{"2012-03-01", "NOK", 1, 100.0}}, {}},
        {"Swedish and Danish crowns alike", {{"2012-02-01", "SEK", 2, 7.0}, {"2012-11-02", "SEK", 2, 7.0},
                                            {"2011-01-01", "DKK", 1, 5.0}, {"2012-06-01", "DKK", 1, 5.0}},
         {{"EUR", 19.0}}},
        {"Mexican pesos counted once, and not as one of the six", {{"2012-03-05", "MXN", 1, 10.0}, {"2013-01-05", "MXN", 1, 10.0}}, {}},
        {"the six, in every version", {{"2011-01-01", "USD", 2, 0.7}, {"2012-04-01", "EUR", 1, 0.6}, {"2013-01-01", "GBP", 1, 0.5},
                                       {"2013-01-01", "JPY", 1, 85.0}, {"2013-01-01", "CAD", 3, 0.7}, {"2012-01-01", "AUD", 1, 0.8},
                                       {"2012-01-01", "NZD", 1, 0.9}},
         {{"USD", 1.4}, {"EUR", 0.6}, {"GBP", 0.5}, {"JPY", 85.0}, {"CAD", 2.1}, {"AUD", 1.7}}},
        {"a refund takes its money back", {{"2013-01-01", "USD", 2, 0.7}, {"2013-01-02", "USD", -1, 0.7}}, {{"USD", 0.7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are cleared for each case so that lines from earlier cases do not add up.
        SqlStatement(db, "DELETE FROM sales").exec();
        for (const Line &line : c.lines)
            addLine(1, line.date, "1", line.units, line.royalty, line.currency, "US", 1.0);
        MDMoneyReport report;
        // The range covers every date used, so only the currency mapping decides the totals.
        report.compute(data.queries(), day("2010-01-01"), day("2014-01-01"), MDPeriodGrouping::Month, 1);
        ASSERT_EQ(report.currencies().keys(), c.expected.keys());
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_NEAR(report.currencyAmount(it.key()), it.value(), 1e-9) << it.key().toStdString();
    }
}

TEST_F(MoneyReportTest, EarningCurrenciesBeforeMarch2012MatchTheVersionTwoTotals)
{
    addProduct(1, "Zeta", "iphone");
    const char *currencies[] = {"USD", "EUR", "GBP", "JPY", "CAD", "AUD", "NOK", "SEK", "DKK", "CHF", "NZD", "MXN"};
    int n = 0;
    for (const char *date : {"2011-03-01", "2011-07-19", "2011-07-20", "2012-02-29"})
        for (const char *currency : currencies) {
            // The units (1 to 3) and royalties (0.5 to 6.5) change from line to line, so a wrong
            // sum or a dropped line would change some total.
            addLine(1, date, "1", 1 + n % 3, 0.5 + n % 7, currency, "US", 1.0);
            ++n;
        }
    MDMoneyReport report;
    report.compute(data.queries(), day("2011-01-01"), day("2012-02-29"), MDPeriodGrouping::Day);
    QMap<QString, double> expected;
    // Before March 2012 the report is expected to equal the data layer's per-currency totals,
    // limited to the report's own six codes.
    const QMap<QString, double> before = data.figures().revenueByCurrenciesFromDate(day("2011-01-01"), day("2012-02-29"));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (MDMoneyReport::currencyCodes().contains(it.key()))
            expected.insert(it.key(), it.value());
    ASSERT_EQ(report.currencies().keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_NEAR(report.currencyAmount(it.key()), it.value(), 1e-9) << it.key().toStdString();
}

TEST_F(MoneyReportTest, RangeWithoutSalesShowsZerosWithTheirSigns)
{
    addProduct(1, "Zeta", "iphone");
    addLine(1, "2012-07-01", "1", 1, 0.7, "USD", "US", 0.7);
    MDMoneyReport report;
    report.compute(data.queries(), day("2013-01-01"), day("2013-02-01"), MDPeriodGrouping::Week);
    // The only sale is in 2012, outside the 2013 range.
    EXPECT_TRUE(report.points().isEmpty());
    for (int r = 0; r < MDMoneyReport::RegionCount; ++r)
        EXPECT_EQ(MDMoneyReport::regionText(report.regionAmount(MDMoneyReport::Region(r)), QStringLiteral("£")),
                  QStringLiteral("£0.00"));
    // The yen has no minor unit.
    const QStringList zeros = {"$0.00", "€0.00", "£0.00", "¥0", "$0.00", "$0.00"};
    for (int c = 0; c < 6; ++c) {
        const QString code = MDMoneyReport::currencyCodes().at(c);
        EXPECT_EQ(MDMoneyReport::currencyText(code, report.currencyAmount(code)), zeros.at(c));
    }
    // Yen is shown without decimals, so .37 is dropped. The other currencies keep two decimals,
    // and thousands are separated by commas.
    EXPECT_EQ(MDMoneyReport::currencyText(QStringLiteral("JPY"), 344759.37), QStringLiteral("¥344,759"));
    EXPECT_EQ(MDMoneyReport::currencyText(QStringLiteral("EUR"), 1234.5), QStringLiteral("€1,234.50"));
    const QString text = report.text(QStringLiteral("$"));
    EXPECT_TRUE(text.contains(QStringLiteral("No sales")));
    EXPECT_TRUE(text.contains(QStringLiteral("Rest of the World")));
}

TEST_F(MoneyReportTest, FilterReadsAndWritesItsSavedChoices)
{
    addProduct(10, "Beta", "iphone");
    addProduct(20, "Delta", "mac");
    addProduct(30, "Coins", "in-app");
    addLine(10, "2012-07-01", "1", 1, 0.7, "USD", "US", 0.7);
    addLine(20, "2012-07-09", "1", 1, 0.7, "USD", "US", 0.7);
    data.references().reload();

    struct Case {
        const char *what;
        QVariantMap saved;
        qint64 product;
        int groupBy;
        const char *from;
    };
    // Without saved values, the range runs from the first to the last day with sales. Unknown
    // products, a grouping outside 0 to 2, and in-app purchases all fall back to all products and
    // grouping 0.
    const Case cases[] = {
        {"nothing saved", {}, -1, 0, "2012-07-01"},
        {"a saved application and grouping", {{"Money App", 20}, {"Money Graph By", 2}}, 20, 2, "2012-07-01"},
        {"an application that is gone, a grouping out of range", {{"Money App", 99}, {"Money Graph By", 7}}, -1, 0, "2012-07-01"},
        {"an in-app purchase is no application here", {{"Money App", 30}, {"Money Graph By", -1}}, -1, 0, "2012-07-01"},
        {"a saved start is taken as it is", {{"Money Min Date", day("2012-06-20")}}, -1, 0, "2012-06-20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the saved filter values so that each case starts only from its own.
        Settings::remove(QStringLiteral("Filters"));
        for (auto it = c.saved.cbegin(); it != c.saved.cend(); ++it)
            MDSettings::setFilterValue(it.value(), it.key());
        MDMoneyFilterController filter(data.queries());
        filter.restoreSettings();
        EXPECT_EQ(filter.product(), c.product);
        EXPECT_EQ(filter.groupBy(), c.groupBy);
        EXPECT_EQ(filter.fromDate(), day(c.from));
        // The end stays at the last sale, July 9, in every case.
        EXPECT_EQ(filter.toDate(), day("2012-07-09"));
    }

    MDMoneyFilterController filter(data.queries());
    filter.restoreSettings();
    // Picking by identifier saves it under "Money App".
    filter.changeApp(20);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Money App"), -1), 20);
    // Place 0 is the all-products choice: it removes the saved value and sets the product to -1.
    filter.changeAppAt(0);
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("Money App")).isValid());
    EXPECT_EQ(filter.product(), -1);
}

TEST_F(MoneyReportTest, ApplicationPickKeepsTheIdentifierShownWhenTheListChanged)
{
    addProduct(10, "Beta", "iphone");
    addProduct(20, "Delta", "mac");
    data.references().reload();
    MDMoneyFilterController filter(data.queries());
    filter.restoreSettings();
    // The choices are all products plus Beta and Delta, as name and identifier pairs.
    ASSERT_EQ(filter.appChoices().size(), 3);
    EXPECT_EQ(filter.appChoices().at(1).second, 10);

    // A job brings a product that sorts first before the user picks "Beta".
    addProduct(5, "Alpha", "iphone");
    data.references().reload();
    // changeAppAt reads the list the filter built on restoreSettings, and the reload does not
    // change it. So place 1 is still Beta, 10, not the newly added Alpha.
    filter.changeAppAt(1);
    EXPECT_EQ(filter.product(), 10);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Money App"), -1), 10);
}
