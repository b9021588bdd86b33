/*
 * Builds the Compare view's data. compute() reads the daily sales of all chosen products in one
 * call and lines each product's rows up against every day of the range. It then groups the days
 * into runs by day, week or month, and sums each series' figure per run for the graph and over the
 * whole range for its pie slice. Run bounds, labels, per-series value lists and totals are stored
 * side by side, so graph g and slice g are series g, and element j is run j. The title, share and
 * CSV methods only read what compute() last stored.
 */
#include "mdcomparereport.h"

#include "mdcsv.h"
#include "mdfigure.h"
#include "mddashboardreport.h"
#include "mdperiodgrouping.h"

#include "data/mdqueries.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QHash>

#include <cmath>

namespace {

// The share format of the titles, with two decimals as in "12.50".
QString percentText(double percentage)
{
    return MDUtilities::decimalString(percentage, 2, 2);
}

// A slice's value: the count format, with up to three decimals for revenue.
QString sliceText(double value)
{
    return MDUtilities::decimalString(value, 0, 3);
}

// A series' figure by its graph-type index (0 total ... 4 revenue), and its format.
double figureValue(const MDSale &sale, int type)
{
    return MDFigure::value(sale, MDFigure::fromGraphType(type));
}

// Revenue is the one figure the CSV writes with decimals; the other figures are rounded to whole
// counts.
bool isRevenue(int type)
{
    return MDFigure::fromGraphType(type) == MDFigure::Revenue;
}

// MDFigure picks the money format for revenue and the count format for the other figures.
QString formatValue(double value, int type)
{
    return MDFigure::format(value, MDFigure::fromGraphType(type));
}

} // namespace

// Products form the outer loop and figures the inner one: two products give the first product's
// five series, then the second's. Selection and CSV columns keep this order.
QList<MDCompareSeries> MDCompareReport::allSeries(const MDReferenceData &references)
{
    const QStringList &types = MDCompareSeries::figureNames();
    QList<MDCompareSeries> all;
    for (const MDApplication &product : references.allSaleItems())
        for (int type = 0; type < types.size(); ++type)
            all << MDCompareSeries(product, type, types.at(type));
    return all;
}

// Keys matching no series are ignored. The order follows `all`, since a QSet has none of its own.
QList<MDCompareSeries> MDCompareReport::selectedSeries(const QList<MDCompareSeries> &all, const QSet<QString> &selection)
{
    QList<MDCompareSeries> chosen;
    for (const MDCompareSeries &series : all)
        if (selection.contains(series.key()))
            chosen << series;
    return chosen;
}

void MDCompareReport::compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy, const QList<MDCompareSeries> &series)
{
    // m_applications takes the new series even when it is empty, while the other lists are
    // cleared, so an empty call never leaves the previous report behind.
    m_applications = series;
    m_series.clear();
    m_runs.clear();
    m_graphs.clear();
    m_charts.clear();
    if (series.isEmpty())
        return;

    // Every day of the range, walked once for all series.
    const QList<MDDate::Day> days = MDDate::daysBetween(from, to);

    // One statement for the products, shared by all of a product's figures: its days with sales
    // (ascending), merged into the walk by the day's text.
    struct Sold {
        QList<MDSale> sales;
        QList<qsizetype> saleOfDay; // index into sales, -1 for a day without rows
    };
    // One entry per series, so a product chosen with several figures appears more than once here;
    // the loop below builds its entry only once.
    QList<qint64> products;
    for (const MDCompareSeries &s : series)
        products << s.application().identifier();
    QHash<qint64, QList<MDSale>> salesOf;
    // With no days the query is skipped and salesOf stays empty, so each product gets no rows and
    // every total is 0.
    if (!days.isEmpty())
        salesOf = queries.figures.salesByDayText(days.first().start, days.last().start, products);
    QHash<qint64, Sold> soldByProduct;
    for (const qint64 product : std::as_const(products)) {
        // A product already met has its entry, and building it again would give the same result.
        if (soldByProduct.contains(product))
            continue;
        Sold sold;
        // Every day starts with no row; only days matched below get an index.
        sold.saleOfDay.fill(-1, days.size());
        sold.sales = salesOf.value(product);
        // A merge of two ascending lists: i only moves forward, so the walk costs days plus rows.
        // A sale whose text matches no day is passed over. Example: days d0, d1, d2 with sales on
        // d0 and d2 give saleOfDay 0, -1, 1. It needs the day texts and the rows' description
        // texts to sort the same way.
        qsizetype i = 0;
        for (qsizetype k = 0; k < sold.sales.size(); ++k) {
            const QString &soldDay = sold.sales.at(k).description();
            while (i < days.size() && days.at(i).text < soldDay)
                ++i;
            if (i < days.size() && days.at(i).text == soldDay)
                sold.saleOfDay[i] = k;
        }
        soldByProduct.insert(product, std::move(sold));
    }

    // Runs of days as [first, last] indexes; the labels name the year unless the range lies in
    // the current year.
    QList<QPair<qsizetype, qsizetype>> runs;
    // Kept so that label() can format any run later, csv() included.
    m_groupBy = groupBy;
    // An empty range never shows the year.
    m_withYear = !days.isEmpty() && MDPeriodGrouping::showsYear(days.first().start, days.last().start, MDPeriodGrouping::currentYear());
    // By day, run i is simply [i, i].
    if (groupBy == MDPeriodGrouping::Day) {
        runs.reserve(days.size());
        for (qsizetype i = 0; i < days.size(); ++i)
            runs << qMakePair(i, i);
    } else if (groupBy == MDPeriodGrouping::Week || groupBy == MDPeriodGrouping::Month) {
        qsizetype start = 0;
        while (start < days.size()) {
            const int key = MDPeriodGrouping::periodKey(days.at(start).start, MDPeriodGrouping::groupByFromStored(groupBy));
            qsizetype end = start;
            while (end + 1 < days.size() && MDPeriodGrouping::periodKey(days.at(end + 1).start, MDPeriodGrouping::groupByFromStored(groupBy)) == key)
                ++end;
            runs << qMakePair(start, end);
            start = end + 1;
        }
    }
    // The user's locale, looked up once for all the labels.
    const QByteArray locale = MDUtilities::userLocale();
    m_runs.reserve(runs.size());
    m_series.reserve(runs.size());
    // label() reads the run it names from m_runs by index, so each label is built right after its
    // run is appended.
    for (const auto &[runStart, runEnd] : std::as_const(runs)) {
        m_runs << qMakePair(days.at(runStart).start, days.at(runEnd).start);
        m_series << label(m_runs.size() - 1, locale);
    }

    for (const MDCompareSeries &s : series) {
        // Every series' product got an entry above, which is why the found iterator can be
        // dereferenced without a check.
        const Sold &sold = *soldByProduct.constFind(s.application().identifier());
        // A day without a row adds 0 to its run.
        const auto figureOfDay = [&](qsizetype i) {
            const qsizetype k = sold.saleOfDay.at(i);
            return k < 0 ? 0.0 : figureValue(sold.sales.at(k), s.type());
        };
        QList<double> values;
        values.reserve(runs.size());
        for (const auto &[runStart, runEnd] : std::as_const(runs)) {
            double value = 0;
            for (qsizetype i = runStart; i <= runEnd; ++i)
                value += figureOfDay(i);
            values << value;
        }
        // The slice is the figure over the whole range, whatever the grouping.
        double total = 0;
        // This adds every row the query returned for the product, not only those matched to a day
        // of the walk.
        for (const MDSale &sale : sold.sales)
            total += figureValue(sale, s.type());
        // Both lists grow in series order, so index g in each belongs to series g.
        m_graphs << values;
        m_charts << total;
    }
}

// An out-of-range slice reads as 0, and NaN, infinite or non-positive totals draw as 0.
double MDCompareReport::drawnValue(int slice) const
{
    const double value = m_charts.value(slice);
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// Example: totals 30, 10 and -5 draw 40 in all, giving 75, 25 and 0. With nothing positive, every
// share is 0.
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

double MDCompareReport::percentage(int slice) const
{
    // All shares are recomputed on each call; an out-of-range slice gives 0.
    return percentages(m_charts).value(slice);
}

QString MDCompareReport::markerTitle(int graph, int element) const
{
    // An out-of-range graph gives an empty title. An out-of-range element gives an empty label
    // with the value 0.
    if (graph < 0 || graph >= m_graphs.size())
        return QString();
    const double value = m_graphs.at(graph).value(element);
    return QStringLiteral("%1\n%2").arg(m_series.value(element),
                                        formatValue(value, m_applications.at(graph).type()));
}

QString MDCompareReport::legendTitle(int slice) const
{
    // The value is the raw total, negative ones included, while its share comes from the drawn
    // values, so a negative slice shows a share of 0.00%.
    return QStringLiteral("%1 (%2%)").arg(sliceText(m_charts.value(slice)), percentText(percentage(slice)));
}

QString MDCompareReport::pieMarkerTitle(int slice) const
{
    return QStringLiteral("%1\n%2%").arg(sliceText(m_charts.value(slice)), percentText(percentage(slice)));
}

QString MDCompareReport::label(qsizetype run, const QByteArray &locale) const
{
    const auto &[first, last] = m_runs.at(run);
    // Day breaks out to the shared return below, which also covers any value the switch does not
    // list.
    switch (MDPeriodGrouping::groupByFromStored(m_groupBy)) {
    case MDPeriodGrouping::Week:
        return MDPeriodGrouping::weekLabel(first, last, m_withYear, locale);
    case MDPeriodGrouping::Month:
        // A month run is labelled by its first day alone.
        return MDPeriodGrouping::monthLabel(first, m_withYear, locale);
    case MDPeriodGrouping::Day:
        break;
    }
    return MDPeriodGrouping::dayLabel(first, m_withYear, locale);
}

// One line per run and one column per series, in compute()'s series order. It reads only what
// compute() stored.
QString MDCompareReport::csv() const
{
    QStringList header{QStringLiteral("DATE")};
    for (const MDCompareSeries &s : m_applications)
        header << s.name();
    QString text = MDCsv::line(header);
    // The file reads the same whatever the locale of the machine that wrote it: US English
    // labels, "." as the decimal point.
    const QByteArray english("en_US");
    for (int j = 0; j < m_series.size(); ++j) {
        QStringList fields{label(j, english)};
        for (int g = 0; g < m_graphs.size(); ++g) {
            // Revenue keeps up to three decimals. Counts are rounded to the nearest whole number,
            // halves away from zero, so 2.5 becomes 3.
            const double value = m_graphs.at(g).value(j);
            fields << (isRevenue(m_applications.at(g).type()) ? MDCsv::decimalString(value)
                                                                                  : QString::number(qint64(std::llround(value))));
        }
        text += MDCsv::line(fields);
    }
    return text;
}

// The keys are matched against every product's five series, so the columns come in
// product-then-figure order whatever order the keys were saved in.
QString MDCompareReport::csv(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy,
                             const QSet<QString> &selection)
{
    MDCompareReport report;
    report.compute(queries, from, to, groupBy, selectedSeries(allSeries(queries.references), selection));
    return report.csv();
}
