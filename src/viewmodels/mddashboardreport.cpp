/*
 * Builds what the dashboard's graphs and captions show. compute() reads the daily series for the
 * range, for all products or one, groups it into period rows and hands them to setRows().
 * setRows() fills the labels, the figures' value lists and the sums in one pass. productsOfDay()
 * is read on its own when a day row opens. Captions, marker titles and graph lookups only read
 * what setRows() last stored.
 */
#include "mddashboardreport.h"

#include "data/mdqueries.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QCoreApplication>


MDDashboardReport::GraphStyle MDDashboardReport::mainGraphStyle(qsizetype rowCount, qreal bulletLineWidth)
{
    // Example: 69 rows keep bullets and the given width; 70 rows get a 1.4 line without bullets.
    if (rowCount <= 69)
        return {true, bulletLineWidth};
    return {false, 1.4};
}

std::vector<MDSale> MDDashboardReport::productsOfDay(const MDQueries &queries, const QDateTime &day)
{
    const QHash<QString, QHash<qint64, MDSale>> byDay = queries.figures.productSalesByDay(day, day);
    // The day's entry is keyed by its database date text; a day without one has no children.
    const auto found = byDay.constFind(MDDate::dbDateRepresentation(day));
    std::vector<MDSale> children;
    if (found == byDay.constEnd())
        return children;
    // Walking the sale items, not the day's hash, gives the data layer's product order. Products
    // missing from the day, or with a total of 0 or less, are left out.
    for (const MDApplication &product : queries.references.allSaleItems()) {
        const auto sale = found->constFind(product.identifier());
        if (sale == found->constEnd() || sale->total() <= 0)
            continue;
        // Each child is a copy dated to the day, described by the product's name and marked as a
        // detail row.
        MDSale child = *sale;
        child.setDate(day);
        child.setDescription(product.name());
        child.setIsDetail(true);
        children.push_back(std::move(child));
    }
    return children;
}

void MDDashboardReport::compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to,
                                MDPeriodGrouping::GroupBy groupBy, qint64 product, bool productChildren)
{
    // A negative product means all products, passed as an empty Product filter.
    const QList<MDSale> daily = queries.figures.dailySeries(from, to, product >= 0 ? MDSalesFigures::Product(product)
                                                                                 : MDSalesFigures::Product());
    setRows(MDPeriodGrouping::periodRows(daily, groupBy));
    // setRows() clears the flag, so it has to be set after it. It holds only for all products with
    // day grouping and productChildren set.
    m_daysOpenToProducts = product < 0 && productChildren && groupBy == MDPeriodGrouping::Day;
}

void MDDashboardReport::setRows(const QList<MDSale> &rows)
{
    m_rows = rows;
    // Rows handed in directly, without compute(), never open to products.
    m_daysOpenToProducts = false;
    m_series.clear();
    for (auto &list : m_values)
        list.clear();
    // The sums restart at 0 on each call, so the same rows given twice are counted once.
    m_downloadsSum = m_salesSum = m_updatesSum = 0;
    m_revenueSum = 0;

    m_series.reserve(rows.size());
    for (auto &list : m_values)
        list.reserve(rows.size());
    for (const MDSale &row : rows) {
        m_series << row.description();
        // Each figure's list gets one value per row, so values(f).at(i) belongs to series().at(i).
        for (int f = 0; f < MDFigure::kCount; ++f)
            m_values[f] << MDFigure::value(row, MDFigure::Kind(f));
        m_downloadsSum += row.downloads();
        m_salesSum += row.sales();
        m_updatesSum += row.updates();
        // Revenue is summed as a double; the counts are summed as 64-bit integers.
        m_revenueSum += row.revenue();
    }
}

QString MDDashboardReport::downloadsCaption() const
{
    // The sums are formatted by MDUtilities inside texts translated in the "MDDashboardReport"
    // context.
    return QCoreApplication::translate("MDDashboardReport", "%1 Downloads").arg(MDUtilities::countString(m_downloadsSum));
}

QString MDDashboardReport::salesCaption() const
{
    return QCoreApplication::translate("MDDashboardReport", "%1 Sales").arg(MDUtilities::countString(m_salesSum));
}

QString MDDashboardReport::updatesCaption() const
{
    return QCoreApplication::translate("MDDashboardReport", "%1 Updates").arg(MDUtilities::countString(m_updatesSum));
}

QString MDDashboardReport::revenueCaption(const QString &currencySymbol) const
{
    return QCoreApplication::translate("MDDashboardReport", "%1 Revenue").arg(MDUtilities::currencyString(m_revenueSum, currencySymbol));
}

MDFigure::Kind MDDashboardReport::figureOfGraph(Graph graph, MDFigure::Kind chosen)
{
    // The main graph follows the chosen figure and each small graph its own. A value outside the
    // enum falls back to chosen.
    switch (graph) {
    case MainGraph:
        return chosen;
    case DownloadsGraph:
        return MDFigure::Downloads;
    case SalesGraph:
        return MDFigure::Sales;
    case UpdatesGraph:
        return MDFigure::Updates;
    case RevenueGraph:
        return MDFigure::Revenue;
    }
    return chosen;
}

QString MDDashboardReport::markerTitle(Graph graph, qsizetype element, MDFigure::Kind chosen) const
{
    const QString label = m_series.value(element);
    // Small graphs show the label over an empty second line.
    if (graph != MainGraph)
        return QStringLiteral("%1\n%2").arg(label, QString());
    // An out-of-range element gives an empty label with the value 0.
    return QStringLiteral("%1\n%2").arg(label, MDFigure::format(m_values[chosen].value(element), chosen));
}
