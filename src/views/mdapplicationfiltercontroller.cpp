/*
 * Holds one product's filter: its date range, graph figure, grouping and map figure, each stored
 * in the saved filters under a key made from the product's identifier and a name. restoreSettings
 * reads that identifier, the product's first and last sale dates and the stored choices, so it
 * needs the application set first. Each change method stores its value and notifies. The filter
 * window binds its controls to these members and reloads whenever changed is emitted.
 */
#include "mdapplicationfiltercontroller.h"

#include "mddashboardfiltercontroller.h"
#include "mdfilterwindow.h"
#include "viewmodels/mdsettings.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdperiodgrouping.h"

namespace {
// A stored index outside the list selects the first item, as a pop-up list would.
int storedIndex(const QString &key, int count)
{
    // For example, with three titles a stored 3 or -1 gives 0, and a missing key reads as 0.
    const int index = MDSettings::filterIntForKey(key, 0);
    return index >= 0 && index < count ? index : 0;
}
} // namespace

MDApplicationFilterController::MDApplicationFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

QString MDApplicationFilterController::key(qint64 product, const char *name)
{
    // For product 42 and the name "Graph Type", the key is "42 Graph Type".
    return QStringLiteral("%1 %2").arg(product).arg(QLatin1String(name));
}

void MDApplicationFilterController::restoreSettings()
{
    const qint64 id = m_application.identifier();
    m_minimumDate = MDDate::truncate(queries().figures.minSaleDate(id));
    m_maximumDate = MDDate::truncate(queries().figures.maxSaleDate(id));
    // The start is derived by startDate from the stored Min Date and the product's first sale day.
    // The end is always reset to the last sale day, so only the start carries over between
    // restores.
    m_fromDate = startDate(MDSettings::filterValueForKey(key(id, "Min Date")), m_minimumDate, false);
    m_toDate = m_maximumDate;
    const int figures = int(MDDashboardFilterController::typeTitles().size());
    // The graph and map choices are checked against the same figure titles; the grouping is
    // checked against the grouping titles.
    m_graphType = storedIndex(key(id, "Graph Type"), figures);
    m_groupBy = storedIndex(key(id, "Graph By"), int(MDDashboardFilterController::groupByTitles().size()));
    m_mapType = storedIndex(key(id, "Map Type"), figures);
    // Emitted once, after every member is set, so the button and the window read a complete state.
    emit changed();
}

void MDApplicationFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    // Both ends are truncated like the restored dates, but only the start is stored; the end
    // reverts to the last sale day on the next restore.
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, key(m_application.identifier(), "Min Date"));
    notifyChanged();
}

void MDApplicationFilterController::changeType(int graphType)
{
    m_graphType = graphType;
    MDSettings::setFilterValue(graphType, key(m_application.identifier(), "Graph Type"));
    notifyChanged();
}

void MDApplicationFilterController::changeBy(int groupBy)
{
    m_groupBy = groupBy;
    MDSettings::setFilterValue(groupBy, key(m_application.identifier(), "Graph By"));
    notifyChanged();
}

void MDApplicationFilterController::changeMapType(int mapType)
{
    m_mapType = mapType;
    MDSettings::setFilterValue(mapType, key(m_application.identifier(), "Map Type"));
    notifyChanged();
}

QString MDApplicationFilterController::summary() const
{
    // When both ends fall in the same year, the start uses the short date form and the end the
    // medium form; across years, both use the medium form.
    const QString range = MDDate::year(m_fromDate) == MDDate::year(m_toDate)
                              ? QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate))
                              : QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate));
    return tr("%1 · %2 by %3")
        .arg(range, MDDashboardFilterController::typeTitles().value(m_graphType),
             MDPeriodGrouping::inSentence(m_groupBy));
}

QWidget *MDApplicationFilterController::createWindow()
{
    auto *window = new MDFilterWindow;
    // Each control reads the members through getters, so the reload after changed shows current
    // values. Each control writes through the change methods, which store the value and notify.
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    window->addChoice(tr("Graph"), MDDashboardFilterController::typeTitles(), [this] { return m_graphType; },
                      [this](int index) { changeType(index); });
    window->addChoice(tr("Group by"), MDDashboardFilterController::groupByTitles(), [this] { return m_groupBy; },
                      [this](int index) { changeBy(index); });
    window->addChoice(tr("Map"), MDDashboardFilterController::typeTitles(), [this] { return m_mapType; },
                      [this](int index) { changeMapType(index); });
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    window->reload();
    return window;
}
