/*
 * Checks that one date range's revenue comes out equal, to the cent, from every report and from
 * the command-line tool. Four products and ten sales lines in six currencies are added, each with
 * its dollar value per unit, and the expected figure is the sum of units times dollars. Each
 * report is computed over the same range with its own grouping, and each total is gathered into a
 * list of named paths. The command-line tool runs as a child process on the same dates, and every
 * path is finally compared with the expected sum after both are rounded to cents.
 */
#include "moneycomparefixture.h"

#include "viewmodels/mdcomparereport.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdgeographyreport.h"
#include "viewmodels/mdmoneyreport.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdsummaryinfo.h"

#include "platform/settings.h"
#include "storage/mdutilities.h"

#include <QProcess>

#include <cmath>

namespace {

qint64 cents(double amount)
{
    // Rounds to the nearest cent, so sums that differ only by floating-point noise compare equal;
    // 71.2003 becomes 7120.
    return std::llround(amount * 100.0);
}

// The revenue column of `mardel-cli totals`: the last of its tab-separated fields.
double cliTotal(const QString &from, const QString &to, QString *error)
{
    QProcess process;
    process.start(QStringLiteral(MARDEL_CLI_PATH), {QStringLiteral("totals"), QStringLiteral("--from"), from,
                                                    QStringLiteral("--to"), to});
    // Closing stdin keeps the tool from waiting on input.
    process.closeWriteChannel();
    // On a timeout after one minute or on a non-zero exit, stderr is handed back through error and
    // NaN is returned.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return std::nan("");
    }
    const QStringList fields = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('\t'));
    return fields.last().toDouble();
}

} // namespace

using RevenueAgreementTest = MoneyCompareTest;

// One range's revenue through every path that shows it: the figure sets (dashboard, summary
// line, Money graph, Geography, Compare, the command line) and the revenue group (regions and
// earning currencies) count the same lines, Mac in-app purchases and refunds included.
TEST_F(RevenueAgreementTest, EveryPathGivesTheSameRevenueToTheCent)
{
    addProduct(1, "Atlas", "iphone");
    addProduct(2, "Atlas Mac", "mac");
    addProduct(3, "Atlas Maps", "in-app");  // sold in the Mac App Store: type "FI1"
    addProduct(4, "Atlas Pro", "subscription");

    // Proceeds in each report currency and what one unit brings in dollars.
    struct Line {
        qint64 product;
        const char *date;
        const char *type;
        int units;
        double royalty;
        const char *currency;
        const char *country;
        double dollars;
    };
    // Each dollars value is the royalty times its currency's rate below: 0.63 EUR × 1.32 = 0.8316,
    // and 390 JPY × 0.0116 = 4.524.
    const Line lines[] = {
        {1, "2012-12-30", "1", 13, 0.70, "USD", "US", 0.70},
        {1, "2012-12-30", "1", -2, 0.70, "USD", "US", 0.70},   // refunds subtract
        {1, "2012-12-30", "1", 40, 0.00, "USD", "BR", 0.00},   // free downloads
        {1, "2012-12-31", "7", 9, 0.00, "EUR", "DE", 0.00},    // an update
        {1, "2012-12-31", "1", 7, 0.63, "EUR", "FR", 0.8316},
        {2, "2012-12-31", "F1", 3, 4.20, "GBP", "GB", 6.762},
        {2, "2013-01-01", "F1", 2, 390, "JPY", "JP", 4.524},
        {3, "2013-01-01", "FI1", 11, 1.05, "CAD", "CA", 1.0605},
        {3, "2013-01-02", "FI1", 5, 0.70, "USD", "MX", 0.70},
        {4, "2013-01-02", "IA9", 6, 2.10, "AUD", "AU", 2.1966},
    };
    const QHash<QString, double> dollarsPer = {{"USD", 1.0},   {"EUR", 1.32},   {"GBP", 1.61},
                                               {"JPY", 0.0116}, {"CAD", 1.01}, {"AUD", 1.046}};
    // The expected total is 71.2003: 9.10 − 1.40 + 5.8212 + 20.286 + 9.048 + 11.6655 + 3.50 +
    // 13.1796. The free lines and the update line add nothing.
    double expected = 0;
    for (const Line &l : lines) {
        addLine(l.product, l.date, l.type, l.units, l.royalty, l.currency, l.country, l.dollars);
        expected += l.units * l.dollars;
    }
    data.references().reload();
    Settings::setValue(QStringLiteral("Currency"), 0);
    Settings::sync();

    // The range covers all ten lines and crosses a month and a year change, while the reports
    // below group by week, month or day.
    const QDateTime from = day(2012, 12, 30), to = day(2013, 1, 2);
    QList<QPair<const char *, double>> paths;

    MDDashboardReport dashboard;
    dashboard.compute(data.queries(), from, to, MDPeriodGrouping::Week, -1, false);
    paths << qMakePair("dashboard", dashboard.revenueSum());

    MDMoneyReport money;
    money.compute(data.queries(), from, to, MDPeriodGrouping::Month);
    double graph = 0;
    for (double value : money.values())
        graph += value;
    paths << qMakePair("Money graph", graph);
    paths << qMakePair("regions total", money.regionAmount(MDMoneyReport::AllRegions));
    // Each currency's own amount times its rate gives dollars again: 7 × 0.63 = 4.41 EUR, and 4.41
    // × 1.32 = 5.8212.
    double converted = 0;
    for (const QString &code : MDMoneyReport::currencyCodes())
        converted += money.currencyAmount(code) * dollarsPer.value(code);
    paths << qMakePair("currencies converted back", converted);

    MDGeographyReport geography;
    geography.compute(data.queries(), from, to);
    double countries = 0;
    for (const MDCountrySale &country : geography.rows())
        countries += country.revenue();
    paths << qMakePair("Geography's countries", countries);

    QSet<QString> revenueSeries;
    for (qint64 product : {1, 2, 3, 4})
        revenueSeries << MDCompareSeries::keyFor(product, MDFigure::graphType(MDFigure::Revenue));
    MDCompareReport compare;
    compare.compute(data.queries(), from, to, MDPeriodGrouping::Day,
                    MDCompareReport::selectedSeries(MDCompareReport::allSeries(data.references()), revenueSeries));
    // Exactly four revenue series, one per product, must be present before their graph values and
    // pie slices are summed.
    ASSERT_EQ(compare.graphs().size(), 4);
    double compared = 0, sliced = 0;
    for (int g = 0; g < compare.graphs().size(); ++g) {
        for (double value : compare.graphs().at(g))
            compared += value;
        sliced += compare.charts().at(g);
    }
    paths << qMakePair("Compare's series", compared) << qMakePair("Compare's slices", sliced);

    // The whole database is this range: the summary line's total is the range's.
    paths << qMakePair("summary line", data.figures().totalSale().revenue());
    // The long summary must end with the expected total in currency format.
    EXPECT_TRUE(MDSummaryInfo::summaryInfo(data.queries(), MDSummaryInfo::Long).endsWith(MDUtilities::currencyString(expected)))
        << MDSummaryInfo::summaryInfo(data.queries(), MDSummaryInfo::Long).toStdString();

    QString error;
    paths << qMakePair("mardel-cli totals", cliTotal(QStringLiteral("2012-12-30"), QStringLiteral("2013-01-02"), &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Each failure names its path and both amounts.
    for (const auto &[path, revenue] : std::as_const(paths))
        EXPECT_EQ(cents(revenue), cents(expected)) << path << ": " << revenue << " against " << expected;
}
