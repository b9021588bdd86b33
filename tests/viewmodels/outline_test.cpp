/*
 * Tests MDOutline, the sidebar tree of headings and rows rebuilt from three product lists:
 * applications, purchases and subscriptions. Which headings appear at the root depends on which
 * lists are non-empty. Every heading still exists and can be found through groups(). Rows are
 * shared pointers: report rows survive a rebuild, while product rows are made anew. The flat row
 * numbering counts headings plus the children of the headings that are expanded.
 */
#include "viewmodels/mdoutline.h"

#include <gtest/gtest.h>

namespace {

// Builds a product from an identifier, a name and a type string such as "iphone" or "in-app".
MDApplication product(qint64 id, const char *name, const char *type)
{
    MDApplication app;
    app.setIdentifier(id);
    app.setName(QString::fromLatin1(name));
    app.setType(QString::fromLatin1(type));
    return app;
}

QStringList names(const QList<MDOutlineItem *> &items)
{
    QStringList out;
    for (const MDOutlineItem *item : items)
        out << item->name();
    return out;
}

// Walks the flat, visible row numbering from 0 to numberOfRows().
QStringList shownRows(const MDOutline &outline)
{
    QStringList out;
    for (int row = 0; row < outline.numberOfRows(); ++row)
        out << outline.itemAtRow(row)->name();
    return out;
}

// Searches all groups, including headings not shown at the root, and returns null when no group
// has the name.
const MDOutlineItem *heading(const MDOutline &outline, const char *name)
{
    for (const auto &group : outline.groups())
        if (group->name() == QLatin1String(name))
            return group.get();
    return nullptr;
}

} // namespace

TEST(Outline, HeadingsAndRowsFollowTheKindsOfProducts)
{
    // Both an iPhone and a Mac product land under APPLICATIONS.
    const QList<MDApplication> apps{product(1, "Zeta", "iphone"), product(2, "Mac App", "mac")};
    const QList<MDApplication> purchases{product(3, "Coins", "in-app")};
    const QList<MDApplication> subscriptions{product(4, "Club", "subscription")};
    struct Case {
        const char *what;
        QList<MDApplication> apps, purchases, subscriptions;
        QStringList root;
    };
    // The root order is fixed. REVIEWS & RATINGS and RANKS appear only when there are
    // applications. SUMMARY is always present.
    const Case cases[] = {
        {"no products", {}, {}, {}, {"SUMMARY"}},
        {"applications only", apps, {}, {}, {"SUMMARY", "APPLICATIONS", "REVIEWS & RATINGS", "RANKS"}},
        {"purchases and subscriptions only", {}, purchases, subscriptions, {"SUMMARY", "PURCHASES", "SUBSCRIPTIONS"}},
        {"every kind", apps, purchases, subscriptions,
         {"SUMMARY", "APPLICATIONS", "PURCHASES", "SUBSCRIPTIONS", "REVIEWS & RATINGS", "RANKS"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MDOutline outline;
        outline.rebuild(c.apps, c.purchases, c.subscriptions);
        EXPECT_EQ(names(outline.rootItems()), c.root);
        // A null item stands for the invisible root.
        EXPECT_EQ(outline.numberOfChildrenOfItem(nullptr), c.root.size());
        // Products exist exactly when some heading besides SUMMARY is shown.
        EXPECT_EQ(outline.hasProducts(), c.root.size() > 1);
        for (int i = 0; i < outline.numberOfChildrenOfItem(nullptr); ++i) {
            const MDOutlineItem *group = outline.childOfItem(i, nullptr);
            EXPECT_EQ(outline.indexOfItemInParent(group), i);
            EXPECT_TRUE(MDOutline::isItemExpandable(group));
            EXPECT_FALSE(MDOutline::shouldSelectItem(group));
            EXPECT_EQ(outline.parentOfItem(group), nullptr);
            for (int k = 0; k < outline.numberOfChildrenOfItem(group); ++k) {
                const MDOutlineItem *child = outline.childOfItem(k, group);
                EXPECT_TRUE(MDOutline::shouldSelectItem(child));
                EXPECT_FALSE(MDOutline::isItemExpandable(child));
                EXPECT_EQ(outline.parentOfItem(child), group);
                EXPECT_EQ(outline.indexOfItemInParent(child), k);
            }
        }
        // Headings are there even when absent from the root; they just have no rows.
        EXPECT_EQ(outline.numberOfChildrenOfItem(heading(outline, "REVIEWS & RATINGS")), c.apps.size());
        // SUMMARY always holds four rows, whatever the products.
        EXPECT_EQ(outline.numberOfChildrenOfItem(heading(outline, "SUMMARY")), 4);
    }
}

TEST(Outline, ProductRowsCarryTheirProductAndKind)
{
    MDOutline outline;
    outline.rebuild({product(1, "Zeta", "iphone")}, {product(3, "Coins", "in-app")}, {product(4, "Club", "subscription")});
    struct Case {
        const char *group;
        MDOutlineItem::Type type;
        qint64 product;
    };
    // Ratings and ranks rows carry the application (identifier 1), not the purchase or the
    // subscription.
    for (const Case &c : {Case{"APPLICATIONS", MDOutlineItem::Product, 1}, Case{"PURCHASES", MDOutlineItem::Product, 3},
                          Case{"SUBSCRIPTIONS", MDOutlineItem::Product, 4}, Case{"REVIEWS & RATINGS", MDOutlineItem::Ratings, 1},
                          Case{"RANKS", MDOutlineItem::Ranks, 1}}) {
        SCOPED_TRACE(c.group);
        const MDOutlineItem *row = outline.childOfItem(0, heading(outline, c.group));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type(), c.type);
        ASSERT_TRUE(row->object().has_value());
        EXPECT_EQ(row->object()->identifier(), c.product);
        // Product rows are leaves.
        EXPECT_EQ(outline.numberOfChildrenOfItem(row), 0);
    }
    const MDOutlineItem *dashboard = outline.childOfItem(0, heading(outline, "SUMMARY"));
    EXPECT_EQ(dashboard->type(), MDOutlineItem::Report);
    EXPECT_FALSE(dashboard->object().has_value());
    EXPECT_EQ(dashboard->iconName(), QStringLiteral("Dashboard"));
    // A heading has no icon name.
    EXPECT_EQ(heading(outline, "RANKS")->iconName(), QString());

    // A rebuild makes new product rows; the old ones live on while held, but are no longer rows.
    const MDOutline::ItemPointer held = outline.applications().first();
    outline.rebuild({product(1, "Zeta", "iphone")}, {}, {});
    EXPECT_NE(outline.applications().first(), held);
    // After a rebuild the held row is no longer found in the tree, so lookups give null and -1.
    EXPECT_EQ(outline.pointerFor(held.get()), nullptr);
    EXPECT_EQ(outline.indexOfItemInParent(held.get()), -1);
    EXPECT_EQ(held->name(), QStringLiteral("Zeta"));
    // The dashboard's raw pointer from before the rebuild still maps to the first report row.
    EXPECT_EQ(outline.pointerFor(dashboard), outline.reports().first()) << "headings and view rows are made once";
}

TEST(Outline, RowsAsShownFollowTheOpenHeadings)
{
    MDOutline outline;
    outline.rebuild({product(1, "Zeta", "iphone"), product(2, "Alpha", "mac")}, {product(3, "Coins", "in-app")}, {});
    // All headings start closed, so only the root rows show. SUBSCRIPTIONS is absent because its
    // list is empty.
    EXPECT_EQ(shownRows(outline), (QStringList{"SUMMARY", "APPLICATIONS", "PURCHASES", "REVIEWS & RATINGS", "RANKS"}));

    EXPECT_TRUE(outline.setItemExpanded(heading(outline, "APPLICATIONS"), true));
    EXPECT_TRUE(outline.setItemExpanded(heading(outline, "RANKS"), true));
    // Only headings can be expanded, and the call reports false for a product row.
    EXPECT_FALSE(outline.setItemExpanded(outline.applications().first().get(), true)) << "only headings open";
    // The children of an opened heading follow it in input order, so Zeta comes before Alpha and
    // the rows are not sorted by name.
    EXPECT_EQ(shownRows(outline),
              (QStringList{"SUMMARY", "APPLICATIONS", "Zeta", "Alpha", "PURCHASES", "REVIEWS & RATINGS", "RANKS", "Zeta", "Alpha"}));
    // RANKS sits at row 6, Zeta at 7 and Alpha at 8.
    EXPECT_EQ(outline.rowForItem(outline.ranks().at(1).get()), 8);
    EXPECT_EQ(outline.itemAtRow(8), outline.ranks().at(1).get());
    EXPECT_EQ(outline.rowForItem(outline.ratings().first().get()), -1) << "a row under a closed heading is not shown";
    // The nine shown rows are 0 to 8, so row 9 is past the end.
    EXPECT_EQ(outline.itemAtRow(9), nullptr);
    EXPECT_EQ(outline.itemAtRow(-1), nullptr);

    outline.setItemExpanded(heading(outline, "APPLICATIONS"), false);
    // Closing APPLICATIONS hides its two rows: 9 - 2 = 7.
    EXPECT_EQ(outline.numberOfRows(), 7);
    // The key is the heading's name followed by " Expand".
    EXPECT_EQ(MDOutline::expandKey(QStringLiteral("RANKS")), QStringLiteral("RANKS Expand"));
}
