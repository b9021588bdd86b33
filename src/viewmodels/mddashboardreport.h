#pragma once

#include "mdfigure.h"
#include "mdperiodgrouping.h"

#include "storage/mdsale.h"

struct MDQueries;

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the dashboard (and the application view) shows for a range: the period rows with their
// children, the labels and value lists of the five graphs, the small graphs' captions and the
// graphs' data-source answers. Computed from the data layer's grouped paths, with no widget
// involved.
class MDDashboardReport
{
public:
    // The five graphs: the main one plots the chosen figure, the small ones a fixed figure.
    enum Graph { MainGraph, DownloadsGraph, SalesGraph, UpdatesGraph, RevenueGraph };

    struct GraphStyle {
        bool drawBullets;
        qreal lineWidth;
    };
    // Bullets and a thicker line for up to 69 points; thin line, no bullets from 70 on.
    static GraphStyle mainGraphStyle(qsizetype rowCount, qreal bulletLineWidth = 1.8);

    // Builds everything for [from, to] grouped by groupBy. With product < 0 the figures are
    // those of all products, and day rows open to one child per product that sold that day
    // (when productChildren is set): daysOpenToProducts() says so, and productsOfDay() reads
    // them for the day a row opens. The rows themselves carry no product children, so the
    // report's size follows the days, not the days times the products. With a product, day
    // rows have no children.
    void compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to,
                 MDPeriodGrouping::GroupBy groupBy, qint64 product = -1, bool productChildren = true);
    bool daysOpenToProducts() const { return m_daysOpenToProducts; }
    // Takes ready period rows (ascending) and fills the series, value lists and sums from them.
    void setRows(const QList<MDSale> &rows);

    const QList<MDSale> &rows() const { return m_rows; }
    const QStringList &series() const { return m_series; }
    // The values of one figure, aligned with the series.
    const QList<double> &values(MDFigure::Kind figure) const { return m_values[figure]; }

    qint64 downloadsSum() const { return m_downloadsSum; }
    qint64 salesSum() const { return m_salesSum; }
    qint64 updatesSum() const { return m_updatesSum; }
    double revenueSum() const { return m_revenueSum; }

    // Captions of the four small graphs.
    QString downloadsCaption() const;
    QString salesCaption() const;
    QString updatesCaption() const;
    QString revenueCaption(const QString &currencySymbol) const;

    // The figure a graph plots; chosen is the main graph's figure (the filter's graph type).
    static MDFigure::Kind figureOfGraph(Graph graph, MDFigure::Kind chosen);
    // Whether a graph's values are shown in the money format.
    static bool isMoneyGraph(Graph graph, MDFigure::Kind chosen)
    {
        return MDFigure::isMoney(figureOfGraph(graph, chosen));
    }
    const QList<double> &valuesOfGraph(Graph graph, MDFigure::Kind chosen) const
    {
        return values(figureOfGraph(graph, chosen));
    }
    // The hover text of a point: its label, a line break and, on the main graph only, the
    // value in the figure's format.
    QString markerTitle(Graph graph, qsizetype element, MDFigure::Kind chosen) const;

    // The children of a day row: all products in the data layer's order, only those with a
    // total above 0, from one grouped read of that day.
    static std::vector<MDSale> productsOfDay(const MDQueries &queries, const QDateTime &day);

private:
    QList<MDSale> m_rows;
    QStringList m_series;
    QList<double> m_values[MDFigure::kCount];
    qint64 m_downloadsSum = 0;
    qint64 m_salesSum = 0;
    qint64 m_updatesSum = 0;
    double m_revenueSum = 0;
    bool m_daysOpenToProducts = false;
};
