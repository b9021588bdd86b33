/*
 * Holds the dashboard's filter values in an MDDashboardFilter and builds the popover window that
 * edits them. Each change method writes to the filter values and then calls notifyChanged;
 * restoreSettings loads the values from the data's figures and emits changed directly. The window
 * reads the current values through lambdas and reloads on every changed signal, so changes made
 * outside the window show in it too.
 */
#include "mddashboardfiltercontroller.h"

#include "mdfilterwindow.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdperiodgrouping.h"

MDDashboardFilterController::MDDashboardFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

// The order must match the stored indices given by MDFigure::graphType, since summary and the
// window index this list with them.
QStringList MDDashboardFilterController::typeTitles()
{
    return {tr("Total"), tr("Downloads"), tr("Sales"), tr("Updates"), tr("Revenue")};
}

// Indexed by storedGroupBy, in the order day, week, month.
QStringList MDDashboardFilterController::groupByTitles()
{
    return {tr("Day"), tr("Week"), tr("Month")};
}

void MDDashboardFilterController::restoreSettings()
{
    m_values.load(queries().figures);
    emit changed();
}

void MDDashboardFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_values.setDates(from, to);
    notifyChanged();
}

void MDDashboardFilterController::changeType(MDFigure::Kind figure)
{
    m_values.setFigure(figure);
    notifyChanged();
}

void MDDashboardFilterController::changeBy(MDPeriodGrouping::GroupBy groupBy)
{
    m_values.setGroupBy(groupBy);
    notifyChanged();
}

// When both dates fall in the same year, the start uses the short localized form and the end the
// medium one; across years both use the medium form. A type index past the list gives an empty
// title through value().
QString MDDashboardFilterController::summary() const
{
    const QDateTime &from = fromDate();
    const QDateTime &to = toDate();
    const QString range = MDDate::year(from) == MDDate::year(to)
                              ? QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(from),
                                                              MDUtilities::localizedMediumDate(to))
                              : QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(from),
                                                              MDUtilities::localizedMediumDate(to));
    return tr("%1 · %2 by %3").arg(range, typeTitles().value(MDFigure::graphType(type())),
                                   MDPeriodGrouping::inSentence(MDPeriodGrouping::storedGroupBy(groupBy())));
}

QWidget *MDDashboardFilterController::createWindow()
{
    // Each control reads its value through a getter lambda and writes through the matching change
    // method, converting between stored indices and the enum values.
    auto *window = new MDFilterWindow;
    window->addDateRange(tr("From"), tr("To"), [this] { return fromDate(); }, [this] { return toDate(); },
                         [this] { return minimumDate(); }, [this] { return maximumDate(); },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    // The pop-up lists' indices are the stored indices.
    window->addChoice(tr("Graph"), typeTitles(), [this] { return MDFigure::graphType(type()); },
                      [this](int index) { changeType(MDFigure::fromGraphType(index)); });
    window->addChoice(tr("Group by"), groupByTitles(), [this] { return MDPeriodGrouping::storedGroupBy(groupBy()); },
                      [this](int index) { changeBy(MDPeriodGrouping::groupByFromStored(index)); });
    // Reloading on changed keeps the window in step after restoreSettings or any change; the
    // reload right after fills it now.
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    window->reload();
    return window;
}
