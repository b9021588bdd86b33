#pragma once

#include "mdoutlineitem.h"

#include "storage/mdapplication.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class MDReferenceData;

// The sidebar's rows: six group headings, the four overview views under SUMMARY, and one row per
// product in the product, reviews and ranks groups; which headings exist, what each holds, and
// the rows as shown with some headings open. The widget only shows what this answers.
class MDOutline
{
public:
    using ItemPointer = std::shared_ptr<MDOutlineItem>;

    // Headings and view rows are made once, here; product rows by rebuild.
    MDOutline();

    // New product rows: a product row per application, subscription and purchase (in that
    // order of making), and a reviews and a ranks row per application. Old rows stay valid for
    // as long as someone holds them.
    void rebuild(const QList<MDApplication> &applications, const QList<MDApplication> &purchases,
                 const QList<MDApplication> &subscriptions);
    // The same from the reference lists, with the Subscriptions view when any subscription
    // report was imported.
    void rebuild(const MDReferenceData &references);
    // Shows the Subscriptions view as the last row of SUMMARY, or not; the row is made once.
    void setShowsSubscriptions(bool shown);
    bool showsSubscriptions() const { return m_reports.contains(m_subscriptionsReport); }
    bool hasProducts() const
    {
        return !m_applications.isEmpty() || !m_purchases.isEmpty() || !m_subscriptions.isEmpty();
    }

    // What an outline asks. A null item is the root.
    int numberOfChildrenOfItem(const MDOutlineItem *item) const;
    MDOutlineItem *childOfItem(int index, const MDOutlineItem *item) const;
    static bool isItemExpandable(const MDOutlineItem *item) { return item && item->type() == MDOutlineItem::Group; }
    static bool isGroupItem(const MDOutlineItem *item) { return item && item->type() == MDOutlineItem::Group; }
    static bool shouldSelectItem(const MDOutlineItem *item) { return item && item->type() != MDOutlineItem::Group; }
    MDOutlineItem *parentOfItem(const MDOutlineItem *item) const;
    // Position of an item among its parent's children, -1 when it is not in the outline.
    int indexOfItemInParent(const MDOutlineItem *item) const;
    // The shared pointer of an item of this outline, null for any other.
    ItemPointer pointerFor(const MDOutlineItem *item) const;
    // The headings present, in order: SUMMARY always, then APPLICATIONS, PURCHASES and
    // SUBSCRIPTIONS when they have rows, then REVIEWS & RATINGS and RANKS with applications.
    QList<MDOutlineItem *> rootItems() const;

    // Rows as shown: the headings, and under each open heading its children.
    bool isItemExpanded(const MDOutlineItem *item) const { return m_expanded.contains(item); }
    // Opens or closes a heading; false for any other row.
    bool setItemExpanded(const MDOutlineItem *item, bool expanded);
    int numberOfRows() const;
    MDOutlineItem *itemAtRow(int row) const;
    int rowForItem(const MDOutlineItem *item) const;

    // The saved key of a heading's open state, "<name> Expand".
    static QString expandKey(const QString &name) { return name + QStringLiteral(" Expand"); }

    const QList<ItemPointer> &groups() const { return m_groups; }
    const QList<ItemPointer> &reports() const { return m_reports; }
    const QList<ItemPointer> &applications() const { return m_applications; }
    const QList<ItemPointer> &purchases() const { return m_purchases; }
    const QList<ItemPointer> &subscriptions() const { return m_subscriptions; }
    const QList<ItemPointer> &ratings() const { return m_ratings; }
    const QList<ItemPointer> &ranks() const { return m_ranks; }

private:
    const QList<ItemPointer> *childrenOfItem(const MDOutlineItem *item) const;

    QList<ItemPointer> m_groups;
    QList<ItemPointer> m_reports;
    ItemPointer m_subscriptionsReport;
    QList<ItemPointer> m_applications;
    QList<ItemPointer> m_purchases;
    QList<ItemPointer> m_subscriptions;
    QList<ItemPointer> m_ratings;
    QList<ItemPointer> m_ranks;
    QSet<const MDOutlineItem *> m_expanded;
};
