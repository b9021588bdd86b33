#include "mdsummaryinfo.h"

#include "data/mddata.h"
#include "data/mdquerystatus.h"
#include "storage/mdutilites.h"

QString MDSummaryInfo::shortText(qsizetype applications, const MDSale &total, const QString &currencySymbol)
{
    return QStringLiteral("%1 applications, %2 sales, %3")
        .arg(QString::number(applications), MDUtilites::countString(total.sales()),
             MDUtilites::currencyString(total.revenue(), currencySymbol));
}

QString MDSummaryInfo::longText(const MDSale &total, const QString &currencySymbol)
{
    return QStringLiteral("%1 downloads, %2 sales, %3 updates, %4 refunds, %5")
        .arg(MDUtilites::countString(total.downloads()), MDUtilites::countString(total.sales()),
             MDUtilites::countString(total.updates()), MDUtilites::countString(total.refunds()),
             MDUtilites::currencyString(total.revenue(), currencySymbol));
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
