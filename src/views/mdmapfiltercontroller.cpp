/*
 * Holds Geography's filter state. The bounds come from the first and last sale dates of all
 * products, the start comes from settings, and the end is reset to the last sale date on each
 * restore. The map figure is an index into the dashboard's type titles. changeDate and
 * changeMapType each store and then announce their change. The filter window reads and writes
 * these members through lambdas and reloads on every changed signal.
 */
#include "mdmapfiltercontroller.h"

#include "mddashboardfiltercontroller.h"
#include "mdfilterwindow.h"
#include "viewmodels/mdsettings.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"

namespace {
const QString kMinDate = QStringLiteral("Map Min Date");
const QString kMapType = QStringLiteral("Map Type");
} // namespace

MDMapFilterController::MDMapFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

void MDMapFilterController::restoreSettings()
{
    m_minimumDate = MDDate::truncate(queries().figures.minSaleDate());
    m_maximumDate = MDDate::truncate(queries().figures.maxSaleDate());
    // Only the start is stored, so each restore moves the end back to the last sale date.
    m_fromDate = startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, false);
    m_toDate = m_maximumDate;
    const int index = MDSettings::filterIntForKey(kMapType, 0);
    // An index outside the type titles, such as a stored -1, falls back to 0.
    m_type = index >= 0 && index < MDDashboardFilterController::typeTitles().size() ? index : 0;
    emit changed();
}

void MDMapFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    // Both ends are truncated through MDDate before they are kept, but only the start is saved.
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, kMinDate);
    notifyChanged();
}

void MDMapFilterController::changeMapType(int type)
{
    m_type = type;
    MDSettings::setFilterValue(type, kMapType);
    notifyChanged();
}

QString MDMapFilterController::summary() const
{
    // When both ends fall in the same year, the start uses the short date form; otherwise both
    // ends use the medium form.
    const QString range = MDDate::year(m_fromDate) == MDDate::year(m_toDate)
                              ? QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate))
                              : QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate));
    return tr("%1 · %2").arg(range, MDDashboardFilterController::typeTitles().value(m_type));
}

QWidget *MDMapFilterController::createWindow()
{
    auto *window = new MDFilterWindow;
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    window->addChoice(tr("Map"), MDDashboardFilterController::typeTitles(), [this] { return m_type; },
                      [this](int index) { changeMapType(index); });
    // The window also reloads on changes that do not come from itself, such as restoreSettings.
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    window->reload();
    return window;
}
