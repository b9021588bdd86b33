// The main window on a few months of sample data: what each view shows, at the screen's size.
#include "apptestfixture.h"
#include "mdwindowgeometry.h"

#include "sampledata.h"

#include "data/mddatalayer.h"
#include "viewmodels/mdcomparereport.h"
#include "viewmodels/mdoutlineitem.h"
#include "viewmodels/mdsettings.h"
#include "views/mdmenucontroller.h"
#include "views/mddatacontroller.h"
#include "views/mdpopover.h"
#include "views/mdsegmentedcontrol.h"
#include "views/mdstatepane.h"

#include "mdaccountscontroller.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QWindow>


namespace {

// Days of sample data that EveryViewFitsTheWindow imports before launching.
constexpr int kDays = 75;

} // namespace

// Each case gives a wanted frame and the available screen areas, and states where
// MDWindowGeometry::fit must put it. In the gone-monitor case, the 400x300 frame is centred on the
// 1600x1000 laptop at ((1600-400)/2, (1000-300)/2) = (600, 350).
TEST(WindowGeometry, FramesAreKeptOnTheScreens)
{
    const QRect laptop(0, 0, 1600, 1000);
    const QRect beside(1600, 0, 1280, 800);
    struct Case
    {
        const char *what;
        QRect wanted;
        QList<QRect> areas;
        QRect expected;
    };
    // In the second-screen corner case, the frame spans x 2600 to 3200 and y 500 to 900. That
    // screen ends at x 2880 and y 800, so the frame is pulled back to (2880-600, 800-400) = (2280,
    // 400) with its size kept. A frame larger than the screen it mostly covers is cut to that
    // whole screen.
    const QList<Case> cases = {
        {"fits as it is", {100, 100, 800, 600}, {laptop}, {100, 100, 800, 600}},
        {"first window at scale 2 on 1600x1000", {-112, -90, 1024, 680}, {{0, 0, 800, 500}}, {0, 0, 800, 500}},
        {"saved on a monitor that is gone: centred", {3000, 2000, 400, 300}, {laptop}, {600, 350, 400, 300}},
        {"on the second screen", {2000, 100, 600, 400}, {laptop, beside}, {2000, 100, 600, 400}},
        {"hanging off the second screen's corner", {2600, 500, 600, 400}, {laptop, beside}, {2280, 400, 600, 400}},
        {"hanging off the primary's corner", {1300, 800, 600, 400}, {laptop}, {1000, 600, 600, 400}},
        {"larger than the screen it lies most on", {1700, 0, 1500, 900}, {laptop, beside}, {1600, 0, 1280, 800}},
        {"title bar above the top edge", {200, -40, 600, 400}, {laptop}, {200, 0, 600, 400}},
        {"no screens known: left as it is", {-50, -50, 300, 200}, {}, {-50, -50, 300, 200}},
    };
    for (const Case &c : cases) {
        // Labels any failure with the case's description, since all cases share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MDWindowGeometry::fit(c.wanted, c.areas), c.expected);
    }
    // firstSize keeps a size that fits the area. On an 800x500 area, 1024x680 becomes 720x450,
    // nine tenths of each side of the area.
    EXPECT_EQ(MDWindowGeometry::firstSize(QSize(1024, 680), laptop), QSize(1024, 680));
    EXPECT_EQ(MDWindowGeometry::firstSize(QSize(1024, 680), QRect(0, 0, 800, 500)), QSize(720, 450));
}

// Runs on the test screen (800x600 offscreen) and again on a 1600x1000 screen at scale 2.
class MainWindowFrame : public AppTest
{
protected:
    // Checks the frame, title bar included, against the area MDWindowGeometry::areaFor picks for
    // the window. It also checks the minimum size, so the window can still be made to fit.
    void expectOnTheScreen(const QWidget *window)
    {
        const QRect area = MDWindowGeometry::areaFor(window);
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
        EXPECT_LE(window->minimumWidth(), area.width());
        EXPECT_LE(window->minimumHeight(), area.height());
    }
};

// Each case starts from a clean home. If the case has a saved frame, it is stored under "Main"
// before a fresh window restores it.
TEST_F(MainWindowFrame, FirstAndRestoredFramesFitTheScreen)
{
    struct Case
    {
        const char *what;
        QRect saved; // empty: first start
    };
    const QList<Case> cases = {
        {"first start", {}},
        {"saved on a larger screen", {40, 30, 2400, 1500}},
        {"saved on a monitor that is gone", {4000, 2500, 700, 500}},
        {"saved half off the screen", {-600, 200, 900, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a previous case's stored frame would be restored by the first-start
        // case.
        TestHome::reset();
        if (!c.saved.isEmpty()) {
            // A throwaway widget is used only to produce saveGeometry's byte format for the stored
            // frame.
            QWidget other;
            other.setGeometry(c.saved);
            Settings::setValue(QStringLiteral("Main"), other.saveGeometry());
        }
        MDMainWindow window;
        window.restoreFrame();
        expectOnTheScreen(&window);
        // Checked again after showing and handling events, because the frame may be moved or
        // resized once the window is on screen.
        window.show();
        QCoreApplication::processEvents();
        expectOnTheScreen(&window);
    }
}

// Each pane of the preferences sizes the window to itself, but within the screen.
TEST_F(MainWindowFrame, PreferencesPanesFitTheScreen)
{
    // Every pane is chosen in turn, and each must keep the window on the screen and set a title
    // naming the pane.
    MDPrefsController prefs(data.references());
    prefs.showWindow();
    QCoreApplication::processEvents();
    for (const QString &identifier : MDPrefsController::paneIdentifiers()) {
        SCOPED_TRACE(identifier.toStdString());
        prefs.choosePane(identifier);
        QCoreApplication::processEvents();
        expectOnTheScreen(prefs.window());
        EXPECT_EQ(prefs.window()->windowTitle(), QStringLiteral("Preferences — %1").arg(MDPrefsController::labelForIdentifier(identifier)));
        // An empty path means no screenshots were asked for, so nothing is saved.
        if (const QString path = screenshotPath(QStringLiteral("prefs-%1.png").arg(identifier)); !path.isEmpty())
            prefs.window()->grab().save(path);
    }
}

class MainWindowOnSampleData : public AppTest
{
protected:
    // Every column of every table shown can be reached: the columns fit, or the table scrolls.
    static void expectColumnsReachable(QWidget *view, const QString &where)
    {
        // Only QTreeView descendants are checked, and hidden ones, ones without a model and ones
        // with zero columns are skipped.
        for (QTreeView *table : view->findChildren<QTreeView *>()) {
            if (!table->isVisible() || !table->model() || table->model()->columnCount() == 0)
                continue;
            const QHeaderView *header = table->header();
            const int viewport = table->viewport()->width();
            // If the header is 900 wide in a 700-wide viewport, the overflow is 200, and the
            // horizontal scroll bar must reach at least 200.
            const int overflow = header->length() - viewport;
            EXPECT_TRUE(overflow <= 0 || table->horizontalScrollBar()->maximum() >= overflow)
                << where.toStdString() << " " << table->objectName().toStdString() << ": columns "
                << header->length() << " wide in " << viewport;
        }
    }
};

// The demonstration data in every view and every part of it: the sidebar keeps its width and
// no table hides a column. With MARDEL_WINDOW_SCREENSHOTS set, each is saved as a picture there.
TEST_F(MainWindowOnSampleData, EveryViewFitsTheWindow)
{
    // The references are reloaded so that the freshly imported reports are seen before the
    // selection below is built.
    ASSERT_TRUE(importSampleData(TestHome::root() + QStringLiteral("/reports"), kDays));
    data.references().reload();
    // A few series compared, so that the pie has a legend of long names.
    QVariantMap chosen;
    // From the first eleven series, those of type 0 or 4 are stored as the compare selection
    // before launch, so the compare view opens with them.
    for (const MDCompareSeries &series : MDCompareReport::allSeries(data.references()).mid(0, 11))
        if (series.type() == 0 || series.type() == 4)
            chosen.insert(series.key(), true);
    MDSettings::setFilterValue(chosen, QStringLiteral("Compare Selection"));

    // Launched only after the data and settings are in place, so the window starts with them.
    delegate = launchApplication();
    ASSERT_NE(delegate, nullptr);
    MDMainWindow *window = delegate->mainWindow();
    MDMenuController *menu = delegate->menuController();
    const auto *splitter = window->findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    ASSERT_NE(splitter, nullptr);
    // A wide sidebar, as a user with long product names drags it: the views get less room than
    // some of them would like, and must not take it from the sidebar.
    auto *mainSplitter = window->findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    // Gives six tenths of the window to the sidebar: a window 1000 wide yields 600 for the sidebar
    // and 400 for the views.
    mainSplitter->setSizes({window->width() * 6 / 10, window->width() * 4 / 10});
    QCoreApplication::processEvents();
    // Read back after layout settles; every view and part below must leave this width unchanged.
    const int sidebarWidth = splitter->sizes().value(0);

    // Counts the rows visited. It prefixes the file names, zero-padded to two digits (3 becomes
    // "03"), so pictures sort in visiting order.
    int shot = 0;
    // Item types already visited.
    QSet<int> kinds;
    for (int row = 0; row < menu->numberOfRows(); ++row) {
        MDOutlineItem *item = menu->itemAtRow(row);
        if (menu->isGroupItem(item))
            continue;
        // The four overviews, and one row of each other kind.
        if (item->type() != MDOutlineItem::Report && kinds.contains(int(item->type())))
            continue;
        kinds.insert(int(item->type()));
        menu->selectRow(row);
        QCoreApplication::processEvents();
        QWidget *shown = menu->shownView();
        ASSERT_NE(shown, nullptr) << item->name().toStdString();
        MDSegmentedControl *segments = shown->findChild<MDSegmentedControl *>();
        // A view without a segmented control counts as one part.
        const int parts = segments ? segments->count() : 1;
        for (int part = 0; part < parts; ++part) {
            // Emitting activated switches the view to that part, as a click on the segment would.
            if (segments)
                emit segments->activated(part);
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1 part %2").arg(item->name()).arg(part);
            EXPECT_EQ(splitter->sizes().value(0), sidebarWidth) << where.toStdString();
            expectColumnsReachable(shown, where);
            const QString path = screenshotPath(QStringLiteral("%1-%2-%3.png").arg(shot, 2, 10, QLatin1Char('0')).arg(item->name()).arg(part));
            if (!path.isEmpty())
                window->grab().save(path);
        }
        // The filter's popover stays on the screen too.
        MDDataController *controller = menu->currentController();
        // Only views whose controller has a filter button get the popover check.
        if (controller && controller->filterButton()) {
            controller->showFilter(controller->filterButton());
            QCoreApplication::processEvents();
            MDPopover *popover = controller->popoverController();
            ASSERT_NE(popover, nullptr);
            const QRect area = MDWindowGeometry::areaFor(window);
            EXPECT_TRUE(area.contains(popover->frameGeometry())) << item->name().toStdString() << " filter at "
                << popover->frameGeometry().y() << " + " << popover->frameGeometry().height() << " in " << area.height();
            const QString path = screenshotPath(QStringLiteral("%1-%2-filter.png").arg(shot, 2, 10, QLatin1Char('0')).arg(item->name()));
            if (!path.isEmpty())
                popover->grab().save(path);
            // Closed so the next row starts without an open popover.
            popover->close();
        }
        ++shot;
    }
    // At least seven rows must have been visited, so an outline that yields fewer views fails
    // here.
    EXPECT_GE(shot, 7);
}

// An empty home: the window shows where sales come from and its two buttons lead there.
TEST_F(MainWindowOnSampleData, FirstStartLeadsToImportAndToANewAccount)
{
    // No data is imported, so the window must show a state pane with exactly two buttons.
    delegate = launchApplication();
    ASSERT_NE(delegate, nullptr);
    MDMenuController *menu = delegate->menuController();
    auto *empty = qobject_cast<MDStatePane *>(menu->shownView());
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->buttons().size(), 2);
    QCoreApplication::processEvents();
    if (const QString path = screenshotPath(QStringLiteral("first-start.png")); !path.isEmpty())
        delegate->mainWindow()->grab().save(path);

    // The first button must open the visible import file dialog, which is rejected so the test can
    // go on.
    empty->buttons().at(0)->click();
    auto *dialog = delegate->mainWindow()->findChild<QFileDialog *>(QStringLiteral("importDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();

    // The second button must open the preferences on the accounts pane, with one new row as the
    // table's current index.
    empty->buttons().at(1)->click();
    MDPrefsController *prefs = delegate->preferencesController();
    EXPECT_TRUE(prefs->window()->isVisible());
    EXPECT_EQ(prefs->selectedIdentifier(), QStringLiteral("TOOLBAR_APPLEID"));
    MDAccountsController *accounts = prefs->accountsController();
    ASSERT_EQ(accounts->numberOfRows(), 1);
    EXPECT_TRUE(accounts->isNewRow(0));
    EXPECT_EQ(accounts->tableView()->currentIndex(), accounts->index(0, 0));
    if (const QString path = screenshotPath(QStringLiteral("first-account.png")); !path.isEmpty())
        prefs->window()->grab().save(path);
}
