#pragma once

#include "mdtablesort.h"

#include "storage/mdsale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The rows of a details table (period rows, each opening to its children) in table order, and
// the text of every cell. Sorting follows the saved column and order of the table's autosave
// name; children keep their order. The dashboard and the application view show one each.
class MDDetailsTable
{
public:
    using Compare = std::function<int(const MDSale &, const MDSale &)>;

    explicit MDDetailsTable(const QString &autosaveName);

    // Column identifiers in display order.
    static const QStringList &columnIdentifiers();
    static int columnOfIdentifier(const QString &identifier) { return int(columnIdentifiers().indexOf(identifier)); }
    // How a column compares two rows; none for a column that does not sort ("icon").
    static Compare compareFor(const QString &identifier);
    // The text of a cell, as shown: the label, counts in the count format, revenue in the money
    // format; nothing for the icon column.
    static QString cellText(const MDSale &row, const QString &identifier);
    // The six figure columns every sales table shows ("total" to "revenue"), for any kind of
    // sale row: how they compare and their text; none and nothing for any other column.
    static Compare figureCompare(const QString &identifier);
    static QString figureText(const MDSale &row, const QString &identifier);
    // The table's order with nothing stored: by date, newest first.
    static QList<MDSale> inDefaultOrder(QList<MDSale> rows);

    // New rows: a copy is kept and sorted by the stored column (or "date", newest first).
    void setSales(const QList<MDSale> &sales);
    const QList<MDSale> &sales() const { return m_sales; }

    const MDTableSort &sort() const { return m_sort; }
    // A click on a column's header; false when the column does not sort (nothing changes).
    bool sortByColumn(const QString &identifier);

private:
    static MDTableSort makeSort(const QString &autosaveName);

    QList<MDSale> m_sales;
    MDTableSort m_sort;
};
