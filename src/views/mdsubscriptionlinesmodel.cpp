/*
 * Serves one of the report's tables to a Qt view, either by subscription or by country, fixed at
 * construction. setLines swaps in new lines and a new currency symbol in one model reset. Each
 * cell's text, sort value and alignment come from MDSubscriptionReport, and so do the header
 * titles. The model itself adds only two things: a flag on the country table's first column and a
 * tooltip on the eighth column.
 */
#include "mdsubscriptionlinesmodel.h"

#include "mdflags.h"

MDSubscriptionLinesModel::MDSubscriptionLinesModel(MDSubscriptionReport::Table table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(MDSubscriptionReport::tableColumns(table))
{
}

void MDSubscriptionLinesModel::setLines(const QList<MDSubscriptionReport::Line> &lines, const QString &currencySymbol)
{
    // A full reset tells the views and the sorting proxy that any row may differ, so the row count
    // may change freely between calls.
    beginResetModel();
    m_lines = lines;
    m_currencySymbol = currencySymbol;
    endResetModel();
}

int MDSubscriptionLinesModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invalid root index has rows or columns.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int MDSubscriptionLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MDSubscriptionLinesModel::data(const QModelIndex &index, int role) const
{
    // An index past the current lines or columns yields nothing rather than reaching at() out of
    // range.
    if (!index.isValid() || index.row() >= m_lines.size() || index.column() >= m_columns.size())
        return QVariant();
    const MDSubscriptionReport::Line &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return MDSubscriptionReport::tableCell(line, index.column(), m_currencySymbol);
    case SortRole:
        return MDSubscriptionReport::tableSortValue(line, index.column());
    case Qt::DecorationRole:
        // Only the country table's first column shows a flag, looked up by the line's key. A null
        // icon becomes an empty variant, so no icon is shown.
        if (m_table == MDSubscriptionReport::ByCountry && index.column() == 0) {
            const QIcon flag = MDFlags::icon(line.key);
            return flag.isNull() ? QVariant() : QVariant(flag);
        }
        return QVariant();
    case Qt::ToolTipRole:
        // The eighth column's tooltip appears only when paid subscriptions were left out for want
        // of an exchange rate. For example, unpricedPaid 3 gives "Leaves out 3 paid
        // subscriptions…".
        if (index.column() == 7 && line.closing.unpricedPaid > 0)
            return tr("Leaves out %1 paid subscriptions whose proceeds have no exchange rate").arg(line.closing.unpricedPaid);
        return QVariant();
    case Qt::TextAlignmentRole:
        return MDSubscriptionReport::isTextColumn(index.column()) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                                  : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant MDSubscriptionLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections within the column list have a title or an alignment.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section);
    if (role == Qt::TextAlignmentRole)
        return MDSubscriptionReport::isTextColumn(section) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                           : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags MDSubscriptionLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but never edited, and ItemNeverHasChildren lets the view skip asking
    // for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
