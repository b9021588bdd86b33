/*
 * Keeps the filter's delegate link, its window made on first use, and two date helpers;
 * notifyChanged emits changed first and then calls the delegate's filterChanged.
 */
#include "mdfiltercontroller.h"

#include "mddatacontroller.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdsettings.h"

MDFilterController::MDFilterController(const MDQueries &queries, QObject *parent)
    : QObject(parent)
    , m_queries(queries)
{
}

MDFilterController::~MDFilterController()
{
    // QPointer reads as null when the window was never made or is already gone, and deleting null
    // does nothing.
    delete m_window.data();
}

MDDataController *MDFilterController::delegate() const
{
    return m_delegate;
}

void MDFilterController::setDelegate(MDDataController *delegate)
{
    m_delegate = delegate;
}

void MDFilterController::notifyChanged()
{
    emit changed();
    if (m_delegate)
        m_delegate->filterChanged(this);
}

QWidget *MDFilterController::window()
{
    // The base's createWindow gives null, so window() tries again on each call until a window
    // exists.
    if (!m_window)
        m_window = createWindow();
    return m_window;
}

QDateTime MDFilterController::startDate(const QVariant &stored, const QDateTime &firstSaleDate, bool checkFirst)
{
    return MDSettings::startDate(stored, firstSaleDate, checkFirst);
}

QString MDFilterController::rangeSummary(const QDateTime &from, const QDateTime &to)
{
    // The end always shows the medium form, and the start uses the short form only when both dates
    // fall in one year.
    const QString first = MDDate::year(from) == MDDate::year(to) ? MDUtilities::localizedShortDate(from)
                                                                  : MDUtilities::localizedMediumDate(from);
    return QStringLiteral("%1 – %2").arg(first, MDUtilities::localizedMediumDate(to));
}
