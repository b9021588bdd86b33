#pragma once

#include "storage/mdrating.h"

#include "mdsortedlist.h"

#include <QList>
#include <QString>
#include <QStringList>

class MDStoreData;

// What the ratings table shows of one product: one row per storefront in display order, the
// cells and the CSV text. No widgets: the view and the command line both use it.
//
// Columns "icon", "store", "average", "count", "stars_5" … "stars_1"; the sort is kept under "Ratings
// Sorting Column" and "Ratings Sort Order". A column without an order (the default, "date",
// and "icon") leaves the rows as they came before the flag reverses them.
class MDRatingList : public MDSortedList
{
public:
    MDRatingList();

    static const char *const kAutosaveName;
    static QStringList columns();

    void setRatings(const QList<MDRating> &ratings);
    const QList<MDRating> &ratings() const { return m_ratings; }
    qsizetype count() const override { return m_ratings.size(); }


    // "Stars0" … "Stars5": the average rounded half away from zero.
    QString starsName(qsizetype row) const;
    static int roundedStars(double average);
    // The average with two decimals, in the user's locale.
    static QString averageText(double average);
    // "store", "count" (grouped as the user's locale writes it), the star counts ("-" for none,
    // "—" when the service gave no split by stars); empty for the image columns and others.
    QString cellText(qsizetype row, const QString &column) const;

    static QString headerLine();
    QString csv() const;
    static QString csv(const MDStoreData &store, qint64 product);

private:
    void applySort() override;

    QList<MDRating> m_ratings;
};
