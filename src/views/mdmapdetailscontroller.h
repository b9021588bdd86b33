#pragma once

#include "viewmodels/mdtablesort.h"

#include "storage/mdcountrysale.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The country table of Geography: its own copy of the country rows in table order, with each
// country's flag. Sorting follows the saved column and order of the table's autosave name; with
// nothing saved the best-selling countries come first. No widget is involved: the view shows it.
class MDMapDetailsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MDMapDetailsController(const QString &autosaveName, QObject *parent = nullptr);

    // Column identifiers in display order.
    static const QStringList &columnIdentifiers();
    static int columnOfIdentifier(const QString &identifier) { return int(columnIdentifiers().indexOf(identifier)); }

    // New rows: a copy is kept and sorted by the stored column (or the default).
    void setSales(const QList<MDCountrySale> &sales);
    const QList<MDCountrySale> &sales() const { return m_sales; }

    const MDTableSort &sort() const { return m_sort; }
    // A click on a column's header; the icon column does nothing.
    void sortByColumn(const QString &identifier);

    // The text of a cell, as shown (the icon column has none).
    static QString cellText(const MDCountrySale &row, const QString &identifier);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The sort column or order changed (the header's indicator follows).
    void sortChanged();

private:
    void applySort();

    QList<MDCountrySale> m_sales;
    MDTableSort m_sort;
};
