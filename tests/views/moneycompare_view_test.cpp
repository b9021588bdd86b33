/*
 * Exercises the money and compare controllers against sales rows written through the fixture. The
 * tests check formatted field text, saved filter values, CSV and PDF output, window screenshots
 * and the filter windows. Each test follows the same order: add products and lines, reload the
 * references so the queries see them, save any filter values, build a controller, then call
 * restoreSettings and refresh before reading its view. Saved values only take effect if they are
 * written before restoreSettings runs.
 */
#include "moneycomparefixture.h"
#include "salesgenerator.h"
#include "viewshell.h"

#include "views/mdcomparecontroller.h"
#include "views/mdcomparefiltercontroller.h"
#include "views/mdcompareview.h"
#include "views/mdmenucontroller.h"
#include "views/mdmoneycontroller.h"
#include "views/mdmoneyfiltercontroller.h"
#include "views/mdmoneyview.h"
#include "viewmodels/mdoutlineitem.h"
#include "views/mdpopover.h"
#include "viewmodels/mdsettings.h"
#include "views/mdstatepane.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdpiechartview.h"
#include "platform/settings.h"
#include "storage/mdutilities.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QSplitter>
#include <QTemporaryDir>

using MoneyCompareViewTest = MoneyCompareTest;
using namespace ViewShell;

TEST_F(MoneyCompareViewTest, MoneyFieldsFollowTheDisplayCurrencyAndTheSavedSegment)
{
    addProduct(1, "Zeta", "iphone");
    addLine(1, "2012-07-01", "1", 2, 0.6, "EUR", "DE", 0.85);
    addLine(1, "2012-07-02", "1", 1, 0.7, "USD", "US", 0.70);
    data.references().reload();
    // Index 9 is not a valid view, and the next check expects restoreSettings to fall back to view
    // 0.
    MDSettings::setFilterValue(9, QStringLiteral("Money View Index"));

    MDMoneyController money(data.queries());
    money.restoreSettings();
    EXPECT_EQ(money.viewIndex(), 0);
    money.refresh();
    MDMoneyView *view = money.moneyView();
    // The DE line has 2 units at a display amount of 0.85, so Europe shows 2 × 0.85 = 1.7 in the
    // default display currency, which is dollars.
    EXPECT_EQ(view->regionField(MDMoneyReport::Europe)->text(), QStringLiteral("$") + MDUtilities::moneyString(1.7));
    // Currency fields use the royalty in the line's own money, not the display columns: 2 units ×
    // 0.6 gives €1.2.
    EXPECT_EQ(view->currencyField(1)->text(), QStringLiteral("€") + MDUtilities::moneyString(1.2));
    // The US line contributes 1 unit × 0.7, so the dollar field shows 0.7.
    EXPECT_EQ(view->currencyField(0)->text(), QStringLiteral("$") + MDUtilities::moneyString(0.7));
    // The money view offers neither printing nor exporting. The window test later sees the same
    // thing on the menu items.
    EXPECT_FALSE(money.canPrint());
    EXPECT_FALSE(money.canExport());

    // Display currency 2 gives the "£" sign. The fixture puts one amount in every display column,
    // so the total stays 1.7 + 0.7 = 2.4 whatever currency is chosen.
    Settings::setValue(QStringLiteral("Currency"), 2);
    money.refresh();
    EXPECT_EQ(view->regionField(MDMoneyReport::AllRegions)->text(), QStringLiteral("£") + MDUtilities::moneyString(2.4));

    // Changing the view stores its index under "Money View Index" right away, and the part for
    // that index becomes visible.
    money.changeView(2);
    EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("Money View Index"), -1), 2);
    EXPECT_EQ(view->shownPart()->isVisibleTo(view), true);
}

TEST_F(MoneyCompareViewTest, CompareExportsItsCsvAndFailsVisiblyOnABadPath)
{
    addProduct(1, "Zeta", "iphone");
    addLine(1, "2012-07-01", "1", 2, 0.6, "EUR", "DE", 0.85);
    data.references().reload();
    // The key is the product identifier, an underscore, then the figure's place under that
    // product. The CSV below names figure 2 of product 1 "Zeta - Sales".
    MDSettings::setFilterValue(QVariantMap{{"1_2", true}}, QStringLiteral("Compare Selection"));
    MDCompareController compare(data.queries());
    compare.restoreSettings();
    compare.refresh();
    ASSERT_EQ(compare.report().applications().size(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("compare.csv"));
    // The export path is inside a temporary directory, so the file is removed when the test ends.
    ASSERT_TRUE(compare.exportToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each row is a day; each column after DATE is a chosen series. Zeta's 2 units on July 1
    // appear as "2".
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("\"DATE\",\"Zeta - Sales\"\n\"Jul 1, 2012\",\"2\"\n"));
    // The "missing" subdirectory does not exist, so the export is expected to return false.
    EXPECT_FALSE(compare.exportToFile(dir.filePath(QStringLiteral("missing/compare.csv"))));

    compare.changeView(1);
    // In view 1 the pie chart becomes the widget that printing draws.
    EXPECT_EQ(compare.printableView(), compare.compareView()->pieChart());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("compare.pdf")));
    // Printing goes to a PDF file, so no printer device is needed.
    EXPECT_TRUE(compare.printToPrinter(&printer));
}

TEST_F(MoneyCompareViewTest, MoneyAndCompareRenderInTheWindow)
{
    // The first day is 364 days before today's truncated date, so the 365 generated days end
    // today.
    const QDateTime first = MDDate::dateByAddingDays(MDDate::truncate(QDateTime::currentDateTime()), -364);
    ASSERT_TRUE(generateSales(db, MDDate::dbDateRepresentation(first), 365, 5, 8));
    // Real storefronts and their currencies, so every region and currency has something.
    ASSERT_TRUE(SqlStatement(db, "UPDATE sales SET "
                                 "country_code = CASE country_code WHEN 'C00' THEN 'US' WHEN 'C01' THEN 'DE' "
                                 "WHEN 'C02' THEN 'CA' WHEN 'C03' THEN 'AU' WHEN 'C05' THEN 'GB' WHEN 'C06' THEN 'JP' "
                                 "WHEN 'C07' THEN 'FR' ELSE 'CN' END, "
                                 "currency_code = CASE country_code WHEN 'C01' THEN 'EUR' WHEN 'C07' THEN 'EUR' "
                                 "WHEN 'C02' THEN 'CAD' WHEN 'C03' THEN 'AUD' WHEN 'C05' THEN 'GBP' "
                                 "WHEN 'C06' THEN 'JPY' WHEN 'C04' THEN 'CNY' ELSE 'USD' END")
                    .exec());
    data.references().reload();
    const QList<MDApplication> products = data.references().allSaleItems();
    ASSERT_GE(products.size(), 3);
    QVariantMap selection;
    // Figure 4 is Revenue, as the filter test shows. The third product contributes a different
    // figure, giving three series.
    selection.insert(QStringLiteral("%1_4").arg(products.at(0).identifier()), true);
    selection.insert(QStringLiteral("%1_4").arg(products.at(1).identifier()), true);
    selection.insert(QStringLiteral("%1_1").arg(products.at(2).identifier()), true);
    MDSettings::setFilterValue(selection, QStringLiteral("Compare Selection"));
    // These saved groupings are read when each controller restores its settings, so they must be
    // stored before the menu is built.
    MDSettings::setFilterValue(1, QStringLiteral("Compare Graph By"));
    MDSettings::setFilterValue(2, QStringLiteral("Money Graph By"));

    MDMenuController menu(data.queries());
    Shell shell(menu);
    menu.refresh();
    // Lets the shell window lay out and paint before it is searched and captured.
    QApplication::processEvents();

    ASSERT_TRUE(selectNamed(menu, QStringLiteral("Money")));
    // The menu owns the controller for the selected item, and qobject_cast yields null if it is
    // some other type.
    auto *money = qobject_cast<MDMoneyController *>(menu.currentController());
    ASSERT_NE(money, nullptr);
    EXPECT_FALSE(shell.printItem->isEnabled());
    EXPECT_FALSE(shell.exportItem->isEnabled());
    // The money report is refreshed on selection, so its graph points already exist here.
    EXPECT_EQ(money->report().points().size(), 13);
    saveBothRatios(shell.window, QStringLiteral("money-graph"));
    money->changeView(1);
    QApplication::processEvents();
    saveBothRatios(shell.window, QStringLiteral("money-regions"));
    money->changeView(2);
    QApplication::processEvents();
    saveBothRatios(shell.window, QStringLiteral("money-currencies"));
    // The filter opens as a popover anchored to the filter button. It is closed after the grab so
    // it does not stay open while the compare item is selected.
    money->showFilter(money->filterButton());
    QApplication::processEvents();
    EXPECT_TRUE(money->popoverController()->grab().save(shotPath(QStringLiteral("money-filter.png"))));
    money->popoverController()->close();

    ASSERT_TRUE(selectNamed(menu, QStringLiteral("Compare")));
    auto *compare = qobject_cast<MDCompareController *>(menu.currentController());
    ASSERT_NE(compare, nullptr);
    // Unlike the money view, compare turns on the shell's print and export items.
    EXPECT_TRUE(shell.printItem->isEnabled());
    EXPECT_TRUE(shell.exportItem->isEnabled());
    // One application entry for each of the three saved selection keys.
    EXPECT_EQ(compare->report().applications().size(), 3);
    saveBothRatios(shell.window, QStringLiteral("compare-graph"));
    compare->changeView(1);
    QApplication::processEvents();
    saveBothRatios(shell.window, QStringLiteral("compare-pie"));
    compare->showFilter(compare->filterButton());
    QApplication::processEvents();
    EXPECT_TRUE(compare->popoverController()->grab().save(shotPath(QStringLiteral("compare-filter.png"))));
    compare->popoverController()->close();
}

TEST_F(MoneyCompareViewTest, FilterWindowsCarryIdentifiersAndCheckBoxes)
{
    addProduct(10, "Beta", "iphone");
    addProduct(20, "Delta", "mac");
    addLine(10, "2012-07-01", "1", 1, 0.7, "USD", "US", 0.7);
    data.references().reload();

    MDMoneyController money(data.queries());
    money.restoreSettings();
    // The product picker is the second combo box in the filter window. value(1) returns null when
    // there are fewer than two, and the next check catches that.
    auto *combo = money.filter()->window()->findChildren<QComboBox *>().value(1);
    ASSERT_NE(combo, nullptr);
    // Three entries: one for all products at index 0, then Beta and Delta. Each entry carries its
    // product identifier as item data.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Beta"));
    EXPECT_EQ(combo->itemData(1).toLongLong(), 10);
    // A product that sorts first arrives before the pick: the shown item still means Beta.
    addProduct(5, "Alpha", "iphone");
    data.references().reload();
    combo->setCurrentIndex(1);
    // Choosing index 1 reads the identifier stored on the item. The list is not rebuilt by the
    // reload, so it is still Beta, not Alpha.
    EXPECT_EQ(money.filter()->product(), 10);
    // Only Beta's single line falls in range, so one point.
    EXPECT_EQ(money.report().points().size(), 1);
    combo->setCurrentIndex(0);
    // Choosing the first, all-products entry removes the saved "Money App" value instead of
    // storing one.
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("Money App")).isValid());
    // The next restoreSettings lists the new product.
    money.restoreSettings();
    EXPECT_EQ(combo->count(), 4);
    // Nothing is saved any more, so the rebuilt combo shows the all-products entry.
    EXPECT_EQ(combo->currentIndex(), 0);

    MDCompareController compare(data.queries());
    compare.restoreSettings();
    auto *list = compare.filter()->window()->findChild<QTreeWidget *>(QStringLiteral("CompareSeriesList"));
    ASSERT_NE(list, nullptr);
    // The figures under their product.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QTreeWidgetItem *beta = list->topLevelItem(1);
    EXPECT_EQ(beta->text(0), QStringLiteral("Beta"));
    // Each product lists five figures, with Revenue last at index 4, which gives the "10_4" key
    // below.
    ASSERT_EQ(beta->childCount(), 5);
    QTreeWidgetItem *revenue = beta->child(4);
    EXPECT_EQ(revenue->text(0), QStringLiteral("Revenue"));
    revenue->setCheckState(0, Qt::Checked);
    // Checking a figure saves the selection and recomputes the report in the same call.
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Compare Selection")).toMap().keys(), QStringList{"10_4"});
    ASSERT_EQ(compare.report().applications().size(), 1);
    // One of five children checked leaves the product box partly checked.
    EXPECT_EQ(beta->checkState(0), Qt::PartiallyChecked);
    revenue->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(MDSettings::filterValueForKey(QStringLiteral("Compare Selection")).toMap().isEmpty());
    EXPECT_TRUE(compare.report().applications().isEmpty());

    // The product's own box chooses all its figures at once.
    beta->setCheckState(0, Qt::Checked);
    // Checking the parent writes one key for each of its five figures.
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("Compare Selection")).toMap().size(), 5);
    EXPECT_EQ(compare.report().applications().size(), 5);
    beta->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(compare.report().applications().isEmpty());

    // The search keeps the products that match, by name or by figure.
    struct Search
    {
        const char *text;
        QStringList shown;
    };
    // The cases show that matching ignores case, that a figure name like "revenue" keeps every
    // product, and that an empty search shows all products again.
    const QList<Search> searches = {
        {"del", {"Delta"}},
        {"ALPHA", {"Alpha"}},
        {"revenue", {"Alpha", "Beta", "Delta"}},
        {"nothing like it", {}},
        {"", {"Alpha", "Beta", "Delta"}},
    };
    for (const Search &search : searches) {
        SCOPED_TRACE(search.text);
        compare.filter()->search(QString::fromUtf8(search.text));
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!list->topLevelItem(i)->isHidden())
                shown << list->topLevelItem(i)->text(0);
        // SCOPED_TRACE labels any failure with the search text.
        EXPECT_EQ(shown, search.shown);
    }
}

// With no series chosen the view offers the list instead of an empty chart; choosing one
// brings the chart.
TEST_F(MoneyCompareViewTest, CompareWithoutSeriesLeadsToTheList)
{
    addProduct(1, "Zeta", "iphone");
    addLine(1, "2012-07-01", "1", 2, 0.6, "EUR", "DE", 0.85);
    data.references().reload();
    MDCompareController compare(data.queries());
    compare.restoreSettings();
    compare.refresh();
    MDCompareView *view = compare.compareView();
    // With no series saved, both the shown part and the printed part are the hint that leads to
    // the list.
    EXPECT_EQ(view->shownPart(), view->hint());
    EXPECT_EQ(compare.printableView(), view->hint());

    QMainWindow window;
    window.setCentralWidget(view);
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    view->chooseSeriesButton()->click();
    // The hint's button opens the compare filter.
    EXPECT_TRUE(compare.isFilterShown());

    compare.filter()->setSeriesSelected(0, true);
    // The shown part follows the selection. Once a series is chosen, view 0 shows the graph.
    EXPECT_EQ(view->shownPart(), view->graph());
    compare.changeView(1);
    EXPECT_EQ(view->shownPart(), view->pieChart());
    compare.filter()->setSeriesSelected(0, false);
    // Removing the last series brings back the hint even while the pie view is active.
    EXPECT_EQ(view->shownPart(), view->hint());
}
