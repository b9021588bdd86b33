#pragma once

#include "storage/mdrank.h"
#include "storage/mdtop.h"

#include "mdsortedlist.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class MDStoreData;

// What the ranks view shows of one product in one chart: the graph's labels and places, and the
// history table's rows in display order with the change from each record to the next, their
// cells and the CSV text. No widgets: the view and the command line both use it.
//
// The table sorts by date only (ties by record id, so records of one day never swap places);
// the sort column and flag are kept under "Ranks Details Sorting Column" and "... Sort Order".
class MDRankHistory : public MDSortedList
{
public:
    MDRankHistory();

    static const char *const kAutosaveName;

    enum ChangeImage { NoImage, Up, Down };

    struct GraphStyle {
        bool drawBullets;
        double lineWidth;
    };

    // A chart's saved key, "store_category_pop_type" (type is always 0 here).
    static QString topKey(const MDTop &top);
    // The position of the chart saved under key; 0 (the first chart) when none matches.
    static int indexOfTopKey(const QList<MDTop> &tops, const QString &key);

    // Bullets and a thicker line for short series.
    static GraphStyle graphStyle(qsizetype points);
    // "December 13", with the year "December 13, 2012", in the user's locale.
    static QString dateLabel(const QDateTime &date, bool withYear);
    // Whether labels of these dates name the year: when any of them lies outside the current year.
    static bool showsYear(const QList<QDateTime> &dates, int currentYear);
    // The graph's marker: the point's label and its place on the next line.
    static QString markerTitle(const QString &label, int place);

    // The records as the data layer gives them (by day, then id); series and places follow
    // that order, the table is re-sorted by the saved column and flag. Labels name the year
    // unless every record lies in the current year; two records of one day are numbered
    // ("December 13 (1)", "December 13 (2)") in the order they were made.
    void setRanks(const QList<MDRank> &ranks, int currentYear);
    void clear();

    const QStringList &series() const { return m_series; }
    const QList<double> &places() const { return m_places; }

    // The table: rows in display order.
    const QList<MDRank> &rows() const { return m_rows; }
    qsizetype count() const override { return m_rows.size(); }

    // Change of row i: the next row's place minus this row's, 0 for the last row.
    int change(qsizetype row) const;
    ChangeImage changeImage(qsizetype row) const;
    // "icon" (empty: the image is changeImage), "date", "rank", "change"; empty for others.
    QString cellText(qsizetype row, const QString &column) const;

    static QString headerLine();
    // The table's rows in display order as CSV: day, place, change.
    QString csv() const;
    // What the view exports for one chart and range in its saved order. For the command line.
    static QString csv(const MDStoreData &store, qint64 product, const MDTop &top, const QDateTime &from,
                       const QDateTime &to);

private:
    void applySort() override;

    QList<MDRank> m_records;
    QStringList m_labels; // of m_records
    QList<MDRank> m_rows;
    QStringList m_rowLabels; // of m_rows
    QStringList m_series;
    QList<double> m_places;
    int m_currentYear = 0;
};
