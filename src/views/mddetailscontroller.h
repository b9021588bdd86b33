#pragma once

#include "viewmodels/mdtablesort.h"

#include "storage/mdsale.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <QTreeView>

// The details table of period rows: its own copy of the rows in table order, each row opening
// to its children. Sorting follows the saved column and order of the table's autosave name;
// children keep their order.
class MDDetailsController : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit MDDetailsController(const QString &autosaveName, QObject *parent = nullptr);

    // Column identifiers in display order.
    static const QStringList &columnIdentifiers();
    static int columnOfIdentifier(const QString &identifier) { return int(columnIdentifiers().indexOf(identifier)); }

    // New rows: a copy is kept and sorted by the stored column (or "date", newest first).
    void setSales(const QList<MDSale> &sales);
    const QList<MDSale> &sales() const { return m_sales; }

    const MDTableSort &sort() const { return m_sort; }
    // A click on a column's header; the icon column does nothing.
    void sortByColumn(const QString &identifier);

    // The text (or nothing) of a cell, as shown.
    static QString cellText(const MDSale &row, const QString &identifier);

    // Shows the model in a tree view: header clicks sort, the indicator follows the saved sort.
    void attachView(QTreeView *view);
    QTreeView *view() const { return m_view; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void applySort();
    void updateSortIndicator();
    const MDSale *rowAt(const QModelIndex &index) const;

    QList<MDSale> m_sales;
    MDTableSort m_sort;
    QPointer<QTreeView> m_view;
};
