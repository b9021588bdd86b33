#pragma once

#include "mdperiodgrouping.h"

#include "storage/mdsale.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct MDQueries;

// The dashboard's CSV: a header line, then one line per top-level period row (children are not
// written) with its first day, the five counts and the revenue.
class MDDashboardExport
{
public:
    static QString headerLine();
    static QString csv(const QList<MDSale> &rows);

    // What the dashboard exports for [from, to] grouped by groupBy, in the details table's
    // default order (newest first). With a product the figures are that product's alone, as
    // the application view exports them. For the command line.
    static QString csv(const MDQueries &queries, const QDateTime &from, const QDateTime &to,
                       MDPeriodGrouping::GroupBy groupBy, qint64 product = -1);

private:
    MDDashboardExport() = delete;
};
