/*
 * Keeps the rows of a details table sorted through an MDTableSort made from the autosave name,
 * with "date" as its default column and every column except "icon" as sortable. setSales copies
 * the rows, reloads the sort state and applies it. sortByColumn passes a header click to the sort
 * and re-sorts only when the click is accepted. Static helpers map a column identifier to a
 * comparison and to cell text. figureCompare and figureText cover the six figure columns, and
 * MDGeographyReport reuses figureCompare.
 */
#include "mddetailstable.h"

#include "storage/mdutilities.h"

MDDetailsTable::MDDetailsTable(const QString &autosaveName)
    : m_sort(makeSort(autosaveName))
{
    // The saved state is read at construction so that sort() reports it before any rows are set.
    m_sort.load();
}

MDTableSort MDDetailsTable::makeSort(const QString &autosaveName)
{
    // The sortable list leaves out "icon", so a click on the icon header cannot change the sort.
    // "date" is the column used when nothing is stored.
    return MDTableSort(autosaveName, QStringLiteral("date"),
                       {QStringLiteral("date"), QStringLiteral("total"), QStringLiteral("downloads"),
                        QStringLiteral("sales"), QStringLiteral("updates"), QStringLiteral("refunds"),
                        QStringLiteral("revenue")});
}

const QStringList &MDDetailsTable::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("icon"),    QStringLiteral("date"),
                                         QStringLiteral("total"),   QStringLiteral("downloads"),
                                         QStringLiteral("sales"),   QStringLiteral("updates"),
                                         QStringLiteral("refunds"), QStringLiteral("revenue")};
    return identifiers;
}

MDDetailsTable::Compare MDDetailsTable::compareFor(const QString &column)
{
    // The date column is handled here rather than in figureCompare because it is not one of the
    // figure columns that other tables share.
    if (column == QLatin1String("date"))
        return [](const MDSale &a, const MDSale &b) { return a.compareDate(b); };
    return figureCompare(column);
}

MDDetailsTable::Compare MDDetailsTable::figureCompare(const QString &column)
{
    if (column == QLatin1String("total"))
        return [](const MDSale &a, const MDSale &b) { return a.compareTotal(b); };
    if (column == QLatin1String("downloads"))
        return [](const MDSale &a, const MDSale &b) { return a.compareDownloads(b); };
    if (column == QLatin1String("sales"))
        return [](const MDSale &a, const MDSale &b) { return a.compareSales(b); };
    if (column == QLatin1String("updates"))
        return [](const MDSale &a, const MDSale &b) { return a.compareUpdates(b); };
    if (column == QLatin1String("refunds"))
        return [](const MDSale &a, const MDSale &b) { return a.compareRefunds(b); };
    if (column == QLatin1String("revenue"))
        return [](const MDSale &a, const MDSale &b) { return a.compareRevenue(b); };
    // An empty function, which compareFor also returns for "icon" or any unknown identifier.
    return {};
}

QString MDDetailsTable::cellText(const MDSale &row, const QString &identifier)
{
    // The date column shows the row's description, not a date formatted here.
    if (identifier == QLatin1String("date"))
        return row.description();
    return figureText(row, identifier);
}

QString MDDetailsTable::figureText(const MDSale &row, const QString &identifier)
{
    if (identifier == QLatin1String("total"))
        return MDUtilities::countString(row.total());
    if (identifier == QLatin1String("downloads"))
        return MDUtilities::countString(row.downloads());
    if (identifier == QLatin1String("sales"))
        return MDUtilities::countString(row.sales());
    if (identifier == QLatin1String("updates"))
        return MDUtilities::countString(row.updates());
    if (identifier == QLatin1String("refunds"))
        return MDUtilities::countString(row.refunds());
    if (identifier == QLatin1String("revenue"))
        return MDUtilities::moneyString(row.revenue());
    // Gives empty text for "icon" and for any unknown identifier.
    return QString();
}

// The rows are taken by value, so only this copy is sorted and the caller's list is left as it
// was.
QList<MDSale> MDDetailsTable::inDefaultOrder(QList<MDSale> rows)
{
    // A sort state that is never loaded nor stored: the default column, descending.
    makeSort(QString()).apply<MDSale>(rows, compareFor);
    return rows;
}

void MDDetailsTable::setSales(const QList<MDSale> &sales)
{
    // A copy of the caller's list is stored and sorted. The state is reloaded before each sort of
    // new rows.
    m_sales = sales;
    m_sort.load();
    m_sort.apply<MDSale>(m_sales, compareFor);
}

bool MDDetailsTable::sortByColumn(const QString &identifier)
{
    // When the sort rejects the identifier, both the sort state and m_sales stay as they were.
    if (!m_sort.click(identifier))
        return false;
    m_sort.apply<MDSale>(m_sales, compareFor);
    return true;
}
