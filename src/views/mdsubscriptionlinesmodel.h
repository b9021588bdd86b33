#pragma once

#include "viewmodels/mdsubscriptionreport.h"

#include <QAbstractTableModel>
#include <QList>

// The Subscriptions view's table by subscription or by country: the report's lines with the
// cells it writes. Sorting by a column (the view sorts through a proxy on SortRole) uses the
// report's sort values; with none chosen the lines keep the report's order, largest MRR first.
class MDSubscriptionLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;

    MDSubscriptionLinesModel(MDSubscriptionReport::Table table, QObject *parent = nullptr);

    void setLines(const QList<MDSubscriptionReport::Line> &lines, const QString &currencySymbol);
    const QList<MDSubscriptionReport::Line> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    MDSubscriptionReport::Table m_table;
    QStringList m_columns;
    QList<MDSubscriptionReport::Line> m_lines;
    QString m_currencySymbol;
};
