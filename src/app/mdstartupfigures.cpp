#include "mdstartupfigures.h"

#include "data/mdquerystatus.h"

MDStartUpFigures MDStartUpFigures::compute(MDSummaryInfo::Form summaryForm)
{
    MDQueryStatus status;
    MDStartUpFigures figures;
    figures.summaryForm = summaryForm;
    figures.summaryInfo = MDSummaryInfo::summaryInfo(summaryForm);
    // The values the dashboard's filter loads when the sidebar is filled.
    MDDashboardFilter filter;
    filter.load();
    figures.from = filter.fromDate();
    figures.to = filter.toDate();
    figures.groupBy = filter.groupBy();
    figures.report.compute(figures.from, figures.to, figures.groupBy);
    figures.computed = status.ok();
    return figures;
}
