#include "mddashboardreport.h"

#include "mdperiodgrouping.h"

#include "data/mddata.h"
#include "storage/mddate.h"
#include "storage/mdutilites.h"

#include <cmath>

MDDashboardReport::GraphStyle MDDashboardReport::mainGraphStyle(qsizetype rowCount, qreal bulletLineWidth)
{
    if (rowCount <= 69)
        return {true, bulletLineWidth};
    return {false, 1.4};
}

QList<MDSale> MDDashboardReport::dailySeriesWithProducts(const QDateTime &from, const QDateTime &to)
{
    MDData *data = MDData::sharedData();
    QHash<QString, QHash<qint64, MDSale>> byDay;
    QList<MDSale> daily = data->dailySeriesWithProducts(from, to, &byDay);
    if (daily.isEmpty() || byDay.isEmpty())
        return daily;
    const QList<MDApplication> products = data->allSaleItems();
    for (MDSale &day : daily) {
        const auto found = byDay.constFind(MDDate::dbDateRepresentation(day.date()));
        if (found == byDay.constEnd())
            continue;
        std::vector<MDSale> children;
        for (const MDApplication &product : products) {
            const auto sale = found->constFind(product.identifier());
            if (sale == found->constEnd() || sale->total() <= 0)
                continue;
            MDSale child = *sale;
            child.setDate(day.date());
            child.setDescription(product.name());
            child.setIsDetail(true);
            children.push_back(std::move(child));
        }
        day.setDetails(std::move(children));
    }
    return daily;
}

void MDDashboardReport::compute(const QDateTime &from, const QDateTime &to, int groupBy, qint64 product,
                                bool productChildren)
{
    QList<MDSale> daily;
    if (product >= 0)
        daily = MDData::sharedData()->dailySeries(from, to, product);
    else if (productChildren && groupBy == MDPeriodGrouping::Day)
        daily = dailySeriesWithProducts(from, to);
    else
        daily = MDData::sharedData()->dailySeries(from, to);
    setRows(MDPeriodGrouping::periodRows(daily, groupBy));
}

void MDDashboardReport::setRows(const QList<MDSale> &rows)
{
    m_rows = rows;
    m_series.clear();
    for (auto &list : m_values)
        list.clear();
    m_downloadsSum = m_salesSum = m_updatesSum = 0;
    m_revenueSum = 0;

    m_series.reserve(rows.size());
    for (auto &list : m_values)
        list.reserve(rows.size());
    for (const MDSale &row : rows) {
        m_series << row.description();
        for (int f = Total; f <= Revenue; ++f)
            m_values[f] << figure(row, f);
        m_downloadsSum += row.downloads();
        m_salesSum += row.sales();
        m_updatesSum += row.updates();
        m_revenueSum += row.revenue();
    }
}

const QList<double> &MDDashboardReport::values(int figure) const
{
    static const QList<double> none;
    return figure >= Total && figure <= Revenue ? m_values[figure] : none;
}

QString MDDashboardReport::downloadsCaption() const
{
    return QStringLiteral("%1 Downloads").arg(MDUtilites::countString(m_downloadsSum));
}

QString MDDashboardReport::salesCaption() const
{
    return QStringLiteral("%1 Sales").arg(MDUtilites::countString(m_salesSum));
}

QString MDDashboardReport::updatesCaption() const
{
    return QStringLiteral("%1 Updates").arg(MDUtilites::countString(m_updatesSum));
}

QString MDDashboardReport::revenueCaption(const QString &currencySymbol) const
{
    return QStringLiteral("%1%2 Revenue").arg(currencySymbol, MDUtilites::moneyString(m_revenueSum));
}

double MDDashboardReport::figure(const MDSale &sale, int figure)
{
    switch (figure) {
    case Total:
        return double(sale.total());
    case Downloads:
        return double(sale.downloads());
    case Sales:
        return double(sale.sales());
    case Updates:
        return double(sale.updates());
    case Revenue:
        return sale.revenue();
    default:
        return 0;
    }
}

QString MDDashboardReport::formatFigure(double value, int figure)
{
    if (figure == Revenue)
        return MDUtilites::moneyString(value);
    return MDUtilites::countString(qint64(std::llround(value)));
}
