#pragma once

#include "mdcompareseries.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class MDReferenceData;
struct MDQueries;

// What the Compare view shows: for each chosen series (a product and a figure) its values over
// the range by day, week or month, and its total as a pie slice; the CSV of the graph's figures.
// Computed from one grouped statement per product, with no widget involved.
class MDCompareReport
{
public:
    // Every possible series: for each product of the data layer's sale items, each figure.
    static QList<MDCompareSeries> allSeries(const MDReferenceData &references);
    // The series among `all` whose keys are in `selection`, in the order of `all`.
    static QList<MDCompareSeries> selectedSeries(const QList<MDCompareSeries> &all, const QSet<QString> &selection);

    void compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy, const QList<MDCompareSeries> &series);

    const QList<MDCompareSeries> &applications() const { return m_applications; }
    const QStringList &series() const { return m_series; }
    const QList<QList<double>> &graphs() const { return m_graphs; }
    // The slice values: each series' total over the range (may be negative for revenue).
    const QList<double> &charts() const { return m_charts; }

    // The drawn slice value (nothing for a negative total) and its share of the drawn total, in %.
    double drawnValue(int slice) const;
    double percentage(int slice) const;
    static QList<double> percentages(const QList<double> &values);

    // "label\nvalue": money format for revenue, count format otherwise.
    QString markerTitle(int graph, int element) const;
    // "value (12.50%)" and "value\n12.50%", the value in the count format (up to three decimals),
    // both in the user's locale.
    QString legendTitle(int slice) const;
    QString pieMarkerTitle(int slice) const;

    // The graph's figures: a "DATE" column, then one column per series. Labels and numbers are
    // written in US English whatever the user's locale, so the file reads the same everywhere.
    QString csv() const;

    // What the view exports for these series keys (in the order of the products and figures).
    static QString csv(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy, const QSet<QString> &selection);

private:
    // The label of run i (a day, a week run or a month run) in a locale, the user's when empty.
    QString label(qsizetype run, const QByteArray &locale) const;

    QList<MDCompareSeries> m_applications;
    QList<QPair<QDateTime, QDateTime>> m_runs;
    int m_groupBy = 0;
    bool m_withYear = false;
    QStringList m_series;
    QList<QList<double>> m_graphs;
    QList<double> m_charts;
};
