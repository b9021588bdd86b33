/*
 * Supplies the data for one product's view. The formatted information sheet comes from the whole
 * history, while the graphs and map countries cover the chosen range, and the CSV export is chosen
 * by tab. compute must run before graphs() and countries() reflect a range; information and csv
 * query the data layer on their own.
 */
#include "mdproductreport.h"

#include "mddashboardexport.h"

#include "data/mdqueries.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

MDProductReport::Sheet MDProductReport::information(const MDQueries &queries, const MDApplication &product,
                                                    const QString &currencySymbol)
{
    const qint64 id = product.identifier();
    const QDateTime first = MDDate::truncate(queries.figures.minSaleDate(id));
    const QDateTime last = MDDate::truncate(queries.figures.maxSaleDate(id));
    // Both end days count, so a product whose first and last sale fall on the same day gets D = 1
    // and averages equal to its totals.
    const int days = MDDate::daysCountBetweenDate(first, last) + 1;
    const MDSale total = queries.figures.totalSale(id);

    Sheet sheet;
    sheet.name = product.name();
    sheet.appleID = QString::number(id);
    sheet.startDate = MDUtilities::dateLabel(first, MDUtilities::DateForm::DayWithYear);
    sheet.endDate = MDUtilities::dateLabel(last, MDUtilities::DateForm::DayWithYear);
    sheet.days = QString::number(days);
    sheet.total = MDUtilities::countString(total.total());
    sheet.downloads = MDUtilities::countString(total.downloads());
    sheet.sales = MDUtilities::countString(total.sales());
    sheet.updates = MDUtilities::countString(total.updates());
    sheet.refunds = MDUtilities::countString(total.refunds());
    sheet.revenue = MDUtilities::currencyString(total.revenue(), currencySymbol);
    // Averages are divided in single precision, then widened for formatting. For example, 100
    // downloads over 8 days gives 12.5, written with one decimal.
    const float d = float(days);
    sheet.avgTotal = MDUtilities::decimalString(double(float(total.total()) / d), 1, 1);
    sheet.avgDownloads = MDUtilities::decimalString(double(float(total.downloads()) / d), 1, 1);
    sheet.avgSales = MDUtilities::decimalString(double(float(total.sales()) / d), 1, 1);
    sheet.avgRevenue = MDUtilities::currencyString(double(float(total.revenue()) / d), currencySymbol);
    return sheet;
}

void MDProductReport::compute(const MDQueries &queries, qint64 product, const QDateTime &from, const QDateTime &to,
                              int groupBy, int mapType)
{
    m_graphs.compute(queries, from, to, MDPeriodGrouping::groupByFromStored(groupBy), product, false);
    // The figure type is set before compute so the countries are gathered for that figure.
    m_countries.setType(mapType);
    m_countries.compute(queries, from, to, product);
}

QString MDProductReport::csv(const MDQueries &queries, qint64 product, int tab, const QDateTime &from,
                             const QDateTime &to, int groupBy)
{
    // On the map tab the groupBy index is not used. Elsewhere it goes through groupByFromStored,
    // so an out-of-range value exports days.
    if (exportsCountries(tab))
        return MDGeographyReport::productCsv(queries, from, to, product);
    return MDDashboardExport::csv(queries, from, to, MDPeriodGrouping::groupByFromStored(groupBy), product);
}
