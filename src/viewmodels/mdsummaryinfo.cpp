#include "mdsummaryinfo.h"

#include "data/mddata.h"
#include "data/mdquerystatus.h"
#include "storage/mdutilities.h"

#include <QCoreApplication>

QString MDSummaryInfo::shortText(qsizetype applications, const MDSale &total, const QString &currencySymbol)
{
    return QCoreApplication::translate("MDSummaryInfo", "%1 applications, %2 sales, %3")
        .arg(QString::number(applications), MDUtilities::countString(total.sales()),
             MDUtilities::currencyString(total.revenue(), currencySymbol));
}

QString MDSummaryInfo::longText(const MDSale &total, const QString &currencySymbol)
{
    return QCoreApplication::translate("MDSummaryInfo", "%1 downloads, %2 sales, %3 updates, %4 refunds, %5")
        .arg(MDUtilities::countString(total.downloads()), MDUtilities::countString(total.sales()),
             MDUtilities::countString(total.updates()), MDUtilities::countString(total.refunds()),
             MDUtilities::currencyString(total.revenue(), currencySymbol));
}

QString MDSummaryInfo::summaryInfo(Form form)
{
    MDQueryStatus status;
    MDData *data = MDData::sharedData();
    const MDSale total = data->totalSale();
    if (!status.ok())
        return status.message();
    if (form == Short)
        return shortText(data->applications().size(), total, MDData::currencySymbol());
    return longText(total, MDData::currencySymbol());
}

QString MDSummaryInfo::productSummaryInfo(qint64 product)
{
    MDQueryStatus status;
    const MDSale total = MDData::sharedData()->totalSaleForApplication(product);
    if (!status.ok())
        return status.message();
    return longText(total, MDData::currencySymbol());
}
