/*
 * Drives the dashboard controller against the shared fixture's sales for 1 to 3 July 2012. Each
 * test checks what reaches its graphs, its details table, its CSV export, its filter popover and
 * its printouts. Each test builds a controller on data.queries() and calls restoreSettings()
 * first, which sets the filter range and type. refresh() then computes the report, and
 * dashboardView() creates the widgets only when asked. The filter's change methods recompute at
 * once, so assertions right after them read the new figures without another refresh.
 */
#include "../viewmodels/dashboardfixture.h"

#include "views/mddashboardcontroller.h"
#include "views/mddashboardfiltercontroller.h"
#include "views/mddashboardview.h"
#include "views/mddetailscontroller.h"
#include "views/mdpopover.h"
#include "views/mdprinter.h"

#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace {

// Returns the file's text decoded as UTF-8, or an empty string when the file cannot be opened, so
// a missing export fails the comparison instead of aborting the test.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST_F(DashboardTest, ComputesWithoutWidgetsAndShowsTheReportWhenTheViewIsMade)
{
    MDDashboardController dashboard(data.queries());
    // With nothing stored, the range becomes 1 to 3 July; the end follows the newest sale, as the
    // saved-choices test shows with a later sale.
    dashboard.restoreSettings();
    EXPECT_EQ(dashboard.filter()->fromDate(), day("2012-07-01"));
    EXPECT_EQ(dashboard.filter()->toDate(), day("2012-07-03"));
    dashboard.refresh();
    EXPECT_FALSE(dashboard.isViewLoaded()) << "computing makes no widget";
    // One row per day of the range, including 2 July, which has no sales.
    ASSERT_EQ(dashboard.report().rows().size(), 3);
    // The details controller lists newest first, so its first sale is the last day of the range.
    EXPECT_EQ(dashboard.detailsController()->sales().first().date(), day("2012-07-03"));

    // The view made afterwards shows what was computed before it existed.
    MDDashboardView *view = dashboard.dashboardView();
    // 4.8 is the range's revenue: 4.1 on 1 July, 0 on 2 July and 0.7 on 3 July.
    EXPECT_EQ(view->revenueGraph()->info(), QStringLiteral("$%1 Revenue").arg(MDUtilities::moneyString(4.8)));
    // 8 = 7 sales on 1 July + 0 on 2 July + 1 on 3 July.
    EXPECT_EQ(view->salesGraph()->info(), QStringLiteral("8 Sales"));
    // Three rows are far under the 70-row limit checked in the next tests, so bullets are drawn at
    // width 1.8.
    EXPECT_TRUE(view->mainGraph()->drawBullets());
    EXPECT_DOUBLE_EQ(view->mainGraph()->lineWidth(), 1.8);
    EXPECT_FALSE(view->filterButton()->text().isEmpty());
    // The details table is newest first; the graphs stay in date order.
    EXPECT_EQ(view->mainGraph()->series().first(), QStringLiteral("Jul 1, 2012"));
    EXPECT_EQ(view->detailsOutline()->model()->rowCount(), 3);

    // A day opens to the products that sold that day, read when it is opened; a day without
    // sales does not open.
    const QAbstractItemModel *model = view->detailsOutline()->model();
    // Row 0 is 3 July, the newest day, which sold two products.
    const QModelIndex newest = model->index(0, 0);
    EXPECT_TRUE(model->hasChildren(newest));
    ASSERT_EQ(model->rowCount(newest), 2);
    // Column 1 of a child row holds the product name, and each child reports its day row as
    // parent.
    EXPECT_EQ(model->index(1, 1, newest).data().toString(), QStringLiteral("Zeta"));
    EXPECT_EQ(model->parent(model->index(1, 1, newest)), newest);
    // Row 1 is 2 July, which had no sales, so it carries ItemNeverHasChildren and reports no rows.
    const QModelIndex quiet = model->index(1, 0);
    EXPECT_FALSE(model->hasChildren(quiet));
    EXPECT_TRUE(model->flags(quiet) & Qt::ItemNeverHasChildren);
    EXPECT_EQ(model->rowCount(quiet), 0);
    // Sorted anew, every row opens to its own day's products.
    dashboard.detailsController()->sortByColumn(QStringLiteral("total"));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString date = dashboard.detailsController()->sales().at(row).date().toString(Qt::ISODate);
        // Expected: 3 products on 1 July, 2 on 3 July and none on 2 July. startsWith is used
        // because the ISO string of a date-time carries its time as well.
        EXPECT_EQ(model->rowCount(index), date.startsWith(QLatin1String("2012-07-01")) ? 3 : date.startsWith(QLatin1String("2012-07-03")) ? 2 : 0)
            << date.toStdString();
    }

    // Week grouping reaches the graphs.
    dashboard.filter()->changeBy(MDPeriodGrouping::Week);
    EXPECT_EQ(view->mainGraph()->series(), dashboard.report().series());
}

TEST_F(DashboardTest, GraphTypeChoosesTheMainFigureAndItsFormat)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    dashboard.refresh();
    MDDashboardView *view = dashboard.dashboardView();
    MDGraphView *main = view->mainGraph();

    // Choosing Revenue stores 4 under the graph-type key and switches the main graph to money
    // values, with 4.1 for 1 July.
    dashboard.filter()->changeType(MDFigure::Revenue);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Dashboard Graph Type")), 4);
    EXPECT_EQ(main->valuesOfGraph(0).size(), 3);
    EXPECT_NEAR(main->valuesOfGraph(0).at(0), 4.1, 1e-9);
    EXPECT_EQ(main->formatValue(1234.5), MDUtilities::moneyString(1234.5));
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(main, 0, 0),
              QStringLiteral("Jul 1, 2012\n%1").arg(MDUtilities::moneyString(4.1)));

    // Sales gives the per-day counts 7, 0, 1, formatted with countString.
    dashboard.filter()->changeType(MDFigure::Sales);
    EXPECT_EQ(main->valuesOfGraph(0), (QList<double>{7, 0, 1}));
    EXPECT_EQ(main->formatValue(1234), MDUtilities::countString(1234));
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(main, 0, 0), QStringLiteral("Jul 1, 2012\n7"));

    // The small graphs show their fixed figure, and no value in their marker.
    EXPECT_EQ(view->updatesGraph()->valuesOfGraph(0), (QList<double>{2, 0, 0}));
    EXPECT_EQ(view->downloadsGraph()->valuesOfGraph(0), (QList<double>{5, 0, 0}));
    // For a small graph the marker title is the date followed by an empty second line.
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(view->salesGraph(), 0, 2), QStringLiteral("Jul 3, 2012\n"));
    EXPECT_EQ(view->revenueGraph()->formatValue(2.5), MDUtilities::moneyString(2.5));
}

TEST_F(DashboardTest, BulletsAndLineWidthFollowTheRowCount)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    MDGraphView *main = dashboard.dashboardView()->mainGraph();
    struct Case {
        int days;
        bool bullets;
        qreal width;
    };
    // 69 rows still draw bullets at width 1.8; from 70 rows the bullets go and the line thins to
    // 1.4.
    for (const Case &c : {Case{1, true, 1.8}, Case{69, true, 1.8}, Case{70, false, 1.4}}) {
        // The end is the start plus days − 1, so the 70-day case runs from 1 July to 8 September
        // 2012.
        dashboard.filter()->changeDate(day("2012-07-01"), MDDate::dateByAddingDays(day("2012-07-01"), c.days - 1));
        ASSERT_EQ(dashboard.report().rows().size(), c.days);
        EXPECT_EQ(main->drawBullets(), c.bullets) << c.days;
        EXPECT_DOUBLE_EQ(main->lineWidth(), c.width) << c.days;
    }
}

TEST_F(DashboardTest, CsvFollowsTheTableOrderAndMatchesTheCommandLineText)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    dashboard.refresh();

    const QString header = csvHeader();
    // The rows come in the details table's default order, newest first. In each day line the first
    // count is the sum of the next four, e.g. 14 = 5 + 0 + 2 + 7 and 2 = 0 + 1 + 0 + 1.
    const QString newestFirst = header + dayLine("2012-07-03", 2, 0, 1, 0, 1, 0.7) + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0)
                                + dayLine("2012-07-01", 14, 5, 0, 2, 7, 4.1);
    EXPECT_EQ(dashboard.csv(), newestFirst);
    EXPECT_EQ(MDDashboardExport::csv(data.queries(), day("2012-07-01"), day("2012-07-03"), MDPeriodGrouping::Day), newestFirst)
        << "the command line writes what the view exports";

    // Sorting by revenue orders the days 4.1, 0.7, 0. The written file follows that order, while
    // the report's series stay in date order.
    dashboard.detailsController()->sortByColumn(QStringLiteral("revenue"));
    const QString byRevenue = header + dayLine("2012-07-01", 14, 5, 0, 2, 7, 4.1) + dayLine("2012-07-03", 2, 0, 1, 0, 1, 0.7)
                              + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dashboard.csv"));
    ASSERT_TRUE(dashboard.exportToFile(path));
    EXPECT_EQ(readAll(path), byRevenue);
    EXPECT_EQ(dashboard.report().series().first(), QStringLiteral("Jul 1, 2012")) << "the graphs keep date order";
}

TEST_F(DashboardTest, EmptyRangeGivesEmptyGraphsZeroCaptionsAndAnEmptyTable)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    // A start after the end gives no rows; the captions then show zero instead of disappearing.
    dashboard.filter()->changeDate(day("2012-07-03"), day("2012-07-01"));
    EXPECT_TRUE(dashboard.report().rows().isEmpty());
    EXPECT_EQ(dashboard.detailsController()->rowCount(), 0);
    EXPECT_EQ(dashboard.dashboardView()->mainGraph()->series(), QStringList());
    EXPECT_EQ(dashboard.dashboardView()->downloadsGraph()->info(), QStringLiteral("0 Downloads"));
    EXPECT_EQ(dashboard.dashboardView()->revenueGraph()->info(), QStringLiteral("$%1 Revenue").arg(MDUtilities::moneyString(0)));
}

TEST_F(DashboardTest, SavedChoicesAndTheViewSwitch)
{
    // Stored 3 selects Updates, 9 is past the end of the grouping list, and 1 opens the details
    // segment.
    MDSettings::setFilterValue(3, QStringLiteral("Dashboard Graph Type"));
    MDSettings::setFilterValue(9, QStringLiteral("Dashboard Graph By"));
    MDSettings::setFilterValue(1, QStringLiteral("Dashboard View Index"));
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    EXPECT_EQ(dashboard.filter()->type(), MDFigure::Updates);
    EXPECT_EQ(dashboard.filter()->groupBy(), MDPeriodGrouping::Day) << "an index beyond the list selects the first item";
    EXPECT_EQ(dashboard.viewIndex(), 1);
    // Segment 1 prints the details outline and segment 0 the graphs part; changeView stores the
    // new index.
    EXPECT_EQ(dashboard.printableView(), dashboard.dashboardView()->detailsOutline());
    dashboard.changeView(0);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Dashboard View Index"), -1), 0);
    EXPECT_EQ(dashboard.printableView(), dashboard.dashboardView()->graphsPart());

    // New data: the end of the range follows the newest sale, whatever the user chose.
    dashboard.filter()->changeDate(day("2012-07-02"), day("2012-07-02"));
    addSale(100, "2012-07-09", "1", 1, 0.7);
    dashboard.restoreSettings();
    EXPECT_EQ(dashboard.filter()->fromDate(), day("2012-07-02"));
    EXPECT_EQ(dashboard.filter()->toDate(), day("2012-07-09"));
}

TEST_F(DashboardTest, FilterButtonTogglesThePopover)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    QWidget *view = dashboard.view();
    // The view is sized and shown so that the button and the view's corner have screen positions
    // to press at.
    view->resize(900, 600);
    view->show();
    QToolButton *button = dashboard.dashboardView()->filterButton();
    EXPECT_FALSE(button->text().isEmpty());

    // showFilter toggles: a second call with the same anchor hides the popover, and clicking the
    // button opens it again.
    dashboard.showFilter(button);
    EXPECT_TRUE(dashboard.isFilterShown());
    dashboard.showFilter(button);
    EXPECT_FALSE(dashboard.isFilterShown());
    button->click();
    EXPECT_TRUE(dashboard.isFilterShown());

    // A press outside closes it; on the button the press goes no further, so it does not reopen.
    MDPopover *popover = dashboard.popoverController();
    // Sends a left-button press straight to the popover at a global point, mapping the local
    // position from it. Qt delivers a press outside an open popup to the popup itself.
    auto pressAt = [popover](const QPoint &global) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(popover->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(popover, &press);
    };
    // A press on the button closes the popover and sets WA_NoMouseReplay, so Qt does not pass the
    // press on to the button, which would reopen it.
    pressAt(button->mapToGlobal(button->rect().center()));
    EXPECT_FALSE(dashboard.isFilterShown());
    EXPECT_TRUE(popover->testAttribute(Qt::WA_NoMouseReplay));
    button->click();
    ASSERT_TRUE(dashboard.isFilterShown());
    // A press near the bottom-right corner of the view, away from the button, closes the popover
    // and leaves replay on.
    pressAt(view->mapToGlobal(QPoint(view->width() - 5, view->height() - 5)));
    EXPECT_FALSE(dashboard.isFilterShown());
    EXPECT_FALSE(popover->testAttribute(Qt::WA_NoMouseReplay)) << "elsewhere the press reaches what is under it";
}

TEST_F(DashboardTest, PrintsBothPartsToPdf)
{
    MDDashboardController dashboard(data.queries());
    dashboard.restoreSettings();
    dashboard.refresh();
    dashboard.view()->resize(900, 600);
    dashboard.view()->show();
    QTemporaryDir dir;
    for (int segment : {0, 1}) {
        dashboard.changeView(segment);
        // Each segment is printed to its own high-resolution PDF file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(segment));
        printer.setOutputFileName(path);
        // The title carries the view name, no product and the shown range.
        ASSERT_TRUE(dashboard.printToPrinter(&printer, {QStringLiteral("Dashboard"), {}, dashboard.shownFromDate(),
                                                         dashboard.shownToDate()}))
            << segment;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << segment;
        const QByteArray pdf = file.readAll();
        // The checks read the raw PDF bytes: a PDF header, more than 1000 bytes, no image object
        // and less than 400 KiB.
        EXPECT_TRUE(pdf.startsWith("%PDF")) << segment;
        EXPECT_GT(pdf.size(), 1000) << segment;
        // The graphs are drawn as lines and text, not as a picture of the screen (which made a
        // page of several megabytes).
        EXPECT_FALSE(pdf.contains("/Subtype /Image")) << segment;
        EXPECT_LT(pdf.size(), 400 * 1024) << segment;
    }
}

// Every page of a printout is headed by the view, the product and the dates.
TEST_F(DashboardTest, PrintedPagesCarryTheViewsTitle)
{
    // The heading joins product and view with an em dash, and the range text joins the two
    // full-month medium dates with an en dash.
    const QDateTime from = MDDate::dateFromDbString(QStringLiteral("2012-11-01"));
    const QDateTime to = MDDate::dateFromDbString(QStringLiteral("2012-12-06"));
    const MDViewTitle title{QStringLiteral("Sales"), QStringLiteral("Harbor Lights"), from, to};
    EXPECT_EQ(title.heading(), QStringLiteral("Harbor Lights — Sales"));
    EXPECT_EQ(title.rangeText(), QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDateWithFullMonth(from),
                                                            MDUtilities::localizedMediumDateWithFullMonth(to)));

    // The header is painted onto a white 800×1100 image so that its drawn extent can be measured
    // against the returned height.
    QImage page(800, 1100, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const qreal height = MDPrinter::paintPageHeader(painter, QRectF(0, 0, 800, 1100), title);
    painter.end();
    ASSERT_GT(height, 20);
    EXPECT_LT(height, 150);
    // Something is drawn above the returned height and nothing below it.
    bool above = false, below = false;
    // Every second pixel in both directions is compared with white, and each non-white one marks
    // either above or below the returned height.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                (y < height ? above : below) = true;
    EXPECT_TRUE(above);
    EXPECT_FALSE(below);

    // A default title draws nothing and takes no height.
    QPainter empty(&page);
    EXPECT_EQ(MDPrinter::paintPageHeader(empty, QRectF(0, 0, 800, 1100), MDViewTitle()), 0);
}
