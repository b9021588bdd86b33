/*
 * Builds the application's main window around an MDMenuController and fills the database with
 * generated sales or leaves it empty. It then walks the dashboard, product tabs, geography views
 * and filter popovers, saving a PNG of each. Window must wire the controller into the window
 * before refresh(), and QApplication::processEvents() follows each change so layout and painting
 * settle before a grab. The checks cover which controller or view is shown, that Export and Print
 * are enabled with sales and disabled on an empty database, and that key shots are not one flat
 * color.
 */
#include "salesgenerator.h"
#include "../viewmodels/viewsfixture.h"

#include "views/mddashboardcontroller.h"
#include "views/mddashboardfiltercontroller.h"
#include "views/mdapplicationcontroller.h"
#include "views/mdapplicationfiltercontroller.h"
#include "views/mdapplicationview.h"
#include "views/mddashboardview.h"
#include "views/mdgeographyview.h"
#include "views/mdmapcontroller.h"
#include "views/mdmapfiltercontroller.h"
#include "viewmodels/mdoutlineitem.h"
#include "views/mdmenucontroller.h"
#include "views/mdpopover.h"

#include "chartkit/mdmapview.h"
#include "platform/settings.h"
#include "storage/sqlstatement.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <iostream>

namespace {

// Where the pictures go: $MARDEL_VIEWS_SCREENSHOTS, or the test's temporary home.
QString shotPath(const QString &name)
{
    // An unset or empty variable falls back to the test home. mkpath creates the folder when it is
    // missing, so the saves below have somewhere to write.
    QString dir = qEnvironmentVariable("MARDEL_VIEWS_SCREENSHOTS");
    if (dir.isEmpty())
        dir = TestHome::root();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

bool isUniform(const QImage &image)
{
    // Compares every seventh pixel in both directions with the top-left one, so a 1100×720 image
    // is checked at 158 × 103 points. Needs a non-empty image for pixel(0, 0).
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// The main window as the application builds it: sidebar column and content area side by side,
// the summary button in a 35-pixel bar below, Export and Print in the File menu.
struct Window {
    explicit Window(MDMenuController &menu)
    {
        // The controller gets the window first; its sidebar, content and summary widgets are then
        // placed into the layout.
        menu.setMainWindow(&window);
        auto *central = new QWidget(&window);
        auto *outer = new QVBoxLayout(central);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *splitter = new QSplitter(Qt::Horizontal, central);
        auto *sidebarColumn = new QWidget(splitter);
        auto *sidebarLayout = new QVBoxLayout(sidebarColumn);
        sidebarLayout->setContentsMargins(0, 0, 0, 0);
        sidebarLayout->insertWidget(0, menu.sidebarWidget(), 1);
        splitter->addWidget(sidebarColumn);
        splitter->addWidget(menu.contentWidget());
        splitter->setStretchFactor(1, 1);
        // 230 + 870 matches the 1100-pixel window width set below. Stretch factor 1 on the content
        // side gives it any extra width on resize.
        splitter->setSizes({230, 870});
        outer->addWidget(splitter, 1);
        auto *bottomBar = new QWidget(central);
        bottomBar->setFixedHeight(35);
        auto *bottomLayout = new QHBoxLayout(bottomBar);
        bottomLayout->setContentsMargins(8, 2, 8, 2);
        bottomLayout->addWidget(menu.summaryButton());
        bottomLayout->addStretch(1);
        outer->addWidget(bottomBar);
        window.setCentralWidget(central);
        // The window's own menu items, handed to the sidebar.
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
        exportItem = file->addAction(QStringLiteral("&Export…"));
        printItem = file->addAction(QStringLiteral("&Print…"));
        // Starting disabled lets the tests see the menu controller switch them on when there is
        // data and leave them off for an empty database.
        exportItem->setEnabled(false);
        printItem->setEnabled(false);
        menu.setExportAction(exportItem);
        menu.setPrintAction(printItem);
        window.resize(1100, 720);
        window.show();
        // Lets the shown window get its size and layout before the caller refreshes and grabs it.
        QApplication::processEvents();
    }
    // Parent of the central widget and the menu bar, so the widgets built above are deleted with
    // it.
    QMainWindow window;
    // Owned by the File menu; kept only to check whether the controller enabled them.
    QAction *exportItem = nullptr;
    QAction *printItem = nullptr;
};

} // namespace

TEST_F(ViewsTest, MainWindowWithSidebarDashboardAndSummaryRenders)
{
    // A year of sales of five products, the last day today, so the labels are this year's.
    const QDateTime first = MDDate::dateByAddingDays(MDDate::truncate(QDateTime::currentDateTime()), -364);
    // 365 days × 5 products × 8 country lines = 14,600 sales rows.
    ASSERT_TRUE(generateSales(db, MDDate::dbDateRepresentation(first), 365, 5, 8));
    // Reloads the references so they include the products written directly into the database.
    data.references().reload();
    Settings::setValue(QStringLiteral("Summary Info Type"), 1);

    MDMenuController menu(data.queries());
    Window shell(menu);
    // Refreshed after Window is built, so the data lands in widgets already placed in the window.
    menu.refresh();
    QApplication::processEvents();
    ASSERT_EQ(menu.currentController(), menu.dashboardController());
    EXPECT_TRUE(shell.printItem->isEnabled());
    EXPECT_TRUE(shell.exportItem->isEnabled());
    menu.sidebarWidget()->setFocus();
    QApplication::processEvents();

    const QImage graphs = shell.window.grab().toImage();
    ASSERT_FALSE(graphs.isNull());
    EXPECT_FALSE(isUniform(graphs));
    EXPECT_TRUE(graphs.save(shotPath(QStringLiteral("dashboard-graphs.png"))));

    // Twice the pixels: the same layout, drawn sharper.
    QImage hidpi(shell.window.size() * 2, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    hidpi.fill(Qt::white);
    shell.window.render(&hidpi);
    EXPECT_TRUE(hidpi.save(shotPath(QStringLiteral("dashboard-graphs@2x.png"))));

    MDDashboardController *dashboard = menu.dashboardController();
    dashboard->changeView(1);
    auto *outline = dashboard->dashboardView()->detailsOutline();
    // Expands the first top-level row so the shot shows its children.
    outline->expand(outline->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("dashboard-details.png"))));

    dashboard->changeView(0);
    dashboard->showFilter(dashboard->filterButton());
    QApplication::processEvents();
    ASSERT_TRUE(dashboard->isFilterShown());
    EXPECT_TRUE(dashboard->popoverController()->grab().save(shotPath(QStringLiteral("dashboard-filter.png"))));
    // Closed before the next views are grabbed.
    dashboard->popoverController()->close();

    // Weeks: under 70 points, drawn with bullets; the main graph shows revenue.
    dashboard->filter()->changeBy(MDPeriodGrouping::Week);
    // Both changes come before one processEvents(), so the grab shows week grouping and revenue
    // together.
    dashboard->filter()->changeType(MDFigure::Revenue);
    QApplication::processEvents();
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("dashboard-weeks.png"))));

    std::cout << "[ shots  ] " << shotPath(QString()).toStdString() << "\n";
}

TEST_F(ViewsTest, EmptyDatabaseWindowRenders)
{
    MDMenuController menu(data.queries());
    Window shell(menu);
    menu.refresh();
    QApplication::processEvents();
    // No sales were written, so the menu shows its empty view and both actions stay disabled.
    EXPECT_EQ(menu.shownView(), menu.emptyView());
    EXPECT_FALSE(shell.printItem->isEnabled());
    EXPECT_FALSE(shell.exportItem->isEnabled());
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("empty.png"))));
}

namespace {

// Linear search that must match both name and type. Returns -1 when nothing matches.
int rowNamed(const MDMenuController &menu, const QString &name, int type)
{
    for (int row = 0; row < menu.numberOfRows(); ++row)
        if (menu.itemAtRow(row)->name() == name && menu.itemAtRow(row)->type() == type)
            return row;
    return -1;
}

// A year of sales of five products in eight real storefront countries, the last day today.
bool generateWorldSales(sqlite3 *db)
{
    const QDateTime first = MDDate::dateByAddingDays(MDDate::truncate(QDateTime::currentDateTime()), -364);
    if (!generateSales(db, MDDate::dbDateRepresentation(first), 365, 5, 8))
        return false;
    // Maps the generated codes C00 to C06 to real ones, and everything else (here only C07) to CA.
    // It must run before the markets update, because that one matches the real codes; on C-codes
    // every multiplier would be 1.
    SqlStatement countries(db, "UPDATE sales SET country_code = CASE country_code "
                               "WHEN 'C00' THEN 'US' WHEN 'C01' THEN 'DE' WHEN 'C02' THEN 'GB' WHEN 'C03' THEN 'JP' "
                               "WHEN 'C04' THEN 'BR' WHEN 'C05' THEN 'AU' WHEN 'C06' THEN 'FR' ELSE 'CA' END");
    // Bigger markets sell more, so the map shows shades.
    SqlStatement markets(db, "UPDATE sales SET units = units * CASE country_code "
                             "WHEN 'US' THEN 8 WHEN 'DE' THEN 4 WHEN 'GB' THEN 3 WHEN 'JP' THEN 2 ELSE 1 END");
    // Example: 4 units in the US become 32, and a US refund of -1 becomes -8. If the first update
    // fails, the second is not run.
    return countries.exec() && markets.exec();
}

// Renders the window at twice the pixels: the same layout, drawn sharper.
QImage renderHiDpi(QWidget &window)
{
    QImage hidpi(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    hidpi.fill(Qt::white);
    window.render(&hidpi);
    return hidpi;
}

// Moves the pointer over a country so its marker shows.
void hoverCountry(MDMapView *map, const QString &code)
{
    const QPainterPath path = map->countryPath(code, QRectF(map->rect()));
    // A fatal failure here leaves only this helper; the calling test carries on to grab and save
    // the shot.
    ASSERT_FALSE(path.isEmpty());
    // The middle of the largest part (the contiguous states, not the span out to the islands).
    QRectF largest;
    for (const QPolygonF &part : path.toSubpathPolygons()) {
        const QRectF bounds = part.boundingRect();
        // Compares the bounding-box areas of each part of the outline and keeps the largest.
        if (bounds.width() * bounds.height() > largest.width() * largest.height())
            largest = bounds;
    }
    map->hoverAt(largest.center());
    QApplication::processEvents();
}

} // namespace

TEST_F(ViewsTest, ProductViewTabsRender)
{
    ASSERT_TRUE(generateWorldSales(db));
    data.references().reload();

    MDMenuController menu(data.queries());
    Window shell(menu);
    menu.refresh();
    // Product B is generated product 1001, an iphone product with a nonzero royalty.
    menu.selectRow(rowNamed(menu, QStringLiteral("Product B"), MDOutlineItem::Product));
    QApplication::processEvents();
    // qobject_cast gives null when the shown controller is another kind, which the next assertion
    // reports.
    auto *product = qobject_cast<MDApplicationController *>(menu.currentController());
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(shell.printItem->isEnabled());
    EXPECT_TRUE(shell.exportItem->isEnabled());
    product->filter()->changeBy(2);

    // names[tab] names the shots of tabs 0 to 3, so the order must match the tabs.
    const char *names[] = {"product-information", "product-graphs", "product-map", "product-details"};
    for (int tab = 0; tab < 4; ++tab) {
        product->changeView(tab);
        QApplication::processEvents();
        // Before its grab, the map tab gets a hovered US marker and the details tab an expanded
        // first row.
        if (tab == 2)
            hoverCountry(product->applicationView()->mapGraphView(), QStringLiteral("US"));
        if (tab == 3) {
            auto *outline = product->applicationView()->detailsOutline();
            outline->expand(outline->model()->index(0, 0));
            QApplication::processEvents();
        }
        const QImage shot = shell.window.grab().toImage();
        EXPECT_FALSE(isUniform(shot));
        EXPECT_TRUE(shot.save(shotPath(QString::fromLatin1(names[tab]) + QStringLiteral(".png"))));
        EXPECT_TRUE(renderHiDpi(shell.window).save(shotPath(QString::fromLatin1(names[tab]) + QStringLiteral("@2x.png"))));
    }

    // Goes back to the first tab before opening the filter popover, as the dashboard test does.
    product->changeView(0);
    product->showFilter(product->filterButton());
    QApplication::processEvents();
    ASSERT_TRUE(product->isFilterShown());
    EXPECT_TRUE(product->popoverController()->grab().save(shotPath(QStringLiteral("product-filter.png"))));
    product->popoverController()->close();
}

TEST_F(ViewsTest, GeographyMapAndCountryTableRender)
{
    ASSERT_TRUE(generateWorldSales(db));
    data.references().reload();

    MDMenuController menu(data.queries());
    Window shell(menu);
    menu.refresh();
    // Selects the Geography report row, whose controller is cast to MDMapController below.
    menu.selectRow(rowNamed(menu, QStringLiteral("Geography"), MDOutlineItem::Report));
    QApplication::processEvents();
    auto *geography = qobject_cast<MDMapController *>(menu.currentController());
    ASSERT_NE(geography, nullptr);
    EXPECT_TRUE(shell.printItem->isEnabled());
    EXPECT_TRUE(shell.exportItem->isEnabled());

    geography->filter()->changeMapType(4);
    geography->changeView(0);
    QApplication::processEvents();
    // Germany's units were multiplied by 4 in generateWorldSales, between the US and the markets
    // left at one times.
    hoverCountry(geography->geographyView()->mapView(), QStringLiteral("DE"));
    const QImage map = shell.window.grab().toImage();
    EXPECT_FALSE(isUniform(map));
    EXPECT_TRUE(map.save(shotPath(QStringLiteral("geography-map.png"))));
    EXPECT_TRUE(renderHiDpi(shell.window).save(shotPath(QStringLiteral("geography-map@2x.png"))));

    geography->changeView(1);
    QApplication::processEvents();
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("geography-countries.png"))));
    EXPECT_TRUE(renderHiDpi(shell.window).save(shotPath(QStringLiteral("geography-countries@2x.png"))));
    std::cout << "[ shots  ] " << shotPath(QString()).toStdString() << "\n";
}
