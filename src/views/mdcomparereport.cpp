/*
 * Computes the Compare view's data. allSeries pairs every sale item with every graph type,
 * selectedSeries keeps those whose key is in the selection, and compute turns the chosen series
 * into one value list and one total per series for the line graph and the pie chart. Rows are
 * fetched and grouped once per product and reused by each of that product's figures. The titles,
 * percentages and CSV text all read the lists that compute fills, so compute must run first; the
 * static csv overload does both steps on a fresh report.
 */
#include "mdcomparereport.h"

#include "mdcsv.h"
#include "mddashboardreport.h"
#include "mdperiodgrouping.h"

#include "data/mddata.h"
#include "storage/mddate.h"
#include "storage/mdutilites.h"

#include <QHash>

#include <cmath>

namespace {

// Two decimals, e.g. 33.333 gives 33.33 and 50 gives 50.00.
QString percentText(double percentage)
{
    return QString::asprintf("%.2f", percentage);
}

} // namespace

// Products come in the order allSaleItems gives them, each followed by one series per graph type
// with that type's index and title; two products and five types give ten series.
QList<MDCompareSeries> MDCompareReport::allSeries()
{
    MDData *data = MDData::sharedData();
    const QStringList &types = data->graphTypes();
    QList<MDCompareSeries> all;
    for (const MDApplication &product : data->allSaleItems())
        for (int type = 0; type < types.size(); ++type)
            all << MDCompareSeries(product, type, types.at(type));
    return all;
}

// Keeps the order of all, not of the set; selected keys that match no series are passed over.
QList<MDCompareSeries> MDCompareReport::selectedSeries(const QList<MDCompareSeries> &all, const QSet<QString> &selection)
{
    QList<MDCompareSeries> chosen;
    for (const MDCompareSeries &series : all)
        if (selection.contains(series.key()))
            chosen << series;
    return chosen;
}

// All four lists are cleared first, so a later call replaces the earlier result; m_graphs and
// m_charts get exactly one entry per series, in the order of series, which markerTitle and csv
// rely on when they index m_applications by graph.
void MDCompareReport::compute(const QDateTime &from, const QDateTime &to, int groupBy, const QList<MDCompareSeries> &series)
{
    m_applications = series;
    m_series.clear();
    m_graphs.clear();
    m_charts.clear();

    // One grouped statement per product, shared by all of its figures.
    QHash<qint64, QList<MDSale>> rowsByProduct;
    // Taken once so that every product is grouped against the same year.
    const int currentYear = MDPeriodGrouping::currentYear();
    MDData *data = MDData::sharedData();
    for (const MDCompareSeries &s : series) {
        const qint64 product = s.application().identifier();
        // The first figure of a product fetches and groups its days; later figures of the same
        // product reuse the stored rows.
        auto rows = rowsByProduct.constFind(product);
        if (rows == rowsByProduct.constEnd()) {
            const QList<MDSale> daily = data->dailySeries(from, to, product);
            QList<MDSale> grouped = MDPeriodGrouping::periodRows(daily, groupBy, currentYear);
            // Month points carry the month's name in the user's language.
            if (groupBy == MDPeriodGrouping::Month)
                for (MDSale &row : grouped)
                    row.setDescription(MDDate::monthName(row.date()));
            // insert returns an iterator to the new entry, so rows points at the grouped list on
            // both paths.
            rows = rowsByProduct.insert(product, grouped);
        }
        QList<double> values;
        values.reserve(rows->size());
        double total = 0;
        m_series.clear();
        // Each grouped row gives one point: its figure for this series' type, which is also added
        // to the series total, and its description as the point's label.
        for (const MDSale &row : *rows) {
            const double value = MDDashboardReport::figure(row, s.type());
            values << value;
            total += value;
            m_series << row.description();
        }
        m_graphs << values;
        // The total becomes the pie slice and may be negative or not finite; drawnValue and
        // percentages decide what is drawn.
        m_charts << total;
    }
}

// A slice past the end reads as 0 through value(); a negative, NaN or infinite total draws as
// nothing.
double MDCompareReport::drawnValue(int slice) const
{
    const double value = m_charts.value(slice);
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// For totals 30, -10 and 10, drawn is 40 and the shares are 75, 0 and 25; when no total is
// positive, every share is 0 and nothing is divided by zero.
QList<double> MDCompareReport::percentages(const QList<double> &values)
{
    // Shares of what is drawn: a negative total (refunds over sales) draws no slice and takes
    // no share, so the others still add up to 100 %.
    double drawn = 0;
    for (double v : values)
        drawn += std::isfinite(v) && v > 0 ? v : 0.0;
    QList<double> result;
    result.reserve(values.size());
    for (double v : values)
        result << (drawn > 0 && std::isfinite(v) && v > 0 ? v / drawn * 100.0 : 0.0);
    return result;
}

// Recomputes every share on each call; a slice past the end gives 0.
double MDCompareReport::percentage(int slice) const
{
    return percentages(m_charts).value(slice);
}

// The marker shows the point's label over its value, formatted for this series' figure; an element
// past the end of a graph reads as 0 with an empty label.
QString MDCompareReport::markerTitle(int graph, int element) const
{
    if (graph < 0 || graph >= m_graphs.size())
        return QString();
    const double value = m_graphs.at(graph).value(element);
    return QStringLiteral("%1\n%2").arg(m_series.value(element),
                                        MDDashboardReport::formatFigure(value, m_applications.at(graph).type()));
}

// The total, then its share in brackets; a share of 75 shows as (75.00%).
QString MDCompareReport::legendTitle(int slice) const
{
    return QStringLiteral("%1 (%2%)").arg(MDCsv::decimalString(m_charts.value(slice)), percentText(percentage(slice)));
}

QString MDCompareReport::pieMarkerTitle(int slice) const
{
    return QStringLiteral("%1\n%2%").arg(MDCsv::decimalString(m_charts.value(slice)), percentText(percentage(slice)));
}

QString MDCompareReport::csv() const
{
    QStringList header{QStringLiteral("DATE")};
    for (const MDCompareSeries &s : m_applications)
        header << s.name();
    QString text = MDCsv::line(header);
    for (int j = 0; j < m_series.size(); ++j) {
        QStringList fields{m_series.at(j)};
        for (int g = 0; g < m_graphs.size(); ++g) {
            const double value = m_graphs.at(g).value(j);
            fields << (m_applications.at(g).type() == MDDashboardReport::Revenue ? MDCsv::decimalString(value)
                                                                                  : QString::number(qint64(std::llround(value))));
        }
        text += MDCsv::line(fields);
    }
    return text;
}

// Builds the CSV without a view: a throwaway report is computed for the series of the full list
// whose keys are in selection.
QString MDCompareReport::csv(const QDateTime &from, const QDateTime &to, int groupBy, const QSet<QString> &selection)
{
    MDCompareReport report;
    report.compute(from, to, groupBy, selectedSeries(allSeries(), selection));
    return report.csv();
}
