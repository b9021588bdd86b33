/*
 * Holds the sidebar outline: six fixed group headings, the summary's report items, and product
 * items rebuilt from the reference lists, all owned through shared pointers. rootItems shows the
 * summary first and then only the groups that have children. childrenOfItem finds a group's list
 * by comparing the group's name with fixed keys. The flat row API (numberOfRows, itemAtRow,
 * rowForItem) walks the visible headings and adds the children of any heading in m_expanded, a set
 * of item pointers. rebuild replaces every product item, while the groups and report items are
 * created once in the constructor.
 */
#include "mdoutline.h"

#include "mdsubscriptionreport.h"

#include "data/mdreferencedata.h"

namespace {
// The names are also the keys of the groups' stored expansion: translated only where shown
// (MDOutlineItem::displayName).
const QString kSummary = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "SUMMARY"));
// Groups are found again by comparing their names with these constants, so all six must stay
// distinct.
const QString kApplications = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "APPLICATIONS"));
const QString kPurchases = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "PURCHASES"));
const QString kSubscriptions = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "SUBSCRIPTIONS"));
const QString kRatings = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "REVIEWS & RATINGS"));
const QString kRanks = QStringLiteral(QT_TRANSLATE_NOOP("MDOutline", "RANKS"));
} // namespace

MDOutline::MDOutline()
{
    // rootItems and parentOfItem depend on this order: indexes 0 to 5 are summary, applications,
    // purchases, subscriptions, ratings and ranks.
    for (const QString &name : {kSummary, kApplications, kPurchases, kSubscriptions, kRatings, kRanks})
        m_groups << std::make_shared<MDOutlineItem>(name, MDOutlineItem::Group);
    // The report names are stored untranslated. fromLatin1 turns the marked literals into names
    // without translating them.
    for (const char *name : {QT_TRANSLATE_NOOP("MDOutline", "Dashboard"), QT_TRANSLATE_NOOP("MDOutline", "Geography"),
                             QT_TRANSLATE_NOOP("MDOutline", "Money"), QT_TRANSLATE_NOOP("MDOutline", "Compare")})
        m_reports << std::make_shared<MDOutlineItem>(QString::fromLatin1(name), MDOutlineItem::Report);
    // Created once and kept outside m_reports until it is shown, so the same item and pointer come
    // back every time it is shown again.
    m_subscriptionsReport = std::make_shared<MDOutlineItem>(QStringLiteral("Subscriptions"), MDOutlineItem::Report);
}

void MDOutline::rebuild(const MDReferenceData &references)
{
    rebuild(references.applications(), references.purchases(), references.subscriptions());
    // Whether the subscriptions report appears depends on the database, not on the subscription
    // products list.
    setShowsSubscriptions(MDSubscriptionReport::hasData(references.db()));
}

void MDOutline::setShowsSubscriptions(bool shown)
{
    // When the item is shown it goes to the end of the reports, and removeAll makes hiding
    // harmless when it is already hidden.
    if (shown && !showsSubscriptions())
        m_reports << m_subscriptionsReport;
    else if (!shown)
        m_reports.removeAll(m_subscriptionsReport);
}

void MDOutline::rebuild(const QList<MDApplication> &applications, const QList<MDApplication> &purchases,
                        const QList<MDApplication> &subscriptions)
{
    // Only the product lists are replaced. Old product items are released unless something else
    // still holds their shared pointers.
    m_applications.clear();
    m_purchases.clear();
    m_subscriptions.clear();
    m_ratings.clear();
    m_ranks.clear();
    for (const MDApplication &product : applications)
        m_applications << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    for (const MDApplication &product : subscriptions)
        m_subscriptions << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    for (const MDApplication &product : purchases)
        m_purchases << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    // Reviews and ranks exist for applications only.
    for (const MDApplication &product : applications) {
        m_ratings << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Ratings, product);
        m_ranks << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Ranks, product);
    }
}

QList<MDOutlineItem *> MDOutline::rootItems() const
{
    QList<MDOutlineItem *> items;
    // The summary heading is always the first root item, even with no products.
    items << m_groups.at(0).get();
    const bool hasApplications = !m_applications.isEmpty();
    if (hasApplications)
        items << m_groups.at(1).get();
    if (!m_purchases.isEmpty())
        items << m_groups.at(2).get();
    if (!m_subscriptions.isEmpty())
        items << m_groups.at(3).get();
    // The ratings and ranks headings depend on applications, because those lists are built from
    // applications.
    if (hasApplications)
        items << m_groups.at(4).get() << m_groups.at(5).get();
    return items;
}

const QList<MDOutline::ItemPointer> *MDOutline::childrenOfItem(const MDOutlineItem *item) const
{
    // Only group items have children. Products, reports and null have none.
    if (!item || item->type() != MDOutlineItem::Group)
        return nullptr;
    const QString &name = item->name();
    if (name == kSummary)
        return &m_reports;
    if (name == kApplications)
        return &m_applications;
    if (name == kPurchases)
        return &m_purchases;
    if (name == kSubscriptions)
        return &m_subscriptions;
    if (name == kRatings)
        return &m_ratings;
    if (name == kRanks)
        return &m_ranks;
    return nullptr;
}

int MDOutline::numberOfChildrenOfItem(const MDOutlineItem *item) const
{
    // The root count must match rootItems: 1 for the summary, 3 when there are applications, and 1
    // each for non-empty purchases and subscriptions. With applications only, the count is 4.
    if (!item) {
        return 1 + (m_applications.isEmpty() ? 0 : 3) + (m_purchases.isEmpty() ? 0 : 1)
               + (m_subscriptions.isEmpty() ? 0 : 1);
    }
    const auto *children = childrenOfItem(item);
    return children ? int(children->size()) : 0;
}

MDOutlineItem *MDOutline::childOfItem(int index, const MDOutlineItem *item) const
{
    // QList::value returns nullptr for an index out of range.
    if (!item)
        return rootItems().value(index);
    const auto *children = childrenOfItem(item);
    if (!children || index < 0 || index >= children->size())
        return nullptr;
    return children->at(index).get();
}

MDOutlineItem *MDOutline::parentOfItem(const MDOutlineItem *item) const
{
    if (!item || item->type() == MDOutlineItem::Group)
        return nullptr;
    // A linear search through each group's list. A group and any item that is not in a list have
    // no parent.
    for (const ItemPointer &group : m_groups) {
        const auto *children = childrenOfItem(group.get());
        if (!children)
            continue;
        for (const ItemPointer &child : *children)
            if (child.get() == item)
                return group.get();
    }
    return nullptr;
}

int MDOutline::indexOfItemInParent(const MDOutlineItem *item) const
{
    if (!item)
        return -1;
    // A group's index is its position among the visible root items, or -1 when the group is
    // hidden.
    if (item->type() == MDOutlineItem::Group)
        return int(rootItems().indexOf(const_cast<MDOutlineItem *>(item)));
    const auto *children = childrenOfItem(parentOfItem(item));
    if (!children)
        return -1;
    for (int i = 0; i < children->size(); ++i)
        if (children->at(i).get() == item)
            return i;
    return -1;
}

MDOutline::ItemPointer MDOutline::pointerFor(const MDOutlineItem *item) const
{
    if (!item)
        return nullptr;
    for (const QList<ItemPointer> *list : {&m_groups, &m_reports, &m_applications, &m_purchases, &m_subscriptions,
                                           &m_ratings, &m_ranks})
        for (const ItemPointer &pointer : *list)
            if (pointer.get() == item)
                return pointer;
    return nullptr;
}

bool MDOutline::setItemExpanded(const MDOutlineItem *item, bool expanded)
{
    // isItemExpandable decides which items are accepted. m_expanded holds raw pointers, so it
    // refers only to items that are still alive.
    if (!isItemExpandable(item))
        return false;
    if (expanded)
        m_expanded.insert(item);
    else
        m_expanded.remove(item);
    return true;
}

int MDOutline::numberOfRows() const
{
    int rows = 0;
    // Each visible heading is one row, plus its children when expanded. With the summary expanded
    // over four reports and applications collapsed, the count is 1 + 4 + 1 = 6.
    for (MDOutlineItem *heading : rootItems()) {
        ++rows;
        if (m_expanded.contains(heading))
            rows += numberOfChildrenOfItem(heading);
    }
    return rows;
}

MDOutlineItem *MDOutline::itemAtRow(int row) const
{
    // Counts row down through the headings and their visible children. With the summary expanded
    // over four reports, row 5 skips the summary and its four children and returns the
    // applications heading.
    if (row < 0)
        return nullptr;
    for (MDOutlineItem *heading : rootItems()) {
        if (row == 0)
            return heading;
        --row;
        if (m_expanded.contains(heading)) {
            const int count = numberOfChildrenOfItem(heading);
            if (row < count)
                return childOfItem(row, heading);
            row -= count;
        }
    }
    return nullptr;
}

int MDOutline::rowForItem(const MDOutlineItem *item) const
{
    if (!item)
        return -1;
    // The inverse of itemAtRow. It walks in the same order and returns -1 for an item that is
    // hidden or not in the outline.
    int row = 0;
    for (MDOutlineItem *heading : rootItems()) {
        if (heading == item)
            return row;
        ++row;
        if (m_expanded.contains(heading)) {
            const int count = numberOfChildrenOfItem(heading);
            for (int i = 0; i < count; ++i, ++row)
                if (childOfItem(i, heading) == item)
                    return row;
        }
    }
    return -1;
}
