#pragma once

#include "mdsortedtablemodel.h"

#include "viewmodels/mdratinglist.h"

// The ratings table: one row per storefront with the average as stars and the count of each
// star rating; a click on a heading sorts.
class MDRatingsController : public MDSortedTableModel
{
    Q_OBJECT

public:
    explicit MDRatingsController(QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    void setRatings(const QList<MDRating> &ratings);
    const QList<MDRating> &ratings() const { return m_list.ratings(); }
    const MDRatingList &list() const { return m_list; }
    void refresh();
    void sortByColumn(const QString &identifier) override;

    void attachView(QTreeView *view);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const MDSortedList &sortedList() const override { return m_list; }

    MDRatingList m_list;
};
