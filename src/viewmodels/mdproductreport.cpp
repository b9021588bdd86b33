#include "mdproductreport.h"

#include "mddashboardexport.h"

#include "data/mddata.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

MDProductReport::Sheet MDProductReport::information(const MDApplication &product, const QString &currencySymbol)
{
    MDData *data = MDData::sharedData();
    const qint64 id = product.identifier();
    const QDateTime first = MDDate::truncate(data->minSaleDateForApplication(id));
    const QDateTime last = MDDate::truncate(data->maxSaleDateForApplication(id));
    const int days = MDDate::daysCountBetweenDate(first, last) + 1;
    const MDSale total = data->totalSaleForApplication(id);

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
    const float d = float(days);
    sheet.avgTotal = MDUtilities::decimalString(double(float(total.total()) / d), 1, 1);
    sheet.avgDownloads = MDUtilities::decimalString(double(float(total.downloads()) / d), 1, 1);
    sheet.avgSales = MDUtilities::decimalString(double(float(total.sales()) / d), 1, 1);
    sheet.avgRevenue = MDUtilities::currencyString(double(float(total.revenue()) / d), currencySymbol);
    return sheet;
}

void MDProductReport::compute(qint64 product, const QDateTime &from, const QDateTime &to, int groupBy, int mapType)
{
    m_graphs.compute(from, to, MDPeriodGrouping::groupByFromStored(groupBy), product, false);
    m_countries.setType(mapType);
    m_countries.compute(from, to, product);
}

QString MDProductReport::csv(qint64 product, int tab, const QDateTime &from, const QDateTime &to, int groupBy)
{
    if (exportsCountries(tab))
        return MDGeographyReport::productCsv(from, to, product);
    return MDDashboardExport::csv(from, to, MDPeriodGrouping::groupByFromStored(groupBy), product);
}
