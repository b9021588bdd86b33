// The Subscriptions view in the window: its row in SUMMARY, the tiles, the four parts, print and
// export, on the small business of subscriptionreportfixture.h.

#include "../viewmodels/subscriptionreportfixture.h"
#include "viewshell.h"

#include "views/mdsubscriptionscontroller.h"
#include "views/mdsubscriptionsfiltercontroller.h"
#include "views/mdsubscriptionsview.h"

#include "chartkit/mdgraphview.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdoutline.h"
#include "viewmodels/mdsettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

using namespace ViewShell;
using Report = MDSubscriptionReport;

// The Subscriptions row comes last among the reports and exists only while subscription reports
// are stored; with that table emptied, a rebuild leaves the four other reports.
TEST_F(SubscriptionReportTest, TheSubscriptionsRowAppearsWithTheFirstReport)
{
    MDOutline outline;
    outline.rebuild(data.references());
    QStringList reports;
    for (const auto &item : outline.reports())
        reports << item->name();
    EXPECT_EQ(reports, (QStringList{"Dashboard", "Geography", "Money", "Compare", "Subscriptions"}));
    EXPECT_EQ(outline.reports().last()->iconName(), QStringLiteral("Subscriptions"));

    ASSERT_TRUE(sqlExec(db, "DELETE FROM subscription_reports"));
    outline.rebuild(data.references());
    EXPECT_EQ(outline.reports().size(), 4);
}

TEST_F(SubscriptionReportTest, TheViewShowsTheFiguresPrintsAndExports)
{
    // The references are reloaded before the menu reads them.
    data.references().reload();
    MDMenuController menu(data.queries());
    // The shell places the sidebar and content in a shown window and wires the export and print
    // actions, so their enabled state can be checked after a row is chosen.
    Shell shell(menu);
    menu.refresh();
    QApplication::processEvents();
    ASSERT_TRUE(selectNamed(menu, QStringLiteral("Subscriptions")));
    auto *controller = qobject_cast<MDSubscriptionsController *>(menu.currentController());
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(shell.printItem->isEnabled());
    EXPECT_TRUE(shell.exportItem->isEnabled());

    // The whole span of the reports: 31 October to 30 November.
    EXPECT_EQ(controller->filter()->fromDate().date(), QDate(2024, 10, 31));
    EXPECT_EQ(controller->filter()->toDate().date(), QDate(2024, 11, 30));
    MDSubscriptionsView *view = controller->subscriptionsView();
    // The tiles show the fixture's figures through the same money and count helpers: 245.50 after
    // the euro sign, and 38 active.
    EXPECT_EQ(view->tileValue(Report::MrrTile)->text(), QStringLiteral("€") + MDUtilities::moneyString(245.50));
    EXPECT_EQ(view->tileValue(Report::ActiveTile)->text(), MDUtilities::countString(38));
    // The notes must mention KZT and the cancellations by reason; the text is printed when the
    // check fails.
    EXPECT_TRUE(view->notes()->text().contains(QStringLiteral("KZT"))) << view->notes()->text().toStdString();
    EXPECT_TRUE(view->notes()->text().contains(QStringLiteral("Cancellations by reason")));
    // One graph per kind and one point per day, 31 from 31 October to 30 November.
    EXPECT_EQ(view->activeGraph()->numberOfGraphs(), Report::KindCount);
    EXPECT_EQ(view->activeGraph()->series().size(), 31);
    // Saves the window at pixel ratios 1 and 2.
    saveBothRatios(shell.window, QStringLiteral("subscriptions-active"));

    controller->changeView(MDSubscriptionsView::MrrPart);
    QApplication::processEvents();
    // This part prints its graph, whose last point is the end figure of 245.50.
    EXPECT_EQ(controller->printableView(), view->mrrGraph());
    EXPECT_NEAR(view->mrrGraph()->valuesOfGraph(0).last(), 245.50, 1e-9);
    saveBothRatios(shell.window, QStringLiteral("subscriptions-mrr"));

    controller->changeView(MDSubscriptionsView::CountriesPart);
    QApplication::processEvents();
    EXPECT_EQ(view->countriesTable()->model()->rowCount(), 4);
    saveBothRatios(shell.window, QStringLiteral("subscriptions-countries"));

    controller->changeView(MDSubscriptionsView::SubscriptionsPart);
    QApplication::processEvents();
    QTreeView *table = view->subscriptionsTable();
    EXPECT_EQ(controller->printableView(), table);
    // Plan 202 is first in the unsorted table.
    ASSERT_EQ(table->model()->rowCount(), 4);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Plan 202"));
    // Sorted by churn, largest first: the weekly plan lost 3 of 12.
    table->sortByColumn(12, Qt::DescendingOrder);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Plan 201"));
    saveBothRatios(shell.window, QStringLiteral("subscriptions-table"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("subscriptions.csv"));
    // The export goes through the menu, which writes the per-subscription CSV of the current
    // controller.
    ASSERT_TRUE(menu.exportCurrentViewToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), controller->report().csv(Report::BySubscription));
    // Printing goes to a PDF in the temporary folder, so no printer is needed.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("subscriptions.pdf")));
    EXPECT_TRUE(controller->printToPrinter(&printer));

    // One subscription from the filter's list: the figures follow.
    auto *products = controller->filter()->window()->findChildren<QComboBox *>().value(1);
    ASSERT_NE(products, nullptr);
    const int yearly = products->findData(qint64(203));
    ASSERT_GT(yearly, 0);
    // Changing the combo updates the tiles at once, to 37.50 for plan 203 alone, and saves the
    // product under the Subscriptions Product key.
    products->setCurrentIndex(yearly);
    EXPECT_EQ(view->tileValue(Report::MrrTile)->text(), QStringLiteral("€") + MDUtilities::moneyString(37.50));
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Subscriptions Product")).toLongLong(), 203);
}

} // namespace
