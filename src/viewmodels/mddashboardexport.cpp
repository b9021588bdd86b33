/*
 * Turns dashboard period rows into CSV: a fixed header, then one line per row. Each line holds the
 * row's date in database form, the five counts as integers and the revenue with up to three
 * decimals in US English. The query-driven csv() builds a report for the range and writes its rows
 * in the details table's default order.
 */
#include "mddashboardexport.h"

#include "mdcsv.h"
#include "mddashboardreport.h"
#include "mddetailstable.h"

#include "storage/mddate.h"

QString MDDashboardExport::headerLine()
{
    // This column order must match the field order in csv(rows): REFUNDS comes before UPDATES, and
    // SALES sits just before REVENUE.
    return MDCsv::line({QStringLiteral("DATE"), QStringLiteral("TOTAL"), QStringLiteral("DOWNLOADS"),
                        QStringLiteral("REFUNDS"), QStringLiteral("UPDATES"), QStringLiteral("SALES"),
                        QStringLiteral("REVENUE")});
}

QString MDDashboardExport::csv(const QList<MDSale> &rows)
{
    QString text = headerLine();
    for (const MDSale &row : rows) {
        // Counts go through QString::number, which never groups digits or follows the locale.
        text += MDCsv::line({MDDate::dbDateRepresentation(row.date()), QString::number(row.total()),
                             QString::number(row.downloads()), QString::number(row.refunds()),
                             QString::number(row.updates()), QString::number(row.sales()),
                             MDCsv::decimalString(row.revenue())});
    }
    return text;
}

QString MDDashboardExport::csv(const MDQueries &queries, const QDateTime &from, const QDateTime &to,
                               MDPeriodGrouping::GroupBy groupBy,
                               qint64 product)
{
    MDDashboardReport report;
    // Children are never written, so the per-product look-up is left out.
    report.compute(queries, from, to, groupBy, product, false);
    return csv(MDDetailsTable::inDefaultOrder(report.rows()));
}
