#include "mdstartupfigures.h"

MDStartUpFigures MDStartUpFigures::compute(MDSummaryInfo::Form summaryForm)
{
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
    return figures;
}
