#pragma once

#include "viewmodels/mdrankhistory.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTreeView>

// The ranks history table: shows what an MDRankHistory answers (rows in display order with
// their change) and sorts it when the date heading is clicked.
class MDRankDetailsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    MDRankDetailsController(MDRankHistory *history, QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    // New records (the history has taken them): the table shows them in the saved order.
    void reload();
    // A click on a column heading; only the date sorts.
    void sortByColumn(const QString &identifier);

    void attachView(QTreeView *view);
    QTreeView *view() const { return m_view; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void updateSortIndicator();

    MDRankHistory *m_history;
    QPointer<QTreeView> m_view;
};
