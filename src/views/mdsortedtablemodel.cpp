/*
 * Base for flat table models over an MDSortedList. Subclasses supply the list and the sorting.
 * attachTable wires a tree view so header clicks call sortByColumn with the clicked column's
 * identifier, and updateSortIndicator copies the list's sort column and order onto the header.
 */
#include "mdsortedtablemodel.h"

#include "mdstarsdelegate.h"

#include <QHeaderView>

MDSortedTableModel::MDSortedTableModel(const QStringList &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
}

int MDSortedTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: valid parents have no child rows.
    return parent.isValid() ? 0 : int(sortedList().count());
}

int MDSortedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void MDSortedTableModel::attachTable(QTreeView *view, const QString &starsColumn)
{
    m_view = view;
    view->setModel(this);
    view->setRootIsDecorated(false);
    // Qt's own sorting is off, so header clicks reach the list only through sortByColumn.
    view->setSortingEnabled(false);
    if (!starsColumn.isEmpty())
        view->setItemDelegateForColumn(int(m_columns.indexOf(starsColumn)), new MDStarsDelegate(view));
    QHeaderView *header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { sortByColumn(m_columns.value(section)); });
    updateSortIndicator();
}

void MDSortedTableModel::updateSortIndicator()
{
    // Before attachTable, or after the view is destroyed and the QPointer clears, there is no
    // header to update.
    if (!m_view)
        return;
    const MDSortedList &list = sortedList();
    const int column = int(m_columns.indexOf(list.sortColumn()));
    // The flag set means newest (or largest) first: shown as descending.
    m_view->header()->setSortIndicator(column, list.sortOrder() ? Qt::DescendingOrder : Qt::AscendingOrder);
}
