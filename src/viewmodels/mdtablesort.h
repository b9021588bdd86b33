#pragma once

#include "storage/mdutilities.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// The sort state of a sortable table: the sort column and the order, kept under
// "<autosave name> Sorting Column" and "<autosave name> Sort Order" in the saved filters (the
// order as a flag: true for descending). Rows are sorted ascending by the column, then reversed
// for the descending order.
class MDTableSort
{
public:
    // Descending shows the largest or newest first.
    enum Order { Ascending, Descending };

    static Order orderFromStored(bool flag) { return flag ? Descending : Ascending; }
    static bool storedOrder(Order order) { return order == Descending; }

    MDTableSort(const QString &autosaveName, const QString &defaultColumn, const QStringList &sortableColumns);

    const QString &autosaveName() const { return m_autosaveName; }
    const QString &column() const { return m_column; }
    Order order() const { return m_order; }
    // With no sortable columns given, every column sorts.
    bool isSortable(const QString &column) const { return m_sortable.isEmpty() || m_sortable.contains(column); }

    // Reads the stored column and order; the default column, descending, when none is stored.
    void load();
    // The same for a list that keeps its sort whenever it sorts (MDSortedList): with a column
    // stored, a missing order reads as ascending; with none, the default column, descending.
    // Both keys are stored back at once.
    void loadAndStore();
    // A click on a column header: the sort column again flips the order, another sortable
    // column becomes the sort column, descending; the result is stored. False (nothing changes)
    // for a column that does not sort.
    bool click(const QString &column);

    // Sorts rows by the current column with compare(column, a, b) (negative, 0, positive).
    // A column without a comparison (compare gives no function) leaves the rows as they are.
    template<typename Row>
    void apply(QList<Row> &rows,
               const std::function<std::function<int(const Row &, const Row &)>(const QString &)> &compareFor) const
    {
        if (!isSortable(m_column))
            return;
        const auto compare = compareFor(m_column);
        if (!compare)
            return;
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) { return compare(a, b) < 0; });
        if (m_order == Descending)
            MDUtilities::reverse(rows);
    }

private:
    void store() const;

    QString m_autosaveName;
    QString m_defaultColumn;
    QStringList m_sortable;
    QString m_column;
    Order m_order = Descending;
};
