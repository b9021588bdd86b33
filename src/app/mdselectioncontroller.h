#pragma once

#include "store/mdselection.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <QTableView>

class MDReferenceData;

// A table of check boxes over one download selection. Each change of a box goes through
// MDSelection::setSelected, which re-reads the stored map and changes only that one key, so a
// change made meanwhile by `mardel-cli select` is kept. Columns: "name" (check box and title),
// for the charts "type" (the store), for the applications "source" (where the chosen store
// service reads a chosen application's reviews).
class MDSelectionController : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The rows are the products, categories or storefronts of `references`, which outlive it.
    MDSelectionController(MDSelection::Kind kind, const MDReferenceData &references, QObject *parent = nullptr);
    ~MDSelectionController() override;

    MDSelection::Kind kind() const { return m_selection.kind(); }
    const MDSelection &selection() const { return m_selection; }

    // Reads the stored selection and builds the table (once, with the preferences window).
    void setUp();
    // Reads the stored selection and the data layer's rows again (each time the window is shown).
    void refresh();

    QTableView *view() const { return m_view; }
    // The column identifiers, in column order.
    QStringList columnIdentifiers() const;

    int numberOfRows() const { return int(m_rows.size()); }
    QVariant objectValue(const QString &column, int row) const;
    // Column "name": chooses or drops the row's item; other columns are ignored.
    void setObjectValue(const QVariant &value, const QString &column, int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reloadRows();

    const MDReferenceData &m_references;
    MDSelection m_selection;
    QList<MDSelection::Row> m_rows;
    QPointer<QTableView> m_view;
};
