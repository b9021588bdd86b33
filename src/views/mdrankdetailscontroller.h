#pragma once

#include "mdsortedtablemodel.h"

#include "viewmodels/mdrankhistory.h"

// The ranks history table: shows what an MDRankHistory answers (rows in display order with
// their change) and sorts it when the date heading is clicked.
class MDRankDetailsController : public MDSortedTableModel
{
    Q_OBJECT

public:
    MDRankDetailsController(MDRankHistory *history, QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    // New records (the history has taken them): the table shows them in the saved order.
    void reload();
    // A click on a column heading; only the date sorts.
    void sortByColumn(const QString &identifier) override;

    void attachView(QTreeView *view);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const MDSortedList &sortedList() const override { return *m_history; }

    MDRankHistory *m_history;
};
