/*
 * Holds the Money view's filter: a date range between the first and last sale dates, a grouping
 * (day, week or month), and either one product or all of them. restoreSettings must run first,
 * because it sets the date bounds, builds the application list and restores each choice from
 * settings. The change methods store the new value and call notifyChanged. createWindow builds the
 * popover; its controls read the current values through lambdas, call the change methods and
 * reload whenever changed is emitted. summary gives the one-line text shown on the view's filter
 * button.
 */
#include "mdmoneyfiltercontroller.h"

#include "mdfilterwindow.h"
#include "viewmodels/mdsettings.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdperiodgrouping.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
const QString kMinDate = QStringLiteral("Money Min Date");
const QString kGraphBy = QStringLiteral("Money Graph By");
const QString kApp = QStringLiteral("Money App");
} // namespace

MDMoneyFilterController::MDMoneyFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

QStringList MDMoneyFilterController::groupByTitles()
{
    return {tr("Day"), tr("Week"), tr("Month")};
}

void MDMoneyFilterController::rebuildAppChoices()
{
    m_appChoices.clear();
    // The "All" row always comes first and carries -1; appChoiceIndex and productName rely on this
    // to fall back to it.
    m_appChoices << qMakePair(tr("All"), qint64(-1));
    for (const MDApplication &app : queries().references.applications())
        m_appChoices << qMakePair(app.name(), app.identifier());
}

void MDMoneyFilterController::restoreSettings()
{
    m_minimumDate = MDDate::truncate(queries().figures.minSaleDate());
    m_maximumDate = MDDate::truncate(queries().figures.maxSaleDate());
    m_fromDate = startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, false);
    // Only the start date is stored, so the end always returns to the last sale date.
    m_toDate = m_maximumDate;
    // A stored grouping outside the list selects the first item, as a pop-up list would.
    const int groupBy = MDSettings::filterIntForKey(kGraphBy, 0);
    m_groupBy = groupBy >= 0 && groupBy < groupByTitles().size() ? groupBy : 0;

    rebuildAppChoices();
    // A stored product is kept only if it is still in the list and parses as a number; e.g. a
    // stored 42 for a product that no longer exists leaves -1, meaning All.
    m_product = -1;
    const QVariant stored = MDSettings::filterValueForKey(kApp);
    if (stored.isValid()) {
        bool ok = false;
        const qint64 product = stored.toLongLong(&ok);
        for (const auto &choice : std::as_const(m_appChoices))
            if (ok && choice.second >= 0 && choice.second == product) {
                m_product = product;
                break;
            }
    }
    // appChoicesChanged comes before changed, so the window refills its application list before
    // reload reads appChoiceIndex.
    emit appChoicesChanged();
    emit changed();
}

void MDMoneyFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, kMinDate);
    notifyChanged();
}

void MDMoneyFilterController::changeBy(int groupBy)
{
    m_groupBy = groupBy >= 0 && groupBy < groupByTitles().size() ? groupBy : 0;
    MDSettings::setFilterValue(m_groupBy, kGraphBy);
    notifyChanged();
}

void MDMoneyFilterController::changeApp(qint64 product)
{
    // Any negative identifier means all products; the key is removed so the next restore also
    // picks All.
    if (product < 0) {
        m_product = -1;
        MDSettings::removeFilterValueForKey(kApp);
    } else {
        m_product = product;
        MDSettings::setFilterValue(product, kApp);
    }
    notifyChanged();
}

void MDMoneyFilterController::changeAppAt(int index)
{
    // An index outside the list is ignored and leaves the product unchanged.
    if (index < 0 || index >= m_appChoices.size())
        return;
    changeApp(m_appChoices.at(index).second);
}

int MDMoneyFilterController::appChoiceIndex() const
{
    for (int i = 0; i < m_appChoices.size(); ++i)
        if (m_appChoices.at(i).second == m_product)
            return i;
    // When no row matches, row 0 ("All") is selected.
    return 0;
}

QString MDMoneyFilterController::productName() const
{
    for (const auto &choice : m_appChoices)
        if (choice.second == m_product && m_product >= 0)
            return choice.first;
    return tr("All applications");
}

QString MDMoneyFilterController::summary() const
{
    // When both ends fall in the same year, the start uses the short date form; otherwise both
    // ends use the medium form.
    const QString range = MDDate::year(m_fromDate) == MDDate::year(m_toDate)
                              ? QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate))
                              : QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate));
    return tr("%1 · %2 by %3").arg(range, productName(), MDPeriodGrouping::inSentence(m_groupBy));
}

QWidget *MDMoneyFilterController::createWindow()
{
    auto *window = new MDFilterWindow;
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    window->addChoice(tr("Group by"), groupByTitles(), [this] { return m_groupBy; },
                      [this](int index) { changeBy(index); });
    // The application choice starts empty; the fill lambda below supplies its rows, each carrying
    // its product identifier.
    window->addChoice(tr("Application"), {}, [this] { return appChoiceIndex(); }, [this](int index) {
        // Choice 1 is this application list, the second choice added to the window.
        auto *combo = qobject_cast<MDFilterWindow *>(this->window())->choice(1);
        // The identifier travels with the item: the list may be older than the product list.
        const QVariant id = combo ? combo->itemData(index) : QVariant();
        // A row without data, or no combo, leaves the product unchanged.
        if (id.isValid())
            changeApp(id.toLongLong());
    });
    QComboBox *apps = window->choice(1);
    apps->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto fill = [this, apps] {
        // Signals are blocked so that clearing and refilling the list does not report a selection
        // and change the product.
        const QSignalBlocker block(apps);
        apps->clear();
        for (const auto &choice : std::as_const(m_appChoices))
            apps->addItem(choice.first, choice.second);
    };
    fill();
    // The items are rebuilt before the window shows the choices again.
    connect(this, &MDMoneyFilterController::appChoicesChanged, apps, fill);
    // Every filter change, including a restore, makes the window re-read all values through its
    // getters.
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    window->reload();
    return window;
}
