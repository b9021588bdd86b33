/*
 * Exercises the store-data views against a fixture database: the ranks controller with its chart
 * filter, graph feed, CSV and file export; the combined reviews-and-ratings controller with its
 * review page, read marks and per-application switch; and the sidebar menu that counts unread
 * reviews. Each test seeds rows through the fixture's add helpers, then drives a controller in the
 * order setApplication, restoreSettings, refresh before reading any state. Saved settings keys
 * start with the application identifier, so values for products 500 and 600 stay apart. The last
 * test renders the views and writes screenshots through shotPath.
 */
#include "storedatafixture.h"

#include "views/mdmenucontroller.h"
#include "views/mdpopover.h"
#include "viewmodels/mdoutlineitem.h"
#include "views/mdrankdetailscontroller.h"
#include "views/mdrankscontroller.h"
#include "views/mdranksfiltercontroller.h"
#include "views/mdratingscontroller.h"
#include "views/mdreviewpage.h"
#include "views/mdreviewsandratingscontroller.h"
#include "views/mdreviewscontroller.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

#include <iostream>

namespace {

// Builds an application value carrying only an identifier, which is all the controllers are given
// through setApplication; identifiers without stored rows, such as 999, lead to the empty states.
MDApplication product(qint64 id)
{
    MDApplication application;
    application.setIdentifier(id);
    return application;
}

// Screenshots go to the folder named by MARDEL_VIEWS_SCREENSHOTS, or to the test home when it is
// unset or empty. The folder is created first so the later save calls can succeed. The render test
// calls this with an empty name to print where the shots went.
QString shotPath(const QString &name)
{
    QString dir = qEnvironmentVariable("MARDEL_VIEWS_SCREENSHOTS");
    if (dir.isEmpty())
        dir = TestHome::root();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Compares every fifth pixel in both directions with the top-left one, so an 860×560 grab is
// checked on a 172×112 grid; a single-colour grab counts as uniform, which the render test treats
// as nothing painted.
bool isUniform(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

// Fixture for the store views; addStoreData seeds one shared data set and keeps the identifiers of
// the reviews it creates.
class StoreViewsTest : public StoreDataTest
{
protected:
    // Two charts of product 500, five days each, and reviews and ratings in two storefronts.
    void addStoreData()
    {
        // The reference rows come first; the no-data test calls this alone, without any ranks.
        addReferences();
        // Daily ranks of the two charts: in storefront 143441 the paid chart goes from 14 to 4,
        // and in 143443 the free chart stays between 52 and 80. The tests expect the first chart
        // to be named United States (Games - Top Paid) and the second Germany (Games - Top Free).
        const int paid[] = {14, 9, 9, 4, 6};
        const int free[] = {80, 71, 65, 70, 52};
        for (int i = 0; i < 5; ++i) {
            // The day is one digit in the template, giving 2012-03-01 to 2012-03-05; it holds only
            // while the loop stays under ten days.
            const QString date = QStringLiteral("2012-03-0%1").arg(i + 1);
            addRank(143441, 6014, 30, 500, paid[i], date.toLatin1().constData());
            addRank(143443, 6014, 27, 500, free[i], date.toLatin1().constData());
        }
        // Ann's review holds tags, an ampersand, quotes and an image pointing at a local port, so
        // the page test can check that markup stays text and nothing is fetched. The last argument
        // marks a review unread: ann's and Bernd's count, cid's does not, which is why the sidebar
        // shows 2 for this product.
        m_reviews << addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Great <b>app</b>"),
                               QStringLiteral("Works & works. <img src=\"http://127.0.0.1:9/x.png\"> \"Five\" stars"), 5,
                               "2012-03-04", true);
        m_reviews << addReview(500, 143443, QStringLiteral("Bernd"), QStringLiteral("Gut"),
                               QStringLiteral("Schöne App, aber teuer."), 4, "2012-03-03", true);
        m_reviews << addReview(500, 143441, QStringLiteral("cid"), QStringLiteral("Crashes"),
                               QStringLiteral("Crashes at start."), 1, "2012-03-02", false);
        // One rating row per storefront, with an average and five counts.
        addRating(500, 143441, 4.2, {120, 40, 10, 3, 7});
        addRating(500, 143443, 3.5, {20, 11, 6, 0, 4});
    }

    // Identifiers of ann's, Bernd's and cid's reviews, in that order.
    QList<qint64> m_reviews;
};

// With references but no ranks no chart can be chosen: the no-data pane shows, the filter button
// is disabled, no view index is saved and the CSV is the header alone.
TEST_F(StoreViewsTest, RanksViewWithoutRecordsShowsTheNoDataPane)
{
    addReferences();
    MDRanksController ranks(data.queries());
    ranks.setApplication(product(500));
    ranks.restoreSettings();
    ranks.refresh();
    EXPECT_FALSE(ranks.filter()->top().has_value());
    EXPECT_EQ(ranks.shownPart(), ranks.noDataPane());
    EXPECT_FALSE(ranks.filterButton()->isEnabled());
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("500 Ranks View Index")).isValid());
    EXPECT_EQ(ranks.csv(), QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n"));
}

TEST_F(StoreViewsTest, RanksViewRestoresChartAndSwitchAndFallsBackToTheFirst)
{
    addStoreData();
    // Each case sets or clears the two saved filter values of product 500, then states the chart
    // and the part (0 graph, 1 table) the controller must settle on.
    struct Case {
        const char *name;
        QVariant savedTop;
        QVariant savedIndex;
        QString top;
        int segment;
    };
    // An unknown saved chart falls back to Germany (Games - Top Free), the first one; an index
    // outside 0 and 1, such as 7 or -1, falls back to 0 while a known saved chart is kept.
    const QList<Case> cases = {
        {"nothing saved", QVariant(), QVariant(), QStringLiteral("Germany (Games - Top Free)"), 0},
        {"saved chart and table", QStringLiteral("143441_6014_30_0"), 1, QStringLiteral("United States (Games - Top Paid)"), 1},
        {"unknown chart, stray index", QStringLiteral("1_2_3_0"), 7, QStringLiteral("Germany (Games - Top Free)"), 0},
        {"negative index", QStringLiteral("143441_6014_30_0"), -1, QStringLiteral("United States (Games - Top Paid)"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant stands for nothing saved, so the key is removed and no value from
        // the previous case is left behind.
        for (auto [key, value] : {std::pair{QStringLiteral("500 Ranks Selected Top"), c.savedTop},
                                  std::pair{QStringLiteral("500 Ranks View Index"), c.savedIndex}}) {
            if (value.isValid())
                MDSettings::setFilterValue(value, key);
            else
                MDSettings::removeFilterValueForKey(key);
        }
        // A fresh controller per case, so restoreSettings reads only what this case saved.
        MDRanksController ranks(data.queries());
        ranks.setApplication(product(500));
        ranks.restoreSettings();
        ranks.refresh();
        ASSERT_TRUE(ranks.filter()->top().has_value());
        EXPECT_EQ(ranks.filter()->top()->name(), c.top);
        EXPECT_EQ(ranks.viewIndex(), c.segment);
        // The graph sits inside a container, so for part 0 the shown widget is the graph's parent,
        // while printing uses the graph itself.
        EXPECT_EQ(ranks.shownPart(), c.segment == 0 ? ranks.graphView()->parentWidget() : ranks.tableView());
        EXPECT_EQ(ranks.printableView(), c.segment == 0 ? static_cast<QWidget *>(ranks.graphView()) : ranks.tableView());
        EXPECT_TRUE(ranks.filterButton()->isEnabled());
        // The full recorded range of the chart.
        EXPECT_EQ(MDDate::dbDateRepresentation(ranks.filter()->fromDate()), QStringLiteral("2012-03-01"));
        EXPECT_EQ(MDDate::dbDateRepresentation(ranks.filter()->toDate()), QStringLiteral("2012-03-05"));
        EXPECT_EQ(ranks.history().rows().size(), 5);
        // After refresh the chosen chart and part are written back, replacing stray or unknown
        // saved values; the -9 default would be returned only if nothing had been stored.
        EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("500 Ranks Selected Top")).toString(),
                  MDRankHistory::topKey(*ranks.filter()->top()));
        EXPECT_EQ(MDSettings::filterIntForKey(QStringLiteral("500 Ranks View Index"), -9), c.segment);
    }

    // Choosing another chart and a shorter range; the graph asks for what the history holds.
    MDRanksController ranks(data.queries());
    ranks.setApplication(product(500));
    ranks.restoreSettings();
    ranks.refresh();
    // Entry 1 of the chart list is the paid chart 143441_6014_30_0, and the choice is saved at
    // once.
    ranks.filter()->changeTop(1);
    EXPECT_EQ(MDSettings::filterValueForKey(QStringLiteral("500 Ranks Selected Top")).toString(),
              QStringLiteral("143441_6014_30_0"));
    // March 2 to 4 leaves three days, whose paid ranks are 9, 9 and 4.
    ranks.filter()->changeDate(day(2012, 3, 2), day(2012, 3, 4));
    EXPECT_EQ(ranks.seriesForGraphView(ranks.graphView()), (QStringList{"March 2, 2012", "March 3, 2012", "March 4, 2012"}));
    EXPECT_EQ(ranks.graphViewValuesForGraph(ranks.graphView(), 0), (QList<double>{9, 9, 4}));
    EXPECT_EQ(ranks.graphViewMarkerTitleForGraph(ranks.graphView(), 0, 2), QStringLiteral("March 4, 2012\n4"));
    // Newest day first; CHANGE is the previous shown day's rank minus this one: 9 − 4 = 5 on March
    // 4, 9 − 9 = 0 on March 3. March 2 shows 0 although March 1 had 14, so the change starts
    // within the chosen range.
    EXPECT_EQ(ranks.csv(), QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n\"2012-03-04\",\"4\",\"5\"\n"
                                          "\"2012-03-03\",\"9\",\"0\"\n\"2012-03-02\",\"9\",\"0\"\n"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ranks.csv"));
    // The exported file holds exactly the csv() text as UTF-8.
    ASSERT_TRUE(ranks.exportToFile(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), ranks.csv());
    // A failed write is answered, so the window can tell the user.
    EXPECT_FALSE(ranks.exportToFile(dir.path()));
    // A file in a folder that does not exist fails too, so export creates no folders.
    EXPECT_FALSE(ranks.exportToFile(dir.filePath(QStringLiteral("missing/ranks.csv"))));
}

// After a reload the selection stays on the same review; the review that moved to the selected
// row is not shown and stays unread.
TEST_F(StoreViewsTest, ReloadKeepsTheSelectedReviewAndMarksNoOtherRead)
{
    addStoreData();
    MDReviewsAndRatingsController view(data.queries());
    view.setApplication(product(500));
    view.restoreSettings();
    view.refresh();
    MDReviewsController *reviews = view.reviewsController();
    ASSERT_EQ(reviews->reviews().size(), 3);
    // Nothing is selected after the first refresh, so the page stays blank and no review is read.
    EXPECT_EQ(reviews->selectedRow(), -1);
    EXPECT_TRUE(view.reviewPage()->toPlainText().isEmpty());
    EXPECT_EQ(isNewOf(m_reviews[0]), 1); // loading marks nothing

    // The user picks row 1 (Bernd's, unread): shown and read.
    reviews->selectRow(1);
    EXPECT_EQ(isNewOf(m_reviews[1]), 0);
    EXPECT_EQ(isNewOf(m_reviews[0]), 1);
    EXPECT_TRUE(view.reviewPage()->toPlainText().startsWith(QStringLiteral("Gut")));

    // A newer review arrives; Bernd's moves to row 2, a new unread one takes row 1's place.
    const qint64 newer = addReview(500, 143443, QStringLiteral("dora"), QStringLiteral("Neu"), QStringLiteral("Neu hier"),
                                   3, "2012-03-05", true);
    // The list is ordered newest first, so dora's review of March 5 becomes row 0 and pushes ann's
    // to row 1 and Bernd's to row 2; the selection follows the identifier, not the row number.
    view.refresh();
    EXPECT_EQ(reviews->selectedRow(), 2);
    EXPECT_EQ(reviews->reviews().at(2).identifier(), m_reviews[1]);
    EXPECT_TRUE(view.reviewPage()->toPlainText().startsWith(QStringLiteral("Gut")));
    // Neither ann's review, now on the old selected row, nor the new one is marked read by the
    // reload.
    for (qint64 untouched : {m_reviews[0], newer})
        EXPECT_EQ(isNewOf(untouched), 1);

    // A re-sort keeps it too.
    reviews->sortByColumn(QStringLiteral("name"));
    EXPECT_EQ(reviews->reviews().at(reviews->selectedRow()).identifier(), m_reviews[1]);
    EXPECT_EQ(isNewOf(m_reviews[0]), 1);
    EXPECT_EQ(isNewOf(newer), 1);

    // The download replaced it: no selection, blank page, nothing read.
    SqlStatement gone(db, "DELETE FROM reviews WHERE id = ?");
    gone.bind(1, m_reviews[1]);
    ASSERT_TRUE(gone.exec());
    view.refresh();
    EXPECT_EQ(reviews->selectedRow(), -1);
    EXPECT_TRUE(view.reviewPage()->toPlainText().isEmpty());
    for (qint64 untouched : {m_reviews[0], newer})
        EXPECT_EQ(isNewOf(untouched), 1);
}

// The page shows store text literally, loads nothing, follows nothing, and has no "Reload".
TEST_F(StoreViewsTest, ReviewPageShowsMarkupAsTextAndLoadsNothing)
{
    addStoreData();
    MDReviewsAndRatingsController view(data.queries());
    view.setApplication(product(500));
    view.restoreSettings();
    view.refresh();
    MDReviewsController *reviews = view.reviewsController();
    // Ann's review is row 0 as the newest, and it carries the markup.
    ASSERT_EQ(reviews->reviews().at(0).name(), QStringLiteral("ann"));
    reviews->selectRow(0);
    MDReviewPage *page = view.reviewPage();
    // Title and body are joined by a newline, and the tags, ampersand and quotes come back exactly
    // as stored.
    EXPECT_EQ(page->toPlainText(),
              QStringLiteral("Great <b>app</b>\nWorks & works. <img src=\"http://127.0.0.1:9/x.png\"> \"Five\" stars"));
    // The title is shown as a heading of level 2.
    EXPECT_EQ(page->document()->firstBlock().blockFormat().headingLevel(), 2);
    // No image, anchor or other markup came from the text.
    EXPECT_EQ(page->toHtml().count(QStringLiteral("<img")), 0);
    EXPECT_EQ(page->toHtml().count(QStringLiteral("<a ")), 0);
    // Both link-following flags are off.
    EXPECT_FALSE(page->openLinks());
    EXPECT_FALSE(page->openExternalLinks());
    // loadResource is asked directly for a network address, a local file, a Qt resource and a
    // relative name; each must give an invalid QVariant, so no image or style sheet is loaded.
    for (const char *url : {"http://127.0.0.1:9/x.png", "file:///etc/passwd", "qrc:/x.png", "x.css"})
        EXPECT_FALSE(page->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(url))).isValid()) << url;

    // removeReloadActions is static and works on any menu: it drops the entry reading Reload once
    // the & mnemonic is ignored, and keeps the others in order.
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.addAction(QStringLiteral("&Reload"));
    menu.addAction(QStringLiteral("Select All"));
    MDReviewPage::removeReloadActions(&menu);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Copy", "Select All"}));
    // The page's own context menu must lack Reload too; the caller owns the returned menu, hence
    // the unique_ptr.
    std::unique_ptr<QMenu> own(page->createPageMenu(QPoint(2, 2)));
    for (QAction *action : own->actions())
        EXPECT_NE(action->text().remove(QLatin1Char('&')), QStringLiteral("Reload"));
}

TEST_F(StoreViewsTest, SwitchIsRememberedPerApplicationAndExportFollowsIt)
{
    addStoreData();
    addProduct(600, "Second", "ipad");
    // A stored index of 5 for product 600 is outside the two-part switch, so the view must fall
    // back to 0 and overwrite it.
    Settings::setValue(QStringLiteral("600 Ratings View Index"), 5); // outside the switch

    MDReviewsAndRatingsController view(data.queries());
    view.setApplication(product(500));
    view.restoreSettings();
    view.refresh();
    // Part 0 prints the review page; part 1 prints the ratings table and exports the ratings
    // list's CSV.
    EXPECT_EQ(view.viewIndex(), 0);
    EXPECT_EQ(view.printableView(), view.reviewPage());
    view.changeView(1);
    EXPECT_EQ(view.printableView(), view.ratingsTable());
    EXPECT_EQ(view.csv(), view.ratingsController()->list().csv());

    // Switching application reads that application's own key; product 600 has no reviews, so its
    // CSV is the reviews header alone.
    view.setApplication(product(600));
    view.restoreSettings();
    view.refresh();
    EXPECT_EQ(view.viewIndex(), 0);
    EXPECT_EQ(view.csv(), QStringLiteral("\"DATE\",\"STARS\",\"STORE\",\"NICK\",\"TITLE\",\"REVIEW\",\"REVIEW ID\",\"REPLY\"\n"));

    // Back on product 500 the earlier choice of part 1 returns. This index lives in plain
    // Settings, not among the filter values as the ranks index does.
    view.setApplication(product(500));
    view.restoreSettings();
    EXPECT_EQ(view.viewIndex(), 1);
    EXPECT_EQ(Settings::intValue(QStringLiteral("500 Ratings View Index"), -1), 1);
    EXPECT_EQ(Settings::intValue(QStringLiteral("600 Ratings View Index"), -1), 0);
    EXPECT_FALSE(MDSettings::filterValueForKey(QStringLiteral("500 Ratings View Index")).isValid());

    QTemporaryDir dir;
    // Exporting to a folder path fails.
    EXPECT_FALSE(view.exportToFile(dir.path()));
}

// Both groups list every application; the reviews rows carry the count of unread reviews, which
// drops when a review is read.
TEST_F(StoreViewsTest, SidebarGroupsWithAndWithoutStoreData)
{
    // Product 700 is in-app and only product 500 has a sale, yet both groups list just Pocket
    // Ledger and Second, so the in-app product is left out.
    addReferences();
    addProduct(600, "Second", "ipad");
    addProduct(700, "Coins", "in-app");
    addSale(500, "2012-03-01", "1", 3, 0.7);
    // The references are reloaded after the products are added, before the menu reads them.
    data.references().reload();

    // Writes each row of a group as name:unread count.
    const auto groupRows = [](const MDMenuController &menu, int type) {
        QStringList rows;
        // The count is asked of the ranks rows too, where it stays 0.
        for (const auto &item : type == MDOutlineItem::Ratings ? menu.ratings() : menu.ranks())
            rows << QStringLiteral("%1:%2").arg(item->name()).arg(menu.newReviewsCountOfItem(item.get()));
        return rows;
    };
    {
        MDMenuController menu(data.queries());
        menu.refresh();
        EXPECT_EQ(groupRows(menu, MDOutlineItem::Ratings), (QStringList{"Pocket Ledger:0", "Second:0"}));
        EXPECT_EQ(groupRows(menu, MDOutlineItem::Ranks), (QStringList{"Pocket Ledger:0", "Second:0"}));
    }

    addStoreData();
    addReview(600, 143441, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), 2, "2012-03-01", false);
    MDMenuController menu(data.queries());
    menu.refresh();
    // Only product 500's two unread reviews count; 600's review was added as read, and rank rows
    // and group headers carry no count.
    EXPECT_EQ(groupRows(menu, MDOutlineItem::Ratings), (QStringList{"Pocket Ledger:2", "Second:0"}));
    EXPECT_EQ(groupRows(menu, MDOutlineItem::Ranks), (QStringList{"Pocket Ledger:0", "Second:0"}));
    for (const auto &item : menu.groups())
        EXPECT_EQ(menu.newReviewsCountOfItem(item.get()), 0);

    // Selecting the reviews row and a review: the mark follows.
    for (int row = 0; row < menu.numberOfRows(); ++row) {
        MDOutlineItem *item = menu.itemAtRow(row);
        if (item->type() == MDOutlineItem::Ratings && item->name() == QLatin1String("Pocket Ledger"))
            menu.selectRow(row);
    }
    // Selecting that row makes the reviews-and-ratings controller current and enables print and
    // export.
    auto *view = qobject_cast<MDReviewsAndRatingsController *>(menu.currentController());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(menu.printAction()->isEnabled());
    EXPECT_TRUE(menu.exportAction()->isEnabled());
    // Row 0 is ann's review, one of the two unread; showing it marks it read and the count drops
    // to 1 without a menu refresh.
    view->reviewsController()->selectRow(0);
    EXPECT_EQ(groupRows(menu, MDOutlineItem::Ratings), (QStringList{"Pocket Ledger:1", "Second:0"}));
}

TEST_F(StoreViewsTest, ViewsRender)
{
    // This year's dates, so the labels are short.
    addReferences();
    // Dates count back from today truncated to the day, so the newest of the sixty rank rows is
    // today.
    const QDateTime today = MDDate::truncate(QDateTime::currentDateTime());
    int place = 40;
    // Sixty days of paid-chart ranks, oldest first; each step adds ((i·7) mod 11) − 5, minus 2
    // more when i is a multiple of 3, clamped to 1 … 200. For i = 59: 413 mod 11 = 6, so +1,
    // giving 41.
    for (int i = 59; i >= 0; --i) {
        place = qBound(1, place + ((i * 7) % 11) - 5 - (i % 3 == 0 ? 2 : 0), 200);
        addRank(143441, 6014, 30, 500, place, MDDate::dbDateRepresentation(MDDate::dateByAddingDays(today, -i)).toLatin1().constData());
    }
    // Review days one, three and twenty days back; the byte arrays are kept so the constData
    // pointers passed below stay valid.
    const QByteArray d1 = MDDate::dbDateRepresentation(MDDate::dateByAddingDays(today, -1)).toLatin1();
    const QByteArray d2 = MDDate::dbDateRepresentation(MDDate::dateByAddingDays(today, -3)).toLatin1();
    const QByteArray d3 = MDDate::dbDateRepresentation(MDDate::dateByAddingDays(today, -20)).toLatin1();
    addReview(500, 143441, QStringLiteral("ledgerfan"), QStringLiteral("Exactly what I needed"),
              QStringLiteral("Fast, clear and it syncs between my phone and my Mac without fuss. "
                             "Export to CSV is a <b>lifesaver</b> & the charts are lovely."),
              5, d1.constData(), true);
    addReview(500, 143443, QStringLiteral("Bernd"), QStringLiteral("Gut, aber teuer"),
              QStringLiteral("Schöne App, aber der Preis ist zu hoch."), 3, d2.constData(), false);
    addReview(500, 143441, QStringLiteral("mia"), QStringLiteral("Crashes on launch"),
              QStringLiteral("Since the last update it crashes at start."), 1, d3.constData(), false);
    addRating(500, 143441, 4.2, {120, 40, 10, 3, 7});
    addRating(500, 143443, 3.5, {20, 11, 6, 0, 4});

    MDRanksController ranks(data.queries());
    ranks.setApplication(product(500));
    ranks.restoreSettings();
    ranks.refresh();
    // The view is shown and one event pass runs before the grab, so layout and painting have
    // happened.
    QWidget *rankView = ranks.view();
    rankView->resize(860, 560);
    rankView->show();
    QApplication::processEvents();
    QImage image = rankView->grab().toImage();
    EXPECT_FALSE(isUniform(image));
    EXPECT_TRUE(image.save(shotPath(QStringLiteral("ranks-graph.png"))));
    // Part 1 is the table.
    ranks.changeView(1);
    QApplication::processEvents();
    EXPECT_TRUE(rankView->grab().save(shotPath(QStringLiteral("ranks-table.png"))));
    // Opens the filter popover from the filter button; it is closed before the next controller is
    // built.
    ranks.showFilter(ranks.filterButton());
    QApplication::processEvents();
    ASSERT_TRUE(ranks.isFilterShown());
    EXPECT_TRUE(ranks.popoverController()->grab().save(shotPath(QStringLiteral("ranks-filter.png"))));
    ranks.popoverController()->close();

    MDReviewsAndRatingsController reviews(data.queries());
    reviews.setApplication(product(500));
    reviews.restoreSettings();
    reviews.refresh();
    // Row 0 is ledgerfan's review, the newest and the only unread one; showing it marks it read.
    reviews.reviewsController()->selectRow(0);
    QWidget *reviewView = reviews.view();
    reviewView->resize(860, 560);
    reviewView->show();
    QApplication::processEvents();
    image = reviewView->grab().toImage();
    EXPECT_FALSE(isUniform(image));
    EXPECT_TRUE(image.save(shotPath(QStringLiteral("reviews.png"))));
    reviews.changeView(1);
    QApplication::processEvents();
    EXPECT_TRUE(reviewView->grab().save(shotPath(QStringLiteral("ratings.png"))));

    // The sidebar: the review shown above was the only unread one; two new ones get a mark.
    MDMenuController menu(data.queries());
    menu.refresh();
    QWidget *sidebar = menu.sidebarWidget();
    sidebar->resize(260, 330);
    sidebar->show();
    QApplication::processEvents();
    // The new menu reads the marks from the database, so the first ratings row has nothing unread.
    EXPECT_EQ(menu.newReviewsCountOfItem(menu.ratings().value(0).get()), 0);
    addReview(500, 143443, QStringLiteral("neu"), QStringLiteral("Neu"), QStringLiteral("Neu"), 4, d1.constData(), true);
    addReview(500, 143443, QStringLiteral("neu2"), QStringLiteral("Neu"), QStringLiteral("Neu"), 4, d1.constData(), true);
    // Updates the counts without a full refresh; the two reviews just added as unread give 2.
    menu.refreshNewReviewMarks();
    EXPECT_EQ(menu.newReviewsCountOfItem(menu.ratings().value(0).get()), 2);
    QApplication::processEvents();
    EXPECT_TRUE(sidebar->grab().save(shotPath(QStringLiteral("sidebar.png"))));

    // Product 999 has no rows, so this renders the empty ranks view.
    MDRanksController empty(data.queries());
    empty.setApplication(product(999));
    empty.restoreSettings();
    empty.refresh();
    empty.view()->resize(860, 560);
    empty.view()->show();
    QApplication::processEvents();
    EXPECT_TRUE(empty.view()->grab().save(shotPath(QStringLiteral("ranks-empty.png"))));
    // Prints the screenshot folder.
    std::cout << "[ shots  ] " << shotPath(QString()).toStdString() << "\n";
}
