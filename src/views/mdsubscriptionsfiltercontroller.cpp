/*
 * Holds and saves the Subscriptions filter. restoreSettings bounds the range by the report's first
 * and last days and reloads the saved start date and grouping. It also rebuilds the product list,
 * keeping a saved product only if it is still in the list. changeDate, changeBy and changeProduct
 * each normalise their value, save it and call notifyChanged. createWindow builds the filter
 * window, whose product box is refilled on productChoicesChanged and whose controls are reloaded
 * on changed.
 */
#include "mdsubscriptionsfiltercontroller.h"

#include "mdfilterwindow.h"
#include "mdmoneyfiltercontroller.h"

#include "storage/mddate.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdsettings.h"
#include "viewmodels/mdsubscriptionreport.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// Settings keys: only the start date, the grouping and the product are saved; the end date is not.
const QString kMinDate = QStringLiteral("Subscriptions Min Date");
const QString kGraphBy = QStringLiteral("Subscriptions Graph By");
const QString kProduct = QStringLiteral("Subscriptions Product");

QDateTime midnight(const QDate &day)
{
    // With no valid bound, for example when there are no report days, the current time passed
    // through MDDate::truncate is used instead, so both ends fall on the same moment.
    return day.isValid() ? MDDate::localMidnight(day.year(), day.month(), day.day()) : MDDate::truncate(QDateTime::currentDateTime());
}
} // namespace

MDSubscriptionsFilterController::MDSubscriptionsFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

void MDSubscriptionsFilterController::restoreSettings()
{
    const auto [first, last] = MDSubscriptionReport::dateBounds();
    m_minimumDate = midnight(first);
    m_maximumDate = midnight(last);
    m_fromDate = startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, true);
    // A saved start after the last day is replaced by the first day, and the end is always reset
    // to the last day.
    if (m_fromDate > m_maximumDate)
        m_fromDate = m_minimumDate;
    m_toDate = m_maximumDate;
    const int groupBy = MDSettings::filterIntForKey(kGraphBy, 0);
    // Converting the saved integer to a grouping and back normalises it to a value the grouping
    // type knows.
    m_groupBy = MDPeriodGrouping::storedGroupBy(MDPeriodGrouping::groupByFromStored(groupBy));

    m_productChoices.clear();
    m_productChoices << qMakePair(tr("All subscriptions"), qint64(-1));
    // A header is added each time the app id differs from the previous product's. Products A1/S1,
    // A1/S2, A2/S3 give All, A1, S1, S2, A2, S3; an app that came back after another would get a
    // second header.
    qint64 app = -1;
    for (const MDSubscriptionReport::Product &product : MDSubscriptionReport::products()) {
        if (product.appId != app) {
            app = product.appId;
            m_productChoices << qMakePair(product.appName, product.appId);
        }
        // Subscriptions are indented by four spaces, which productName trims off.
        m_productChoices << qMakePair(QStringLiteral("    %1").arg(product.subscriptionName), product.subscriptionId);
    }
    m_product = -1;
    bool ok = false;
    // The saved id is kept only if it parses and matches a non-negative choice, so the -1 entry
    // never matches; otherwise the filter shows all subscriptions.
    const qint64 stored = MDSettings::filterValueForKey(kProduct).toLongLong(&ok);
    for (const auto &choice : std::as_const(m_productChoices))
        if (ok && choice.second >= 0 && choice.second == stored)
            m_product = stored;
    // productChoicesChanged comes first, so an open window refills its box before changed reloads
    // the selection.
    emit productChoicesChanged();
    emit changed();
}

void MDSubscriptionsFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    // Only the start is saved; restoreSettings ignores any saved end and uses the last report day.
    MDSettings::setFilterValue(m_fromDate, kMinDate);
    notifyChanged();
}

void MDSubscriptionsFilterController::changeBy(int groupBy)
{
    m_groupBy = MDPeriodGrouping::storedGroupBy(MDPeriodGrouping::groupByFromStored(groupBy));
    MDSettings::setFilterValue(m_groupBy, kGraphBy);
    notifyChanged();
}

void MDSubscriptionsFilterController::changeProduct(qint64 product)
{
    // Any negative id becomes -1, and the key is removed so that the next restore also shows all
    // subscriptions.
    m_product = product < 0 ? -1 : product;
    if (m_product < 0)
        MDSettings::removeFilterValueForKey(kProduct);
    else
        MDSettings::setFilterValue(m_product, kProduct);
    notifyChanged();
}

int MDSubscriptionsFilterController::productChoiceIndex() const
{
    for (int i = 0; i < m_productChoices.size(); ++i)
        if (m_productChoices.at(i).second == m_product)
            return i;
    // A product not in the list maps to index 0, the "All subscriptions" entry.
    return 0;
}

QString MDSubscriptionsFilterController::productName() const
{
    // The fallback pair is used only when the list is empty, before restoreSettings has filled it.
    return m_productChoices.value(productChoiceIndex(), qMakePair(tr("All subscriptions"), qint64(-1))).first.trimmed();
}

QString MDSubscriptionsFilterController::summary() const
{
    return tr("%1 · %2 by %3")
        .arg(rangeSummary(m_fromDate, m_toDate), productName(),
             MDPeriodGrouping::inSentence(m_groupBy));
}

QWidget *MDSubscriptionsFilterController::createWindow()
{
    auto *window = new MDFilterWindow;
    // The getters are lambdas over the members, so each reload shows the current values.
    window->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                         [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                         [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    window->addChoice(tr("Group by"), MDMoneyFilterController::groupByTitles(), [this] { return m_groupBy; },
                      [this](int index) { changeBy(index); });
    // The box is created with no titles; it is reached as choice 1 and filled by fill below with
    // each item carrying its id.
    window->addChoice(tr("Subscriptions"), {}, [this] { return productChoiceIndex(); }, [this, window](int index) {
        // The identifier travels with the item: the list may be older than the reports.
        const QVariant id = window->choice(1)->itemData(index);
        // An index without item data, such as -1 after a clear, is ignored.
        if (id.isValid())
            changeProduct(id.toLongLong());
    });
    QComboBox *products = window->choice(1);
    products->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto fill = [this, products] {
        // Blocking the box's signals keeps the clear and refill from reaching the choice callback
        // and changing the product.
        const QSignalBlocker block(products);
        products->clear();
        for (const auto &choice : std::as_const(m_productChoices))
            products->addItem(choice.first, choice.second);
    };
    fill();
    // The connection uses the box as its context, so it ends when the window's box is destroyed.
    connect(this, &MDSubscriptionsFilterController::productChoicesChanged, products, fill);
    connect(this, &MDFilterController::changed, window, &MDFilterWindow::reload);
    // The first reload selects the current dates, grouping and product.
    window->reload();
    return window;
}
