#pragma once

#include "viewmodels/mdratinglist.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTreeView>

// The ratings table: one row per storefront with the average as stars and the count of each
// star rating; a click on a heading sorts.
class MDRatingsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MDRatingsController(QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    void setRatings(const QList<MDRating> &ratings);
    const QList<MDRating> &ratings() const { return m_list.ratings(); }
    const MDRatingList &list() const { return m_list; }
    void refresh();
    void sortByColumn(const QString &identifier);

    void attachView(QTreeView *view);
    QTreeView *view() const { return m_view; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void updateSortIndicator();

    MDRatingList m_list;
    QPointer<QTreeView> m_view;
};
