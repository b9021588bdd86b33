#pragma once

#include "viewmodels/mddetailstable.h"

#include "storage/mdsale.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <vector>

// The details outline's item model over an MDDetailsTable (rows in table order, each opening to
// its children, sorted by the saved column and order of the table's autosave name).
class MDDetailsController : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit MDDetailsController(const QString &autosaveName, QObject *parent = nullptr);

    // Column identifiers in display order.
    static const QStringList &columnIdentifiers() { return MDDetailsTable::columnIdentifiers(); }
    static int columnOfIdentifier(const QString &identifier) { return MDDetailsTable::columnOfIdentifier(identifier); }

    // New rows: a copy is kept and sorted by the stored column (or "date", newest first).
    void setSales(const QList<MDSale> &sales);
    const QList<MDSale> &sales() const { return m_table.sales(); }
    const MDDetailsTable &table() const { return m_table; }

    // Children read when a row is first opened, for rows that do not carry their own: a loader
    // answers them for a top-level row with a total above 0 and no children of its own (the
    // dashboard's days open to their products, read for one day at a time, never for every day
    // of the range at once). Set before setSales(); none by default.
    using ChildLoader = std::function<std::vector<MDSale>(const MDSale &row)>;
    void setChildLoader(ChildLoader loader) { m_childLoader = std::move(loader); }

    const MDTableSort &sort() const { return m_table.sort(); }
    // A click on a column's header; the icon column does nothing.
    void sortByColumn(const QString &identifier);

    // A details outline as the sales views show it: frameless, whole rows selected one at a
    // time, read-only, small icons.
    static QTreeView *makeOutline(const QString &objectName, QWidget *parent);
    // The header of a sales table whose columns are titled by titles: the icon and label
    // columns (the first two) to the left, the figures to the right.
    static QVariant tableHeaderData(const QStringList &titles, int section, Qt::Orientation orientation, int role);
    // Shows the model in a tree view: header clicks sort, the indicator follows the saved sort.
    void attachView(QTreeView *view);
    // attachView for the period outline of the dashboard and the application view: the tree in
    // the label column, a fixed icon column, the period filling the room left, the figures wide
    // enough for their headings.
    void attachOutline(QTreeView *outline);
    QTreeView *view() const { return m_view; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;

private:
    void updateSortIndicator();
    const MDSale *rowAt(const QModelIndex &index) const;
    bool loadsChildren(const MDSale &row) const;
    // The children of a top-level row: its own, or those the loader answered (read on first use).
    const std::vector<MDSale> &childrenOf(qsizetype parentRow) const;

    MDDetailsTable m_table;
    ChildLoader m_childLoader;
    // By top-level row; emptied whenever the rows change or move.
    mutable QHash<qsizetype, std::vector<MDSale>> m_loaded;
    QPointer<QTreeView> m_view;
};
