#include "salesgenerator.h"
#include "../viewmodels/viewsfixture.h"

#include "views/mddashboardcontroller.h"
#include "views/mddashboardfiltercontroller.h"
#include "viewmodels/mddashboardreport.h"
#include "views/mddashboardview.h"

#include "chartkit/mdgraphview.h"

#include <QElapsedTimer>

#include <iostream>

namespace {

// The quickest of a few runs, in milliseconds.
template<typename F>
double fastest(F &&work, int runs = 3)
{
    double best = 1e12;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

// Three years of sales, about a million report lines: the dashboard's day grouping with the
// per-product children costs two grouped statements and a walk over their rows, close to what
// the statements alone cost.
TEST_F(ViewsTest, DashboardRefreshOverThreeYearsUsesTheGroupedPaths)
{
    const int days = 1096, products = 20, countries = 46;
    QElapsedTimer generation;
    generation.start();
    ASSERT_TRUE(generateSales(db, QStringLiteral("2010-01-01"), days, products, countries));
    const double generated = generation.nsecsElapsed() / 1e6;
    data.references().reload();
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM sales"), days * products * countries);

    const QDateTime from = day("2010-01-01"), to = day("2012-12-31");
    const QString fromText = QStringLiteral("2010-01-01"), toText = QStringLiteral("2012-12-31");
    // The bare statements the refresh rests on, stepped to the end with nothing built.
    auto bare = [&] {
        SqlStatement byDay(db, QStringLiteral("SELECT date, ") + MDSalesFigures::figureColumns()
                                   + QStringLiteral("FROM sales WHERE date >= ? AND date <= ? GROUP BY date ORDER BY date"));
        byDay.bind(1, fromText);
        byDay.bind(2, toText);
        while (byDay.next()) {
        }
        SqlStatement byProduct(db, QStringLiteral("SELECT date, apple_id, ") + MDSalesFigures::figureColumns()
                                       + QStringLiteral("FROM sales WHERE date >= ? AND date <= ? GROUP BY date, apple_id"));
        byProduct.bind(1, fromText);
        byProduct.bind(2, toText);
        while (byProduct.next()) {
        }
    };
    bare(); // warm the page cache
    const double bareMs = fastest(bare);

    MDDashboardReport report;
    const double computeMs = fastest([&] { report.compute(data.queries(), from, to, MDPeriodGrouping::Day); });
    ASSERT_EQ(report.rows().size(), days);
    // Each day opens to every product: read when it is opened.
    size_t children = 0;
    for (const MDSale &row : report.rows())
        children += MDDashboardReport::productsOfDay(data.queries(), row.date()).size();
    EXPECT_EQ(children, size_t(days) * products);

    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    dashboard.filter()->changeBy(MDPeriodGrouping::Day);
    ASSERT_EQ(dashboard.filter()->fromDate(), from);
    const double refreshMs = fastest([&] { dashboard.refresh(); });
    const double weekMs = fastest([&] { report.compute(data.queries(), from, to, MDPeriodGrouping::Week); }, 1);
    const double monthMs = fastest([&] { report.compute(data.queries(), from, to, MDPeriodGrouping::Month); }, 1);

    // Painting the main graph of 1,096 points (the chart kit's work, measured for the record).
    MDGraphView *main = dashboard.dashboardView()->mainGraph();
    const double paintMs = fastest([&] { main->renderToImage(QSize(870, 420)); });

    std::cout << "[ timing ] generated " << days * products * countries << " rows in " << generated << " ms\n"
              << "[ timing ] bare grouped statements " << bareMs << " ms\n"
              << "[ timing ] day rows with product children " << computeMs << " ms ("
              << computeMs / bareMs << " x bare)\n"
              << "[ timing ] dashboard refresh (rows, table, graphs) " << refreshMs << " ms ("
              << refreshMs / bareMs << " x bare)\n"
              << "[ timing ] week rows " << weekMs << " ms, month rows " << monthMs << " ms\n"
              << "[ timing ] main graph paint, " << dashboard.report().rows().size() << " points: " << paintMs << " ms\n";
    RecordProperty("bare_ms", int(bareMs));
    RecordProperty("refresh_ms", int(refreshMs));

    // Generous bounds: the machine is shared and the build unoptimised. A query per day or per
    // product would cost tens of times the bare statements.
    EXPECT_LT(computeMs, 2.0 * bareMs + 250);
    EXPECT_LT(refreshMs, 2.5 * bareMs + 400);
}
