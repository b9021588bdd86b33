#pragma once

#include "mdtablesort.h"

#include <QString>
#include <QStringList>

// The sort of the store-data lists (ratings, reviews, rank history): a column and a flag kept
// under "<autosave name> Sorting Column" and "... Sort Order" whenever the list sorts. A list
// orders its rows ascending by the column (rows of a column without an order stay as they came)
// and reverses them when the flag is set, so the default, date with the flag, shows the newest
// first.
class MDSortedList
{
public:
    // The rows in display order.
    virtual qsizetype count() const = 0;

    const QString &sortColumn() const { return m_sort.column(); }
    // The stored flag: true for descending.
    bool sortOrder() const { return MDTableSort::storedOrder(m_sort.order()); }
    // Reads the saved sort and applies it (date with the flag set when nothing is saved).
    void sort();
    // A click on a column heading: the sort column again flips the flag, another column that
    // sorts becomes the sort column with the flag set. False (nothing changes) for a column
    // that does not sort.
    bool clickColumn(const QString &column);

protected:
    // No sortable columns: every column sorts.
    explicit MDSortedList(const char *autosaveName, const QStringList &sortableColumns = QStringList());
    ~MDSortedList() = default;
    MDSortedList(const MDSortedList &) = default;
    MDSortedList &operator=(const MDSortedList &) = default;

    // Puts the rows in the order of sortColumn() and sortOrder().
    virtual void applySort() = 0;

private:
    MDTableSort m_sort;
};
