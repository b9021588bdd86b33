/*
 * Tests the product view (MDApplicationController) and the geography view (MDMapController) at
 * widget level, using the sales-by-country fixture. Each test sets up its controller with
 * setApplication for the product view, then restoreSettings, then refresh, before it reads any
 * widget. It then switches tabs or filter values and checks field text, map values, stored
 * settings, exported CSV files or printed PDFs. Product settings use keys that start with the
 * identifier 200, while the geography view uses the unprefixed "Map View Index". Changing the
 * currency setting affects both controllers once they are refreshed.
 */
#include "salesbycountryfixture.h"

#include "views/mdapplicationcontroller.h"
#include "views/mdapplicationfiltercontroller.h"
#include "views/mdapplicationview.h"
#include "views/mddetailscontroller.h"
#include "views/mdgeographyview.h"
#include "views/mdgraphspart.h"
#include "views/mdmapcontroller.h"
#include "views/mdmapdetailscontroller.h"
#include "views/mdmapfiltercontroller.h"
#include "views/mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdmapview.h"
#include "platform/settings.h"
#include "storage/sqlstatement.h"

#include <QApplication>
#include <QPrinter>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <functional>

namespace {

// Returns an empty string when the file cannot be opened, so a missing export fails the comparison
// instead of aborting.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Looks up Globe in the reference data, so the controller gets the stored product record rather
// than a bare identifier. It returns a default record if 200 is absent.
MDApplication globe(const MDReferenceData &references)
{
    for (const MDApplication &application : references.allSaleItems())
        if (application.identifier() == 200)
            return application;
    return MDApplication();
}

} // namespace

using ProductViewTest = SalesByCountryTest;

TEST_F(ProductViewTest, StoredTabOutsideTheSwitchOpensTheInformationSheet)
{
    // The tab switch has four segments, so stored values 2 and 3 are kept, while 4, 7 and -3 fall
    // back to 0.
    const struct {
        int stored;
        int shown;
    } cases[] = {{2, 2}, {3, 3}, {4, 0}, {7, 0}, {-3, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // This is written before the controller exists, so restoreSettings picks it up.
        MDSettings::setFilterValue(c.stored, QStringLiteral("200 View Index"));
        MDApplicationController controller(data.queries());
        controller.setApplication(globe(data.references()));
        controller.restoreSettings();
        controller.refresh();
        EXPECT_EQ(controller.viewIndex(), c.shown);
        MDApplicationView *view = controller.applicationView();
        EXPECT_EQ(view->changeViewButton()->selectedSegment(), c.shown);
        // An out-of-range value is overwritten in settings with the index actually shown.
        EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("200 View Index"), -1), c.shown);
        // The details outline itself prints; every other tab prints as shown.
        QWidget *expected = c.shown == 3 ? static_cast<QWidget *>(view->detailsOutline()) : view->shownPart();
        // The details tab prints its outline widget. Every other tab prints its shown part.
        EXPECT_EQ(controller.printableView(), expected);
    }
}

TEST_F(ProductViewTest, InformationStaysWhenTheRangeChangesWhileGraphsMapAndTableFollow)
{
    // By default the range is Globe's whole history, 1 to 5 July. That gives 5 days, 5 detail rows
    // and France at 1.
    MDApplicationController controller(data.queries());
    controller.setApplication(globe(data.references()));
    controller.restoreSettings();
    controller.refresh();
    MDApplicationView *view = controller.applicationView();
    EXPECT_EQ(view->fieldText(QStringLiteral("nameField")), QStringLiteral("Globe"));
    EXPECT_EQ(view->fieldText(QStringLiteral("daysField")), QStringLiteral("5"));
    EXPECT_EQ(controller.detailsController()->sales().size(), 5);
    EXPECT_NEAR(view->mapGraphView()->valueForCountry(QStringLiteral("FR")), 1, 1e-9);

    // Narrowing the range to 1 to 2 July leaves the information sheet unchanged (still 5 days and
    // a total of 8), because it is built from the whole history. The details drop to 2 rows,
    // France's map value goes to 0, and the main graph has 2 series entries.
    controller.filter()->changeDate(day(2012, 7, 1), day(2012, 7, 2));
    EXPECT_EQ(view->fieldText(QStringLiteral("daysField")), QStringLiteral("5"));
    EXPECT_EQ(view->fieldText(QStringLiteral("totalField")), MDUtilities::countString(8));
    EXPECT_EQ(controller.detailsController()->sales().size(), 2);
    EXPECT_EQ(view->mapGraphView()->valueForCountry(QStringLiteral("FR")), 0.0);
    EXPECT_EQ(view->graphsPart()->mainGraph()->series().size(), 2);
}

TEST_F(ProductViewTest, RevenueMarkersAreMoneyWhileTheMapScaleStaysCounts)
{
    MDApplicationController controller(data.queries());
    controller.setApplication(globe(data.references()));
    controller.restoreSettings();
    // Map type 4 shows US markers as money, 3, which is the last value of the US line in the
    // report export. Germany has no revenue and shows a money 0.
    controller.filter()->changeMapType(4);
    MDMapView *map = controller.applicationView()->mapGraphView();
    EXPECT_EQ(controller.mapViewMarkerTitleForCountry(map, QStringLiteral("US")),
              QStringLiteral("United States\n") + MDUtilities::moneyString(3));
    EXPECT_EQ(controller.mapViewMarkerTitleForCountry(map, QStringLiteral("DE")),
              QStringLiteral("Germany\n") + MDUtilities::moneyString(0));
    // The scale formatter still produces counts while the markers show money.
    EXPECT_EQ(map->formatter()(1234), MDUtilities::countString(1234));
    controller.filter()->changeMapType(2);
    // Map type 2 shows a plain count, 4, which matches the fifth value of the US export line.
    EXPECT_EQ(controller.mapViewMarkerTitleForCountry(map, QStringLiteral("US")), QStringLiteral("United States\n4"));
}

TEST_F(ProductViewTest, ExportWritesTheCountriesOnlyFromTheMapTab)
{
    // The temporary directory and every file in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MDApplicationController controller(data.queries());
    controller.setApplication(globe(data.references()));
    controller.restoreSettings();
    controller.refresh();
    const struct {
        int tab;
        const char *header;
    } cases[] = {{0, "\"DATE\""}, {1, "\"DATE\""}, {2, "\"NAME\""}, {3, "\"DATE\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        // exportToFile writes whatever the current tab exports. Its text must equal
        // MDProductReport::csv over 1 to 5 July with grouping 0.
        controller.changeView(c.tab);
        const QString path = dir.filePath(QStringLiteral("out%1.csv").arg(c.tab));
        ASSERT_TRUE(controller.exportToFile(path));
        const QString text = readAll(path);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.header))) << text.toStdString();
        EXPECT_EQ(text, MDProductReport::csv(data.queries(), 200, c.tab, day(2012, 7, 1), day(2012, 7, 5), 0));
    }
    // A file that cannot be written is reported, not passed over.
    EXPECT_FALSE(controller.exportToFile(dir.filePath(QStringLiteral("missing/out.csv"))));
}

TEST_F(ProductViewTest, GeographyRestoresItsSwitchSortsAndExportsInTableOrder)
{
    // The stored value 5 is outside the two tabs, so restoreSettings opens tab 0.
    MDSettings::setFilterValue(5, QStringLiteral("Map View Index"));
    MDMapController controller(data.queries());
    controller.restoreSettings();
    controller.refresh();
    EXPECT_EQ(controller.viewIndex(), 0);
    MDGeographyView *view = controller.geographyView();
    // The map tab prints its map part. Across both products the US value is 10.
    EXPECT_EQ(controller.printableView(), view->mapPart());
    EXPECT_NEAR(view->mapView()->valueForCountry(QStringLiteral("US")), 10, 1e-9);

    controller.changeView(1);
    EXPECT_EQ(controller.printableView(), view->countryTable());
    // changeView stores the new tab index right away.
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Map View Index"), -1), 1);

    // Two clicks on the country header: name order, shown by the header's arrow.
    QHeaderView *header = view->countryTable()->header();
    // The column index is looked up by its identifier, so the test does not depend on column
    // positions.
    const int country = MDMapDetailsController::columnOfIdentifier(QStringLiteral("country"));
    // The signal is emitted directly, just as a header click would emit it. After two clicks the
    // table is in ascending name order.
    emit header->sectionClicked(country);
    emit header->sectionClicked(country);
    EXPECT_EQ(header->sortIndicatorSection(), country);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("geo.csv"));
    // The export follows the table's current sort, so the countries come out alphabetically:
    // France, Germany, United Kingdom, United States.
    ASSERT_TRUE(controller.exportToFile(path));
    EXPECT_EQ(readAll(path), countryHeader() + countryLine("France", "FR", 1, 0, 0, 0, 1, 1)
                                 + countryLine("Germany", "DE", 1, 0, 0, 1, 0, 0)
                                 + countryLine("United Kingdom", "GB", 2, 0, 0, 0, 2, 2)
                                 + countryLine("United States", "US", 10, 2, 1, 0, 7, 5.1));

    // The figure choice reaches the map; a range without sales leaves every country at 0.
    controller.filter()->changeMapType(4);
    // Map type 4 sums revenue over both products: Globe's 3 plus Solo's 2.1 gives 5.1 for the US.
    EXPECT_NEAR(view->mapView()->valueForCountry(QStringLiteral("US")), 5.1, 1e-9);
    // Over 3 to 4 July every map value reads 0, the table has no rows, and the export below is
    // only the header.
    controller.filter()->changeDate(day(2012, 7, 3), day(2012, 7, 4));
    EXPECT_EQ(view->mapView()->valueForCountry(QStringLiteral("US")), 0.0);
    EXPECT_EQ(controller.detailController()->rowCount(), 0);
    ASSERT_TRUE(controller.exportToFile(path));
    EXPECT_EQ(readAll(path), countryHeader());
}

TEST_F(ProductViewTest, FiguresFollowTheDisplayCurrency)
{
    // Euro proceeds of Globe's lines: twice the dollar figure.
    SqlStatement euro(db, "UPDATE sales SET royalty_in_eur = royalty * 2 WHERE apple_id = '200'");
    // Only Globe's rows get a euro figure, set to double the dollar one.
    ASSERT_TRUE(euro.exec());
    MDApplicationController product(data.queries());
    product.setApplication(globe(data.references()));
    product.restoreSettings();
    product.refresh();
    MDMapController geography(data.queries());
    geography.restoreSettings();
    geography.filter()->changeMapType(4);
    MDApplicationView *view = product.applicationView();
    // With the default currency, revenue shows "$" and Globe's 6.
    EXPECT_EQ(view->fieldText(QStringLiteral("revenueField")), QStringLiteral("$") + MDUtilities::moneyString(6));

    // Currency 1 selects the euro figures. The test refreshes both controllers after the change,
    // before it reads anything.
    Settings::setValue(QStringLiteral("Currency"), 1);
    product.refresh();
    geography.refresh();
    EXPECT_EQ(view->fieldText(QStringLiteral("revenueField")), QStringLiteral("€") + MDUtilities::moneyString(12));
    // The revenue graph's caption uses the same currency and amount as the revenue field, €12.
    EXPECT_EQ(view->graphsPart()->revenueGraph()->info(),
              QStringLiteral("€") + MDUtilities::moneyString(12) + QStringLiteral(" Revenue"));
    // Globe's 3 in the US at double, Solo's 2.10 unchanged.
    EXPECT_NEAR(geography.report().valueForCountry(QStringLiteral("US")), 8.1, 1e-9);
}

TEST_F(ProductViewTest, EveryTabOfBothViewsPrintsToPdf)
{
    MDApplicationController product(data.queries());
    product.setApplication(globe(data.references()));
    product.restoreSettings();
    product.refresh();
    MDMapController geography(data.queries());
    geography.restoreSettings();
    geography.refresh();
    // The lambdas call changeView on each controller's concrete type. view() and printToPrinter
    // are reached through the MDDataController base pointer.
    const struct {
        MDDataController *controller;
        std::function<void(int)> change;
        int tab;
    } cases[] = {
        {&product, [&](int tab) { product.changeView(tab); }, 0},
        {&product, [&](int tab) { product.changeView(tab); }, 1},
        {&product, [&](int tab) { product.changeView(tab); }, 2},
        {&product, [&](int tab) { product.changeView(tab); }, 3},
        {&geography, [&](int tab) { geography.changeView(tab); }, 0},
        {&geography, [&](int tab) { geography.changeView(tab); }, 1},
    };
    QTemporaryDir dir;
    // n numbers each output file and labels the trace, since the case itself carries no name.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        // The view is given a shown size of 900 by 600 before its tab is switched and printed.
        c.controller->view()->resize(900, 600);
        c.controller->view()->show();
        c.change(c.tab);
        // High-resolution PDF output goes to a file in the temporary directory instead of a
        // physical printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("print%1.pdf").arg(n++));
        printer.setOutputFileName(path);
        ASSERT_TRUE(c.controller->printToPrinter(&printer));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file must start with the PDF signature and be larger than 1000 bytes, so an empty
        // page does not pass.
        EXPECT_TRUE(file.read(5).startsWith("%PDF"));
        EXPECT_GT(file.size(), 1000);
    }
}
