/*
 * Keeps the ranks filter state: the product's chart list, the chosen chart and its index, and a
 * from–to range within the chart's first and last recorded days, all passed through
 * MDDate::truncate. restoreSettings needs the product from setApplication; it reloads the charts
 * and emits changed. The user's edits go through changeTop and changeDate, which save and call
 * notifyChanged. The popover built by createWindow reads the state through lambdas and rechecks
 * its chart list on every change.
 */
#include "mdranksfiltercontroller.h"

#include "mdfilterwindow.h"
#include "viewmodels/mdrankhistory.h"
#include "viewmodels/mdsettings.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// For example, product 42 gives "42 Ranks Selected Top".
QString selectedTopKey(qint64 product)
{
    return QStringLiteral("%1 Ranks Selected Top").arg(product);
}

QString minDateKey(qint64 product)
{
    return QStringLiteral("%1 Ranks Min Date").arg(product);
}

} // namespace

MDRanksFilterController::MDRanksFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

void MDRanksFilterController::restoreSettings()
{
    m_tops = queries().store.topsForApplication(m_product);
    if (m_tops.isEmpty()) {
        // No charts: no selection, index -1, and all four dates set to the same truncated current
        // time, a zero-length range.
        m_top.reset();
        m_topIndex = -1;
        m_fromDate = m_toDate = m_minimumDate = m_maximumDate = MDDate::truncate(QDateTime::currentDateTime());
        emit changed();
        return;
    }
    const QString saved = MDSettings::filterValueForKey(selectedTopKey(m_product)).toString();
    // The found index is passed on as is; selectTop turns any index outside the list into 0.
    selectTop(MDRankHistory::indexOfTopKey(m_tops, saved));
    emit changed();
}

void MDRanksFilterController::selectTop(int index)
{
    // Out-of-range indexes fall back to the first chart. m_tops must not be empty here, which both
    // callers check before calling.
    if (index < 0 || index >= m_tops.size())
        index = 0;
    m_topIndex = index;
    m_top = m_tops.at(index);
    m_minimumDate = MDDate::truncate(queries().store.minDateForTop(*m_top, m_product));
    m_maximumDate = MDDate::truncate(queries().store.maxDateForTop(*m_top, m_product));
    // A new chart always resets the range to its whole span, dropping the previous dates.
    m_fromDate = m_minimumDate;
    m_toDate = m_maximumDate;
    // Saved by the chart's key, not its index, so the choice survives a change in the list's
    // order.
    MDSettings::setFilterValue(MDRankHistory::topKey(*m_top), selectedTopKey(m_product));
}

void MDRanksFilterController::changeTop(int index)
{
    // Ignored while there are no charts, so selectTop never indexes an empty list.
    if (m_tops.isEmpty())
        return;
    selectTop(index);
    notifyChanged();
}

void MDRanksFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, minDateKey(m_product));
    notifyChanged();
}

QString MDRanksFilterController::summary() const
{
    if (!m_top)
        return tr("No charts");
    const QString range = QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(m_fromDate),
                                                        MDUtilities::localizedMediumDate(m_toDate));
    // Gives the chart name, a middle dot, then both dates in the locale's medium form joined by a
    // dash.
    return QStringLiteral("%1 · %2").arg(m_top->name(), range);
}

QWidget *MDRanksFilterController::createWindow()
{
    auto *window = new MDFilterWindow;
    // The combo box's current index is read from m_topIndex, so it follows selectTop's fallback to
    // the first chart.
    window->addChoice(tr("Chart"), {}, [this] { return m_topIndex; }, [this](int index) { changeTop(index); });
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    QComboBox *charts = window->choice(0);
    charts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Refills the combo box only when the names differ, with its signals blocked so clearing and
    // refilling do not reach changeTop. Then the window re-reads every getter.
    auto reload = [this, window, charts] {
        QStringList names;
        for (const MDTop &top : std::as_const(m_tops))
            names << top.name();
        QStringList shown;
        for (int i = 0; i < charts->count(); ++i)
            shown << charts->itemText(i);
        if (shown != names) {
            const QSignalBlocker blocker(charts);
            charts->clear();
            charts->addItems(names);
        }
        window->reload();
    };
    // The window is the connection's context, so the connection ends when the window is destroyed.
    connect(this, &MDFilterController::changed, window, reload);
    // Run once now so the new window starts filled.
    reload();
    return window;
}
