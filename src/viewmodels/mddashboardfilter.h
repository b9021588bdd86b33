#pragma once

#include "mdfigure.h"
#include "mdperiodgrouping.h"

#include <QDateTime>

class MDSalesFigures;

// The dashboard's filter values: the date range, the main graph's figure and the grouping,
// loaded from the data and the saved filters ("Dashboard Min Date", "Dashboard Graph Type",
// "Dashboard Graph By"); every change is saved at once.
class MDDashboardFilter
{
public:
    // The range runs from the first to the last sale date; a saved start date is taken when it
    // is not earlier than the first sale date. The end is never saved, so it follows new data.
    void load(const MDSalesFigures &figures);

    void setDates(const QDateTime &from, const QDateTime &to);
    void setFigure(MDFigure::Kind figure);
    void setGroupBy(MDPeriodGrouping::GroupBy groupBy);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    // The pickers' bounds: the first and last sale dates.
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    MDFigure::Kind figure() const { return m_figure; }
    MDPeriodGrouping::GroupBy groupBy() const { return m_groupBy; }

private:
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    MDFigure::Kind m_figure = MDFigure::Total;
    MDPeriodGrouping::GroupBy m_groupBy = MDPeriodGrouping::Day;
};
