#include "viewsfixture.h"

#include "viewmodels/mdcsv.h"
#include "views/mddashboardcontroller.h"
#include "viewmodels/mddashboardexport.h"
#include "views/mddashboardfiltercontroller.h"
#include "views/mddashboardview.h"
#include "views/mddetailscontroller.h"
#include "views/mdpopover.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "storage/mdutilites.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QStringList children(const MDSale &row)
{
    QStringList names;
    for (const MDSale &child : row.details()) {
        names << child.description();
        EXPECT_TRUE(child.isDetail());
    }
    return names;
}

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class DashboardTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        addProduct(100, "Zeta", "iphone");
        addProduct(200, "Alpha", "mac");
        addProduct(300, "Coins", "in-app");
        addProduct(400, "Club", "subscription");
        addSale(100, "2012-07-01", "1", 3, 0.70);  // 3 sales
        addSale(100, "2012-07-01", "1", 5, 0.0);   // 5 free downloads
        addSale(200, "2012-07-01", "7", 2, 0.0);   // 2 updates
        addSale(300, "2012-07-01", "IA1", 4, 0.5); // 4 in-app sales
        // 2 July: nothing sold.
        addSale(200, "2012-07-03", "1", 1, 1.40);
        addSale(100, "2012-07-03", "1", -1, 0.70); // a refund
        addSale(400, "2012-07-03", "1", 0, 0.0);   // a line with no units: total 0
        data->reloadData();
    }

    // The dashboard's text for the three days, newest first, revenue in the CSV's format.
    static QString dayLine(const char *date, int total, int downloads, int refunds, int updates, int sales, double revenue)
    {
        return MDCsv::line({QString::fromLatin1(date), QString::number(total), QString::number(downloads),
                            QString::number(refunds), QString::number(updates), QString::number(sales),
                            MDCsv::decimalString(revenue)});
    }
};

TEST_F(DashboardTest, DayRowsCarryTheProductsThatSoldInDataLayerOrder)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    EXPECT_EQ(dashboard.filter()->fromDate(), day("2012-07-01"));
    EXPECT_EQ(dashboard.filter()->toDate(), day("2012-07-03"));
    dashboard.refresh();

    const QList<MDSale> &rows = dashboard.report().rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(dashboard.report().series(), (QStringList{"Jul 1, 2012", "Jul 2, 2012", "Jul 3, 2012"}));
    EXPECT_EQ(children(rows.at(0)), (QStringList{"Alpha", "Coins", "Zeta"}));
    EXPECT_EQ(rows.at(0).details().at(2).total(), 8);
    EXPECT_TRUE(rows.at(1).details().empty()) << "a day without sales is present, with no children";
    EXPECT_EQ(rows.at(1).total(), 0);
    EXPECT_EQ(children(rows.at(2)), (QStringList{"Alpha", "Zeta"})) << "a product with a total of 0 is left out";

    EXPECT_EQ(dashboard.report().values(MDDashboardReport::Total), (QList<double>{14, 0, 2}));
    EXPECT_EQ(dashboard.report().downloadsCaption(), QStringLiteral("5 Downloads"));
    EXPECT_EQ(dashboard.report().salesCaption(), QStringLiteral("8 Sales"));
    EXPECT_EQ(dashboard.report().updatesCaption(), QStringLiteral("2 Updates"));
    MDDashboardView *view = dashboard.dashboardView();
    EXPECT_EQ(view->revenueGraph()->info(), QStringLiteral("$%1 Revenue").arg(MDUtilites::moneyString(4.8)));
    EXPECT_EQ(view->salesGraph()->info(), QStringLiteral("8 Sales"));

    // The details table holds the same rows, newest first; the graphs stay in date order.
    EXPECT_EQ(dashboard.detailsController()->sales().first().date(), day("2012-07-03"));
    EXPECT_EQ(view->mainGraph()->series().first(), QStringLiteral("Jul 1, 2012"));

    // Week grouping: the days are the children, newest first.
    dashboard.filter()->changeBy(1);
    ASSERT_FALSE(dashboard.report().rows().isEmpty());
    const MDSale &week = dashboard.report().rows().last();
    EXPECT_EQ(week.details().front().description(), QStringLiteral("July 3"));
    EXPECT_TRUE(week.details().front().details().empty()) << "a day under a week has no product rows";
}

TEST_F(DashboardTest, GraphTypeChoosesTheMainFigureAndItsFormat)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    dashboard.refresh();
    MDDashboardView *view = dashboard.dashboardView();
    MDGraphView *main = view->mainGraph();

    dashboard.filter()->changeType(4);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Dashboard Graph Type")), 4);
    EXPECT_EQ(main->valuesOfGraph(0).size(), 3);
    EXPECT_NEAR(main->valuesOfGraph(0).at(0), 4.1, 1e-9);
    EXPECT_EQ(main->formatValue(1234.5), MDUtilites::moneyString(1234.5));
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(main, 0, 0),
              QStringLiteral("Jul 1, 2012\n%1").arg(MDUtilites::moneyString(4.1)));

    dashboard.filter()->changeType(2);
    EXPECT_EQ(main->valuesOfGraph(0), (QList<double>{7, 0, 1}));
    EXPECT_EQ(main->formatValue(1234), MDUtilites::countString(1234));
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(main, 0, 0), QStringLiteral("Jul 1, 2012\n7"));

    // The small graphs show their fixed figure, and no value in their marker.
    EXPECT_EQ(view->updatesGraph()->valuesOfGraph(0), (QList<double>{2, 0, 0}));
    EXPECT_EQ(view->downloadsGraph()->valuesOfGraph(0), (QList<double>{5, 0, 0}));
    EXPECT_EQ(dashboard.graphViewMarkerTitleForGraph(view->salesGraph(), 0, 2), QStringLiteral("Jul 3, 2012\n"));
    EXPECT_EQ(view->revenueGraph()->formatValue(2.5), MDUtilites::moneyString(2.5));
}

TEST_F(DashboardTest, BulletsAndLineWidthFollowTheRowCount)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    MDGraphView *main = dashboard.dashboardView()->mainGraph();
    struct Case {
        int days;
        bool bullets;
        qreal width;
    };
    for (const Case &c : {Case{1, true, 1.8}, Case{69, true, 1.8}, Case{70, false, 1.4}}) {
        dashboard.filter()->changeDate(day("2012-07-01"), MDDate::dateByAddingDays(day("2012-07-01"), c.days - 1));
        ASSERT_EQ(dashboard.report().rows().size(), c.days);
        EXPECT_EQ(main->drawBullets(), c.bullets) << c.days;
        EXPECT_DOUBLE_EQ(main->lineWidth(), c.width) << c.days;
    }
}

TEST_F(DashboardTest, CsvFollowsTheTableOrderAndMatchesTheCommandLineText)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    dashboard.refresh();

    const QString header = QStringLiteral("\"DATE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n");
    const QString newestFirst = header + dayLine("2012-07-03", 2, 0, 1, 0, 1, 0.7) + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0)
                                + dayLine("2012-07-01", 14, 5, 0, 2, 7, 4.1);
    EXPECT_EQ(dashboard.csv(), newestFirst);
    EXPECT_EQ(MDDashboardExport::csv(day("2012-07-01"), day("2012-07-03"), 0), newestFirst)
        << "the command line writes what the view exports";

    dashboard.detailsController()->sortByColumn(QStringLiteral("revenue"));
    const QString byRevenue = header + dayLine("2012-07-01", 14, 5, 0, 2, 7, 4.1) + dayLine("2012-07-03", 2, 0, 1, 0, 1, 0.7)
                              + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dashboard.csv"));
    ASSERT_TRUE(dashboard.exportToFile(path));
    EXPECT_EQ(readAll(path), byRevenue);
    EXPECT_EQ(dashboard.report().series().first(), QStringLiteral("Jul 1, 2012")) << "the graphs keep date order";

    // One product: the application view's figures, day rows only.
    EXPECT_EQ(MDDashboardExport::csv(day("2012-07-01"), day("2012-07-03"), 0, 100),
              header + dayLine("2012-07-03", 1, 0, 1, 0, 0, -0.7) + dayLine("2012-07-02", 0, 0, 0, 0, 0, 0)
                  + dayLine("2012-07-01", 8, 5, 0, 0, 3, 2.1));

    // Week rows: the first row's DATE is the range's start, not the start of its calendar week.
    const QStringList weekLines = MDDashboardExport::csv(day("2012-07-03"), day("2012-07-20"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(weekLines.size(), 3);
    EXPECT_TRUE(weekLines.last().startsWith(QStringLiteral("\"2012-07-03\","))) << weekLines.last().toStdString();

    // An empty range: the header alone.
    EXPECT_EQ(MDDashboardExport::csv(day("2012-07-03"), day("2012-07-01"), 0), header);
}

TEST_F(DashboardTest, EmptyRangeGivesEmptyGraphsZeroCaptionsAndAnEmptyTable)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    dashboard.filter()->changeDate(day("2012-07-03"), day("2012-07-01"));
    EXPECT_TRUE(dashboard.report().rows().isEmpty());
    EXPECT_EQ(dashboard.detailsController()->rowCount(), 0);
    EXPECT_EQ(dashboard.dashboardView()->mainGraph()->series(), QStringList());
    EXPECT_EQ(dashboard.dashboardView()->downloadsGraph()->info(), QStringLiteral("0 Downloads"));
    EXPECT_EQ(dashboard.dashboardView()->revenueGraph()->info(), QStringLiteral("$%1 Revenue").arg(MDUtilites::moneyString(0)));
}

TEST_F(DashboardTest, FilterRangeAndSavedChoices)
{
    struct Case {
        const char *what;
        QVariant storedStart;
        QDateTime from;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), day("2012-07-01")},
        {"stored before the first sale: ignored", QVariant(day("2012-06-01")), day("2012-07-01")},
        {"stored inside the range", QVariant(day("2012-07-02")), day("2012-07-02")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.storedStart.isValid())
            MDSettings::setFilterValue(c.storedStart, QStringLiteral("Dashboard Min Date"));
        MDDashboardFilterController filter;
        filter.initialization();
        EXPECT_EQ(filter.fromDate(), c.from);
        EXPECT_EQ(filter.toDate(), day("2012-07-03"));
        EXPECT_EQ(filter.minimumDate(), day("2012-07-01"));
    }

    MDSettings::setFilterValue(3, QStringLiteral("Dashboard Graph Type"));
    MDSettings::setFilterValue(9, QStringLiteral("Dashboard Graph By"));
    MDSettings::setFilterValue(1, QStringLiteral("Dashboard View Index"));
    MDDashboardController dashboard;
    dashboard.initialization();
    EXPECT_EQ(dashboard.filter()->type(), 3);
    EXPECT_EQ(dashboard.filter()->groupBy(), 0) << "an index beyond the list selects the first item";
    EXPECT_EQ(dashboard.viewIndex(), 1);
    EXPECT_EQ(dashboard.printableView(), dashboard.dashboardView()->detailsOutline());
    dashboard.changeView(0);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Dashboard View Index"), -1), 0);
    EXPECT_EQ(dashboard.printableView(), dashboard.dashboardView()->graphsPart());

    // New data: the end of the range follows the newest sale, whatever the user chose.
    dashboard.filter()->changeDate(day("2012-07-02"), day("2012-07-02"));
    addSale(100, "2012-07-09", "1", 1, 0.7);
    dashboard.initialization();
    EXPECT_EQ(dashboard.filter()->fromDate(), day("2012-07-02"));
    EXPECT_EQ(dashboard.filter()->toDate(), day("2012-07-09"));
}

TEST_F(DashboardTest, FilterButtonTogglesThePopover)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    QWidget *view = dashboard.view();
    view->resize(900, 600);
    view->show();
    QToolButton *button = dashboard.dashboardView()->filterButton();
    EXPECT_FALSE(button->text().isEmpty());

    dashboard.showFilter(button);
    EXPECT_TRUE(dashboard.isFilterShown());
    dashboard.showFilter(button);
    EXPECT_FALSE(dashboard.isFilterShown());
    button->click();
    EXPECT_TRUE(dashboard.isFilterShown());

    // A press outside closes it; on the button the press goes no further, so it does not reopen.
    MDPopover *popover = dashboard.popoverController();
    auto pressAt = [popover](const QPoint &global) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(popover->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(popover, &press);
    };
    pressAt(button->mapToGlobal(button->rect().center()));
    EXPECT_FALSE(dashboard.isFilterShown());
    EXPECT_TRUE(popover->testAttribute(Qt::WA_NoMouseReplay));
    button->click();
    ASSERT_TRUE(dashboard.isFilterShown());
    pressAt(view->mapToGlobal(QPoint(view->width() - 5, view->height() - 5)));
    EXPECT_FALSE(dashboard.isFilterShown());
    EXPECT_FALSE(popover->testAttribute(Qt::WA_NoMouseReplay)) << "elsewhere the press reaches what is under it";
}

TEST_F(DashboardTest, PrintsBothPartsToPdf)
{
    MDDashboardController dashboard;
    dashboard.initialization();
    dashboard.refresh();
    dashboard.view()->resize(900, 600);
    dashboard.view()->show();
    QTemporaryDir dir;
    for (int segment : {0, 1}) {
        dashboard.changeView(segment);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(segment));
        printer.setOutputFileName(path);
        ASSERT_TRUE(dashboard.printToPrinter(&printer)) << segment;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << segment;
        EXPECT_TRUE(file.read(5).startsWith("%PDF")) << segment;
        EXPECT_GT(file.size(), 1000) << segment;
    }
}

TEST(Csv, FieldsAreQuotedAndQuotesDoubled)
{
    EXPECT_EQ(MDCsv::line({QStringLiteral("say \"hi\""), QStringLiteral("a,b"), QString()}),
              QStringLiteral("\"say \"\"hi\"\"\",\"a,b\",\"\"\n"));
    const QByteArray locale = MDDate::userLocaleName();
    if (locale.startsWith("en")) {
        EXPECT_EQ(MDCsv::decimalString(1234.5678), QStringLiteral("1,234.568"));
    } else if (locale.startsWith("de")) {
        EXPECT_EQ(MDCsv::decimalString(1234.5678), QStringLiteral("1.234,568"));
    }
    EXPECT_EQ(MDCsv::decimalString(7), QStringLiteral("7"));
}

TEST(Csv, WriteReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("old\n")));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("\"é\"\n")));
    EXPECT_EQ(readAll(path), QStringLiteral("\"é\"\n"));
    EXPECT_FALSE(MDCsv::writeFile(dir.filePath(QStringLiteral("missing/out.csv")), QStringLiteral("x")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"}) << "no temporary file left behind";
}
