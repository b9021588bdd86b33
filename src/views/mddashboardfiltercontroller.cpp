#include "mddashboardfiltercontroller.h"

#include "mdfilterwindow.h"
#include "viewmodels/mdsettings.h"

#include "data/mddata.h"
#include "storage/mddate.h"
#include "storage/mdutilites.h"

namespace {
const QString kMinDate = QStringLiteral("Dashboard Min Date");
const QString kGraphType = QStringLiteral("Dashboard Graph Type");
const QString kGraphBy = QStringLiteral("Dashboard Graph By");

// A stored index outside the list selects the first item, as a pop-up list would.
int storedIndex(const QString &key, int count)
{
    const int index = MDSettings::filterIntForKey(key, 0);
    return index >= 0 && index < count ? index : 0;
}
} // namespace

MDDashboardFilterController::MDDashboardFilterController(QObject *parent)
    : MDFilterController(parent)
{
}

QStringList MDDashboardFilterController::typeTitles()
{
    return {tr("Total"), tr("Downloads"), tr("Sales"), tr("Updates"), tr("Revenue")};
}

QStringList MDDashboardFilterController::groupByTitles()
{
    return {tr("Day"), tr("Week"), tr("Month")};
}

void MDDashboardFilterController::initialization()
{
    MDData *data = MDData::sharedData();
    m_minimumDate = MDDate::truncate(data->minSaleDate());
    m_maximumDate = MDDate::truncate(data->maxSaleDate());
    m_fromDate = startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, true);
    m_toDate = m_maximumDate;
    m_type = storedIndex(kGraphType, int(typeTitles().size()));
    m_groupBy = storedIndex(kGraphBy, int(groupByTitles().size()));
    emit changed();
}

void MDDashboardFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, kMinDate);
    filterDidChanged();
}

void MDDashboardFilterController::changeType(int type)
{
    m_type = type;
    MDSettings::setFilterValue(type, kGraphType);
    filterDidChanged();
}

void MDDashboardFilterController::changeBy(int groupBy)
{
    m_groupBy = groupBy;
    MDSettings::setFilterValue(groupBy, kGraphBy);
    filterDidChanged();
}

QString MDDashboardFilterController::summary() const
{
    const QString range = MDDate::year(m_fromDate) == MDDate::year(m_toDate)
                              ? QStringLiteral("%1 – %2").arg(MDUtilites::localizedShortDate(m_fromDate),
                                                              MDUtilites::localizedMediumDate(m_toDate))
                              : QStringLiteral("%1 – %2").arg(MDUtilites::localizedMediumDate(m_fromDate),
                                                              MDUtilites::localizedMediumDate(m_toDate));
    return tr("%1 · %2 by %3").arg(range, typeTitles().value(m_type), groupByTitles().value(m_groupBy).toLower());
}

QWidget *MDDashboardFilterController::loadWindow()
{
    auto *window = new MDFilterWindow;
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    window->addChoice(tr("Graph"), typeTitles(), [this] { return m_type; }, [this](int index) { changeType(index); });
    window->addChoice(tr("Group by"), groupByTitles(), [this] { return m_groupBy; },
                      [this](int index) { changeBy(index); });
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    window->reload();
    return window;
}
