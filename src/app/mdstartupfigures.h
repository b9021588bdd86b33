#pragma once

#include "viewmodels/mddashboardfilter.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdsummaryinfo.h"

#include <QDateTime>
#include <QString>

// What the window shows first, computed away from the main thread at start: the summary
// line's text and the dashboard's report over its saved filter. Display-free; the controllers
// take the results on the main thread and compute again only when their values have changed
// meanwhile.
struct MDStartUpFigures
{
    MDSummaryInfo::Form summaryForm = MDSummaryInfo::Short;
    QString summaryInfo;
    QDateTime from;
    QDateTime to;
    MDPeriodGrouping::GroupBy groupBy = MDPeriodGrouping::Day;
    MDDashboardReport report;
    // False when a query failed: the figures are then not handed over, and the window computes
    // them again where it can show the failure.
    bool computed = true;

    // Reads the data through `queries` on the shared connection; safe on any thread.
    static MDStartUpFigures compute(const MDQueries &queries, MDSummaryInfo::Form summaryForm);
};
