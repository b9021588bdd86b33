/*
 * Tests the sidebar menu controller: the headings and rows it builds from the products, and what
 * it selects, shows and stores in Settings. It also covers the summary button line, the print and
 * export actions and the suggested export name. Each test first adds products and sales through
 * the fixture, then calls refresh(). refresh() builds the outline, restores the saved expansion
 * and selection, and shows the selected row's controller view. rowNamed finds rows by both name
 * and type because one product name appears under several headings.
 */
#include "../viewmodels/viewsfixture.h"

#include "views/mdapplicationcontroller.h"
#include "views/mddashboardcontroller.h"
#include "views/mdmenucontroller.h"
#include "views/mdplaceholdercontroller.h"
#include "views/mdstatepane.h"

#include "platform/settings.h"
#include "storage/mdutilities.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

namespace {

// Names of the top-level headings, read through the controller's item methods with nullptr as the
// root.
QStringList rootNames(const MDMenuController &menu)
{
    QStringList names;
    for (int i = 0; i < menu.numberOfChildrenOfItem(nullptr); ++i)
        names << menu.childOfItem(i, nullptr)->name();
    return names;
}

// Names of the rows currently visible, in display order; children of collapsed headings are
// absent.
QStringList shownRows(const MDMenuController &menu)
{
    QStringList names;
    for (int row = 0; row < menu.numberOfRows(); ++row)
        names << menu.itemAtRow(row)->name();
    return names;
}

} // namespace

class MenuControllerTest : public ViewsTest
{
protected:
    // One application and one in-app purchase with sales.
    void addTwoProducts()
    {
        // Zeta sells 3 units at 0.70 and 5 at 0.0 on 1 July; Coins sells 4 at 0.5 on 2 July.
        addProduct(100, "Zeta", "iphone");
        addProduct(300, "Coins", "in-app");
        addSale(100, "2012-07-01", "1", 3, 0.70);
        addSale(100, "2012-07-01", "1", 5, 0.0);
        addSale(300, "2012-07-02", "IA1", 4, 0.5);
        data.references().reload();
    }

    // Returns the first visible row with that name and type, or −1 when none is shown.
    int rowNamed(const MDMenuController &menu, const QString &name, MDOutlineItem::Type type)
    {
        for (int row = 0; row < menu.numberOfRows(); ++row)
            if (menu.itemAtRow(row)->name() == name && menu.itemAtRow(row)->type() == type)
                return row;
        return -1;
    }
};

TEST_F(MenuControllerTest, RootHeadingsFollowTheKindsOfProducts)
{
    struct Case {
        const char *what;
        QList<std::pair<const char *, const char *>> products; // name, type
        QStringList root;
    };
    // SUMMARY shows in every case. APPLICATIONS, REVIEWS & RATINGS and RANKS appear with any
    // application, PURCHASES with in-app products and SUBSCRIPTIONS with subscription products.
    const Case cases[] = {
        {"no products", {}, {"SUMMARY"}},
        {"applications only", {{"Zeta", "iphone"}, {"Mac App", "mac"}},
         {"SUMMARY", "APPLICATIONS", "REVIEWS & RATINGS", "RANKS"}},
        {"purchases and subscriptions only", {{"Coins", "in-app"}, {"Club", "subscription"}},
         {"SUMMARY", "PURCHASES", "SUBSCRIPTIONS"}},
        {"every kind", {{"Zeta", "universal"}, {"Coins", "in-app"}, {"Club", "subscription"}},
         {"SUMMARY", "APPLICATIONS", "PURCHASES", "SUBSCRIPTIONS", "REVIEWS & RATINGS", "RANKS"}},
    };
    qint64 id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The applications table is emptied before each case, and the ids keep rising so that no
        // id repeats across cases.
        sqlExec(db, "DELETE FROM applications");
        for (const auto &[name, type] : c.products)
            addProduct(id++, name, type);
        data.references().reload();
        MDMenuController menu(data.queries());
        menu.refresh();
        EXPECT_EQ(rootNames(menu), c.root);
        // Every product type other than in-app and subscription counts as an application,
        // including mac and universal.
        const int applications = int(std::count_if(c.products.begin(), c.products.end(), [](const auto &p) {
            return QByteArray(p.second) != "in-app" && QByteArray(p.second) != "subscription";
        }));
        // groups() holds the headings in a fixed order whether they are shown or not, so index 4
        // is the reviews group and 5 the ranks group even with no products.
        EXPECT_EQ(menu.numberOfChildrenOfItem(menu.groups().at(0).get()), 4) << "the four overview views";
        EXPECT_EQ(menu.numberOfChildrenOfItem(menu.groups().at(4).get()), applications) << "a reviews row per application";
        EXPECT_EQ(menu.numberOfChildrenOfItem(menu.groups().at(5).get()), applications) << "a ranks row per application";
        // Headings expand but cannot be selected, and their rows are selectable but never expand.
        for (int i = 0; i < menu.numberOfChildrenOfItem(nullptr); ++i) {
            const MDOutlineItem *heading = menu.childOfItem(i, nullptr);
            EXPECT_TRUE(menu.isItemExpandable(heading));
            EXPECT_FALSE(menu.shouldSelectItem(heading));
            for (int k = 0; k < menu.numberOfChildrenOfItem(heading); ++k) {
                EXPECT_FALSE(menu.isItemExpandable(menu.childOfItem(k, heading)));
                EXPECT_TRUE(menu.shouldSelectItem(menu.childOfItem(k, heading)));
            }
        }
        // The item model agrees with the controller.
        auto *outline = qobject_cast<QTreeView *>(menu.sidebarWidget());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->model()->rowCount(), c.root.size());
    }
}

TEST_F(MenuControllerTest, FirstRunOpensEverythingAndSelectsTheDashboard)
{
    addTwoProducts();
    MDMenuController menu(data.queries());
    int handled = 0;
    // Counts selectionChanged emissions; one refresh must emit exactly once.
    QObject::connect(&menu, &MDMenuController::selectionChanged, [&handled] { ++handled; });
    menu.refresh();

    // On a first run every heading opens, so all 13 rows show. Row 1, Dashboard, is selected and
    // stored, and each heading's expansion is stored as true.
    EXPECT_EQ(shownRows(menu), (QStringList{"SUMMARY", "Dashboard", "Geography", "Money", "Compare", "APPLICATIONS", "Zeta",
                                            "PURCHASES", "Coins", "REVIEWS & RATINGS", "Zeta", "RANKS", "Zeta"}));
    EXPECT_EQ(menu.selectedRow(), 1);
    EXPECT_EQ(menu.currentItem()->name(), QStringLiteral("Dashboard"));
    EXPECT_EQ(menu.currentController(), menu.dashboardController());
    EXPECT_EQ(menu.shownView(), menu.dashboardController()->view());
    EXPECT_TRUE(menu.printAction()->isEnabled());
    EXPECT_TRUE(menu.exportAction()->isEnabled());
    EXPECT_EQ(Settings::value(QStringLiteral("Selected Menu Item")).toInt(), 1);
    for (const char *group : {"SUMMARY", "APPLICATIONS", "PURCHASES", "REVIEWS & RATINGS", "RANKS"})
        EXPECT_TRUE(Settings::boolValue(QString::fromLatin1(group) + QStringLiteral(" Expand"))) << group;
    EXPECT_EQ(handled, 1);

    // The same view stays selected through a rebuild: handled once more, in place.
    handled = 0;
    // A rebuild keeps row 1 and emits selectionChanged once more.
    menu.refresh();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(menu.selectedRow(), 1);
    EXPECT_EQ(menu.shownView(), menu.dashboardController()->view());
}

TEST_F(MenuControllerTest, SavedExpansionAndSelectionAreRestored)
{
    addTwoProducts();
    {
        MDMenuController menu(data.queries());
        menu.refresh();
        menu.collapseItem(menu.groups().at(1).get()); // APPLICATIONS
        EXPECT_FALSE(Settings::boolValue(QStringLiteral("APPLICATIONS Expand"), true));
        menu.selectRow(rowNamed(menu, QStringLiteral("Geography"), MDOutlineItem::Report));
        EXPECT_EQ(Settings::value(QStringLiteral("Selected Menu Item")).toInt(), 2);
    }
    MDMenuController menu(data.queries());
    menu.refresh();
    EXPECT_FALSE(menu.isItemExpanded(menu.groups().at(1).get()));
    EXPECT_TRUE(menu.isItemExpanded(menu.groups().at(2).get()));
    EXPECT_EQ(menu.currentItem()->name(), QStringLiteral("Geography"));
    EXPECT_EQ(menu.shownView(), menu.mapController()->view());
    // With APPLICATIONS collapsed, Zeta is hidden under it, so PURCHASES follows directly at row
    // 6.
    EXPECT_EQ(shownRows(menu).mid(5, 3), (QStringList{"APPLICATIONS", "PURCHASES", "Coins"}));

    // A heading opened by the user through the outline is saved as well.
    auto *outline = qobject_cast<QTreeView *>(menu.sidebarWidget());
    // Model row 1 is the APPLICATIONS heading. Expanding it in the tree view writes the setting
    // and updates the controller.
    outline->expand(outline->model()->index(1, 0));
    EXPECT_TRUE(Settings::boolValue(QStringLiteral("APPLICATIONS Expand")));
    EXPECT_TRUE(menu.isItemExpanded(menu.groups().at(1).get()));
}

TEST_F(MenuControllerTest, StoredRowBeyondTheLastRowSelectsNothing)
{
    addTwoProducts();
    // Row 99 is past the last row, and SUMMARY is the only stored expansion, so the other headings
    // stay closed.
    Settings::setValue(QStringLiteral("Selected Menu Item"), 99);
    Settings::setValue(QStringLiteral("SUMMARY Expand"), true);
    MDMenuController menu(data.queries());
    menu.refresh();
    EXPECT_EQ(menu.selectedRow(), -1);
    EXPECT_EQ(menu.currentItem(), nullptr);
    EXPECT_EQ(menu.shownView(), nullptr);
    EXPECT_FALSE(menu.printAction()->isEnabled());
    EXPECT_FALSE(menu.exportAction()->isEnabled());
    EXPECT_EQ(menu.summaryButtonTitle(), menu.summaryInfo()) << "the summary line still shows";
    EXPECT_FALSE(menu.summaryInfo().isEmpty());
    EXPECT_EQ(Settings::value(QStringLiteral("Selected Menu Item")).toInt(), 99) << "nothing is saved";
    EXPECT_FALSE(menu.isItemExpanded(menu.groups().at(1).get())) << "only saved headings open";
    EXPECT_TRUE(menu.isItemExpanded(menu.groups().at(0).get()));

    // A stored heading row selects nothing either.
    Settings::setValue(QStringLiteral("Selected Menu Item"), 0);
    menu.refresh();
    EXPECT_EQ(menu.selectedRow(), -1);
}

TEST_F(MenuControllerTest, SummaryToggleAndProductSummary)
{
    addTwoProducts();
    MDMenuController menu(data.queries());
    menu.refresh();
    // The short form shows 1 application, 7 sales = 3 + 4 units, and 4.1 = 3 × 0.70 + 4 × 0.5. The
    // long form adds the 5 downloads that earned nothing.
    const QString shortForm = QStringLiteral("1 applications, 7 sales, $%1").arg(MDUtilities::moneyString(4.1));
    const QString longForm = QStringLiteral("5 downloads, 7 sales, 0 updates, 0 refunds, $%1").arg(MDUtilities::moneyString(4.1));
    EXPECT_EQ(menu.infoType(), MDSummaryInfo::Short);
    EXPECT_EQ(menu.summaryButtonTitle(), shortForm);

    // Each toggle switches between the forms and stores 1 for the long form and 0 for the short.
    menu.changeInfoType();
    EXPECT_EQ(menu.summaryButtonTitle(), longForm);
    EXPECT_EQ(Settings::intValue(QStringLiteral("Summary Info Type"), -1), 1);
    menu.changeInfoType();
    EXPECT_EQ(menu.summaryButtonTitle(), shortForm);
    EXPECT_EQ(Settings::intValue(QStringLiteral("Summary Info Type"), -1), 0);

    // A product row: its own long line, whatever the form; the stored line is unchanged.
    menu.selectRow(rowNamed(menu, QStringLiteral("Coins"), MDOutlineItem::Product));
    EXPECT_EQ(menu.summaryButtonTitle(),
              QStringLiteral("0 downloads, 4 sales, 0 updates, 0 refunds, $%1").arg(MDUtilities::moneyString(2.0)));
    EXPECT_EQ(menu.summaryInfo(), shortForm);
    EXPECT_EQ(menu.currentController(), menu.applicationController());
    auto *product = qobject_cast<MDApplicationController *>(menu.applicationController());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->application().name(), QStringLiteral("Coins"));

    menu.selectRow(rowNamed(menu, QStringLiteral("Dashboard"), MDOutlineItem::Report));
    EXPECT_EQ(menu.summaryButtonTitle(), shortForm);

    // The form survives a restart.
    menu.changeInfoType();
    MDMenuController again(data.queries());
    again.refresh();
    EXPECT_EQ(again.summaryButtonTitle(), longForm);
}

TEST_F(MenuControllerTest, PrintAndExportFollowTheSelectedView)
{
    addTwoProducts();
    MDMenuController menu(data.queries());
    menu.refresh();
    struct Case {
        const char *name;
        MDOutlineItem::Type type;
        bool enabled;
    };
    // Every case but Money enables print and export, and Money's controller also refuses
    // exportCurrentViewToFile.
    for (const Case &c : {Case{"Dashboard", MDOutlineItem::Report, true}, Case{"Money", MDOutlineItem::Report, false},
                          Case{"Geography", MDOutlineItem::Report, true}, Case{"Zeta", MDOutlineItem::Product, true},
                          Case{"Dashboard", MDOutlineItem::Report, true}, Case{"Zeta", MDOutlineItem::Ranks, true}}) {
        SCOPED_TRACE(c.name);
        menu.selectRow(rowNamed(menu, QString::fromLatin1(c.name), c.type));
        EXPECT_EQ(menu.currentItem()->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(menu.printAction()->isEnabled(), c.enabled);
        EXPECT_EQ(menu.exportAction()->isEnabled(), c.enabled);
    }
    menu.selectRow(rowNamed(menu, QStringLiteral("Money"), MDOutlineItem::Report));
    EXPECT_EQ(menu.shownView(), menu.moneyController()->view());
    EXPECT_FALSE(menu.exportCurrentViewToFile(QDir::temp().filePath(QStringLiteral("never.csv"))));
}

// The export's save dialog suggests the view, the product and the dates as the name, and a
// name typed without an extension gets ".csv".
TEST_F(MenuControllerTest, ExportSuggestsANameOfViewProductAndDates)
{
    addTwoProducts();
    MDMenuController menu(data.queries());
    menu.refresh();
    struct Case {
        const char *name;
        MDOutlineItem::Type type;
        const char *words;
    };
    for (const Case &c : {Case{"Dashboard", MDOutlineItem::Report, "Dashboard"}, Case{"Geography", MDOutlineItem::Report, "Geography"},
                          Case{"Compare", MDOutlineItem::Report, "Compare"}, Case{"Zeta", MDOutlineItem::Product, "Zeta - Sales"},
                          Case{"Zeta", MDOutlineItem::Ranks, "Zeta - Ranks"}}) {
        SCOPED_TRACE(c.name);
        menu.selectRow(rowNamed(menu, QString::fromLatin1(c.name), c.type));
        const MDDataController *shown = menu.currentController();
        ASSERT_NE(shown, nullptr);
        // The name is the view's words, then the shown range in ISO dates when the view has one,
        // then .csv.
        QString expected = QString::fromLatin1(c.words);
        if (shown->shownFromDate().isValid())
            expected += QStringLiteral(" %1 to %2").arg(shown->shownFromDate().date().toString(Qt::ISODate),
                                                         shown->shownToDate().date().toString(Qt::ISODate));
        EXPECT_EQ(menu.suggestedExportName(), expected + QStringLiteral(".csv"));
    }
    menu.selectRow(rowNamed(menu, QStringLiteral("Dashboard"), MDOutlineItem::Report));
    // The Dashboard's range covers the fixture's sale days, 1 to 2 July.
    EXPECT_EQ(menu.suggestedExportName(), QStringLiteral("Dashboard 2012-07-01 to 2012-07-02.csv"));

    // Path and special characters in the product, such as ':', '/' and '?', become '-'. The
    // product comes before the view, joined by ' - ', and an empty title falls back to Mardel.
    const MDViewTitle odd{QStringLiteral("Sales"), QStringLiteral("../Deck: Planner/Pro?"), {}, {}};
    EXPECT_EQ(odd.fileName(QStringLiteral("csv")), QStringLiteral("-Deck- Planner-Pro- - Sales.csv"));
    EXPECT_EQ(MDViewTitle().fileName(QStringLiteral("csv")), QStringLiteral("Mardel.csv"));

    struct Typed {
        const char *chosen;
        const char *written;
    };
    // exportFilePath adds .csv only when the file name has no extension; a dot in a directory
    // name, as in v1.2, does not count.
    for (const Typed &t : {Typed{"/tmp/sales", "/tmp/sales.csv"}, Typed{"/tmp/sales.csv", "/tmp/sales.csv"},
                           Typed{"/tmp/sales.txt", "/tmp/sales.txt"}, Typed{"/tmp/v1.2/sales", "/tmp/v1.2/sales.csv"}}) {
        SCOPED_TRACE(t.chosen);
        EXPECT_EQ(MDMenuController::exportFilePath(QString::fromLatin1(t.chosen)), QString::fromLatin1(t.written));
    }
}

TEST_F(MenuControllerTest, NoProductsShowsTheEmptyView)
{
    MDMenuController menu(data.queries());
    menu.refresh();
    EXPECT_EQ(rootNames(menu), QStringList{"SUMMARY"});
    EXPECT_EQ(menu.shownView(), menu.emptyView());
    EXPECT_FALSE(menu.printAction()->isEnabled());
    EXPECT_FALSE(menu.exportAction()->isEnabled());
    // Any row selected while there are no products keeps the empty view and no controller.
    menu.selectRow(2);
    EXPECT_EQ(menu.shownView(), menu.emptyView());
    EXPECT_FALSE(menu.exportAction()->isEnabled());
    EXPECT_EQ(menu.currentController(), nullptr);
    EXPECT_EQ(menu.summaryButtonTitle(), QStringLiteral("0 applications, 0 sales, $%1").arg(MDUtilities::moneyString(0)));

    // It leads on: its two buttons ask the window to import or to add an account.
    auto *pane = qobject_cast<MDStatePane *>(menu.emptyView());
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->text().isEmpty());
    QStringList asked;
    QObject::connect(&menu, &MDMenuController::importReportsRequested, [&] { asked << QStringLiteral("import"); });
    QObject::connect(&menu, &MDMenuController::addAccountRequested, [&] { asked << QStringLiteral("account"); });
    QStringList titles;
    // Clicks the empty pane's buttons in order; they must emit importReportsRequested and then
    // addAccountRequested.
    for (QPushButton *button : pane->buttons()) {
        titles << button->text();
        button->click();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Import Reports…"), QStringLiteral("Add Account…")}));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("import"), QStringLiteral("account")}));

    // Products arrive: the next refresh shows the stored row's view.
    addTwoProducts();
    // Once products are added, refresh followed by refreshSelectedItem replaces the empty view
    // with the stored row's view.
    menu.refresh();
    menu.refreshSelectedItem();
    EXPECT_NE(menu.shownView(), menu.emptyView());
    EXPECT_NE(menu.currentController(), nullptr);
}

TEST_F(MenuControllerTest, ArrowKeysStepOverHeadings)
{
    addTwoProducts();
    MDMenuController menu(data.queries());
    menu.refresh();
    auto *outline = qobject_cast<QTreeView *>(menu.sidebarWidget());
    outline->resize(240, 600);
    outline->show();
    outline->setFocus();
    // Down from Compare passes over the APPLICATIONS heading and lands on Zeta, which shows the
    // application controller; Up returns to Compare.
    menu.selectRow(rowNamed(menu, QStringLiteral("Compare"), MDOutlineItem::Report));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(outline, &down);
    EXPECT_EQ(menu.currentItem()->name(), QStringLiteral("Zeta")) << "APPLICATIONS is skipped";
    EXPECT_EQ(menu.currentController(), menu.applicationController());
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(outline, &up);
    EXPECT_EQ(menu.currentItem()->name(), QStringLiteral("Compare"));
}
