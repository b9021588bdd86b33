/*
 * Builds the start-up figures in one pass: the summary text for the given form, then the report
 * over the range and grouping that the dashboard filter loads from its saved settings.
 */
#include "mdstartupfigures.h"

#include "data/mdqueries.h"
#include "data/mdquerystatus.h"

MDStartUpFigures MDStartUpFigures::compute(const MDQueries &queries, MDSummaryInfo::Form summaryForm)
{
    MDQueryStatus status;
    MDStartUpFigures figures;
    figures.summaryForm = summaryForm;
    figures.summaryInfo = MDSummaryInfo::summaryInfo(queries, summaryForm);
    // The values the dashboard's filter loads when the sidebar is filled.
    MDDashboardFilter filter;
    filter.load(queries.figures);
    figures.from = filter.fromDate();
    figures.to = filter.toDate();
    figures.groupBy = filter.groupBy();
    figures.report.compute(queries, figures.from, figures.to, figures.groupBy);
    // Read only after both the summary and the report have run.
    figures.computed = status.ok();
    return figures;
}
