#pragma once

#include "viewmodels/mdsortedlist.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

// The table model of a sorted store-data list (ratings, reviews, rank history): a flat table
// whose heading clicks sort by that column, with the sort indicator following the list's saved
// sort.
class MDSortedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QTreeView *view() const { return m_view; }
    // A click on a column heading.
    virtual void sortByColumn(const QString &identifier) = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The column identifier of a model column; empty beyond the last.
    QString columnAt(int column) const { return m_columns.value(column); }

protected:
    MDSortedTableModel(const QStringList &columns, QObject *parent);

    virtual const MDSortedList &sortedList() const = 0;
    // Shows the model in view; starsColumn, when given, draws its stars image.
    void attachTable(QTreeView *view, const QString &starsColumn = QString());
    void updateSortIndicator();

private:
    QStringList m_columns;
    QPointer<QTreeView> m_view;
};
