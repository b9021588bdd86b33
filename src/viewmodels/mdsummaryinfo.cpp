/*
 * Builds the sidebar's one-line summary from a total sale the data layer returns. summaryInfo and
 * productSummaryInfo fetch the total, return the status message when the query failed, and
 * otherwise format it with shortText or longText using the display currency's symbol.
 */
#include "mdsummaryinfo.h"

#include "data/mdqueries.h"
#include "data/mdquerystatus.h"
#include "storage/mdcurrency.h"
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

QString MDSummaryInfo::summaryInfo(const MDQueries &queries, Form form)
{
    // Declared before the query so that it sees a failure reported by totalSale; it is checked
    // before the total is used, so a failure yields its message instead of a line of zeros.
    MDQueryStatus status;
    const MDSale total = queries.figures.totalSale();
    if (!status.ok())
        return status.message();
    // Only the short form counts applications, and it takes that count from the reference lists.
    if (form == Short)
        return shortText(queries.references.applications().size(), total, MDCurrency::display().symbol());
    return longText(total, MDCurrency::display().symbol());
}

QString MDSummaryInfo::productSummaryInfo(const MDQueries &queries, qint64 product)
{
    MDQueryStatus status;
    const MDSale total = queries.figures.totalSale(product);
    if (!status.ok())
        return status.message();
    return longText(total, MDCurrency::display().symbol());
}
