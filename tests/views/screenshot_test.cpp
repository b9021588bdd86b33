#include "salesgenerator.h"
#include "../viewmodels/viewsfixture.h"

#include "views/mddashboardcontroller.h"
#include "views/mddashboardfiltercontroller.h"
#include "views/mddashboardview.h"
#include "views/mdmenucontroller.h"
#include "views/mdpopover.h"

#include "platform/settings.h"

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
    QString dir = qEnvironmentVariable("MARDEL_VIEWS_SCREENSHOTS");
    if (dir.isEmpty())
        dir = TestHome::root();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

bool isUniform(const QImage &image)
{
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
        exportItem->setEnabled(false);
        printItem->setEnabled(false);
        menu.setExportAction(exportItem);
        menu.setPrintAction(printItem);
        window.resize(1100, 720);
        window.show();
        QApplication::processEvents();
    }
    QMainWindow window;
    QAction *exportItem = nullptr;
    QAction *printItem = nullptr;
};

} // namespace

TEST_F(ViewsTest, MainWindowWithSidebarDashboardAndSummaryRenders)
{
    // A year of sales of five products, the last day today, so the labels are this year's.
    const QDateTime first = MDDate::dateByAddingDays(MDDate::truncate(QDateTime::currentDateTime()), -364);
    ASSERT_TRUE(generateSales(db, MDDate::dbDateRepresentation(first), 365, 5, 8));
    data->reloadData();
    Settings::setValue(QStringLiteral("Summary Info Type"), 1);

    MDMenuController menu;
    Window shell(menu);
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
    outline->expand(outline->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("dashboard-details.png"))));

    dashboard->changeView(0);
    dashboard->showFilter(dashboard->filterButton());
    QApplication::processEvents();
    ASSERT_TRUE(dashboard->isFilterShown());
    EXPECT_TRUE(dashboard->popoverController()->grab().save(shotPath(QStringLiteral("dashboard-filter.png"))));
    dashboard->popoverController()->close();

    // Weeks: under 70 points, drawn with bullets; the main graph shows revenue.
    dashboard->filter()->changeBy(MDPeriodGrouping::Week);
    dashboard->filter()->changeType(MDFigure::Revenue);
    QApplication::processEvents();
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("dashboard-weeks.png"))));

    std::cout << "[ shots  ] " << shotPath(QString()).toStdString() << "\n";
}

TEST_F(ViewsTest, EmptyDatabaseWindowRenders)
{
    MDMenuController menu;
    Window shell(menu);
    menu.refresh();
    QApplication::processEvents();
    EXPECT_EQ(menu.shownView(), menu.emptyView());
    EXPECT_FALSE(shell.printItem->isEnabled());
    EXPECT_FALSE(shell.exportItem->isEnabled());
    EXPECT_TRUE(shell.window.grab().save(shotPath(QStringLiteral("empty.png"))));
}
