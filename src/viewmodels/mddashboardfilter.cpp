/*
 * Holds the dashboard filter's values and writes each change straight into the saved filters under
 * three fixed keys. load() fills the values first: it sets the picker bounds from the truncated
 * first and last sale dates, then reads the saved start, figure and grouping. The figure and
 * grouping fall back to 0 when nothing is saved.
 */
#include "mddashboardfilter.h"

#include "mdsettings.h"

#include "data/mdsalesfigures.h"
#include "storage/mddate.h"

namespace {
const QString kMinDate = QStringLiteral("Dashboard Min Date");
const QString kGraphType = QStringLiteral("Dashboard Graph Type");
const QString kGraphBy = QStringLiteral("Dashboard Graph By");
} // namespace

void MDDashboardFilter::load(const MDSalesFigures &figures)
{
    m_minimumDate = MDDate::truncate(figures.minSaleDate());
    m_maximumDate = MDDate::truncate(figures.maxSaleDate());
    m_fromDate = MDSettings::startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, true);
    // The end is not read from the settings, so each load puts it at the last sale date.
    m_toDate = m_maximumDate;
    m_figure = MDFigure::fromGraphType(MDSettings::filterIntForKey(kGraphType, 0));
    m_groupBy = MDPeriodGrouping::groupByFromStored(MDSettings::filterIntForKey(kGraphBy, 0));
}

void MDDashboardFilter::setDates(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    // Only the start is saved; the end stays in memory alone.
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, kMinDate);
}

void MDDashboardFilter::setFigure(MDFigure::Kind figure)
{
    m_figure = figure;
    // The figure and the grouping are saved as their stored ints, the forms load() reads back.
    MDSettings::setFilterValue(MDFigure::graphType(figure), kGraphType);
}

void MDDashboardFilter::setGroupBy(MDPeriodGrouping::GroupBy groupBy)
{
    m_groupBy = groupBy;
    MDSettings::setFilterValue(MDPeriodGrouping::storedGroupBy(groupBy), kGraphBy);
}
