/*
 * Builds the subscriptions report from two SQLite tables, daily count snapshots and dated events,
 * read from a given connection or the shared database. compute() clears the last result, reads the
 * snapshots and events that the periods, the chosen range and the equally long range before it
 * need, and fills m_periods, m_range, m_previous and the per-subscription and per-country lines.
 * Graphs, markers, tiles, tables, CSV and the text summary only read those members. A span's
 * closing figures come from its last snapshot, its opening paid count from the last one before it,
 * and its events from every day inside it.
 */
#include "mdsubscriptionreport.h"

#include "mdcsv.h"

#include "data/mdqueries.h"
#include "storage/mdcurrency.h"
#include "reports/mdsubscriptionformat.h"
#include "reports/mdsubscriptionimporter.h"
#include "reports/mdtiertable.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdsale.h"
#include "storage/mdutilities.h"
#include "storage/sqlstatement.h"

#include <QHash>
#include <QLocale>
#include <QtNumeric>

#include <algorithm>
#include <cmath>

namespace {

// The sums of a snapshot row's counts by kind; every column is written as an integer.
const char *const kKindSums =
    "SUM(standard), SUM(free_trial), SUM(pay_up_front), SUM(pay_as_you_go), "
    "SUM(promo_free + promo_pay_up_front + promo_pay_as_you_go + code_free + code_pay_up_front + code_pay_as_you_go "
    "+ win_back_free + win_back_pay_up_front + win_back_pay_as_you_go + opt_ins), "
    "SUM(billing_retry), SUM(grace_period)";
// Paid subscribers are the paying columns of every kind; free trials, the free promo, code and
// win-back columns, opt-ins, billing retry and grace period are left out.
const char *const kPaid =
    "(standard + pay_up_front + pay_as_you_go + promo_pay_up_front + promo_pay_as_you_go + code_pay_up_front "
    "+ code_pay_as_you_go + win_back_pay_up_front + win_back_pay_as_you_go)";
// Every row, or those of one app or subscription (?1 < 0 for all).
const char *const kProductCondition = "(?1 < 0 OR app_id = ?1 OR subscription_id = ?1)";

// Days are stored and bound as yyyy-MM-dd text, so the SQL comparisons of that text order them
// like dates.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Text not in that form gives an invalid QDate.
QDate dayOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString normalisedName(const QString &text)
{
    // Trimmed, lower-cased and with "cancelled" spelled "canceled", so "Cancelled From Billing
    // Retry " and "canceled from billing retry" both match the sets in Events::add.
    QString name = text.trimmed().toLower();
    name.replace(QLatin1String("cancelled"), QLatin1String("canceled"));
    return name;
}

bool isFreeTrial(const QString &offerType)
{
    return normalisedName(offerType) == QLatin1String("free trial");
}

QLocale userLocale()
{
    return QLocale(QString::fromLatin1(MDDate::userLocaleName()));
}

QString signedNumber(double value, const QString &unit)
{
    // The magnitude is rounded to one decimal in the user's locale before the sign is chosen.
    const QString number = userLocale().toString(std::abs(value), 'f', 1);
    // A change that rounds to zero shows "±" instead of a sign: -0.04 gives "±0.0 %", while 2.34
    // gives "+2.3 %".
    if (number == userLocale().toString(0.0, 'f', 1))
        return QStringLiteral("±%1%2").arg(number, unit);
    // Negative values take the Unicode minus sign, not a hyphen.
    return QStringLiteral("%1%2%3").arg(value < 0 ? QStringLiteral("−") : QStringLiteral("+"), number, unit);
}

QString plainCount(qint64 value)
{
    return QString::number(value);
}

QString plainRate(std::optional<double> rate)
{
    // A rate as a percentage with two decimals and no sign: 0.1234 gives "12.34"; a missing rate
    // is an empty field.
    return rate ? QString::number(*rate * 100.0, 'f', 2) : QString();
}

} // namespace

// --- Snapshots and events ------------------------------------------------------------------------

qint64 MDSubscriptionReport::Snapshot::active() const
{
    // Only the first kStackedKinds counts make up the active total; the kinds after them are shown
    // apart and never added.
    qint64 sum = 0;
    for (int k = 0; k < kStackedKinds; ++k)
        sum += counts[size_t(k)];
    return sum;
}

void MDSubscriptionReport::Snapshot::add(const Snapshot &other)
{
    // Counts, paid and MRR add up and the unpriced notes are merged, so adding snapshots of
    // several keys gives their total.
    for (size_t k = 0; k < counts.size(); ++k)
        counts[k] += other.counts[k];
    paid += other.paid;
    mrr += other.mrr;
    unpricedPaid += other.unpricedPaid;
    unpricedCurrencies.unite(other.unpricedCurrencies);
}

void MDSubscriptionReport::Events::add(const QString &event, const QString &offerType, const QString &reason,
                                       qint64 quantity)
{
    // Event names arrive through normalisedName, so these sets hold lower-case forms only.
    static const QSet<QString> activations = {QStringLiteral("subscribe"), QStringLiteral("start introductory offer"),
                                              QStringLiteral("start offer code"), QStringLiteral("opt-in")};
    static const QSet<QString> conversions = {
        QStringLiteral("paid subscription from introductory offer"), QStringLiteral("paid subscription from introductory price"),
        QStringLiteral("crossgrade from introductory offer"), QStringLiteral("downgrade from introductory offer"),
        QStringLiteral("upgrade from introductory offer")};
    static const QSet<QString> endings = {QStringLiteral("cancel"), QStringLiteral("canceled from billing retry"),
                                          QStringLiteral("canceled from billing grace period"),
                                          QStringLiteral("canceled after renewal extension")};
    const QString name = normalisedName(event);
    const bool trial = isFreeTrial(offerType);
    // The branches are tried in order and each event lands in one branch at most; a name matching
    // none is ignored.
    if (activations.contains(name)) {
        newSubscriptions += quantity;
        // Only an introductory offer of type free trial counts as a trial start; other activations
        // count only as new subscriptions.
        if (trial && name == QLatin1String("start introductory offer"))
            trialStarts += quantity;
    } else if (name == QLatin1String("paid subscription from free trial") || (trial && conversions.contains(name))) {
        // A conversion also ends the trial, so trialsEnded holds both conversions and trial
        // cancellations, the base of the conversion rate.
        trialConversions += quantity;
        trialsEnded += quantity;
    } else if (endings.contains(name)) {
        cancellations += quantity;
        // Blank reasons are grouped under "Not given"; others are kept trimmed but with their
        // case, so differently written reasons stay apart.
        const QString why = reason.trimmed().isEmpty() ? QStringLiteral("Not given") : reason.trimmed();
        cancellationReasons[why] += quantity;
        // A cancellation during a free trial ends the trial; any other ends a paid subscription
        // and feeds churn.
        if (trial)
            trialsEnded += quantity;
        else
            endedPaid += quantity;
    } else if (name == QLatin1String("renew") || name.startsWith(QLatin1String("renewal from "))) {
        // Both "renew" and every "renewal from …" name count as renewals.
        renewals += quantity;
    } else if (name == QLatin1String("refund")) {
        refunds += quantity;
    } else if (name.startsWith(QLatin1String("reactivate"))) {
        reactivations += quantity;
    }
}

void MDSubscriptionReport::Events::add(const Events &other)
{
    newSubscriptions += other.newSubscriptions;
    trialStarts += other.trialStarts;
    trialConversions += other.trialConversions;
    trialsEnded += other.trialsEnded;
    renewals += other.renewals;
    cancellations += other.cancellations;
    endedPaid += other.endedPaid;
    refunds += other.refunds;
    reactivations += other.reactivations;
    // Reasons are merged key by key, adding the counts of reasons both sides share.
    for (auto it = other.cancellationReasons.cbegin(); it != other.cancellationReasons.cend(); ++it)
        cancellationReasons[it.key()] += it.value();
}

std::optional<double> MDSubscriptionReport::Figures::trialConversion() const
{
    // Three conversions and two trial cancellations give 3 / 5 = 0.6; with no trial ended there is
    // no rate.
    if (events.trialsEnded <= 0)
        return std::nullopt;
    return double(events.trialConversions) / double(events.trialsEnded);
}

std::optional<double> MDSubscriptionReport::Figures::churn() const
{
    // Churn needs a positive opening paid count and an event report reaching the span: 4 paid
    // endings against 200 opening paid give 0.02.
    if (!openingPaid || *openingPaid <= 0 || !eventsReported)
        return std::nullopt;
    return double(events.endedPaid) / double(*openingPaid);
}

QString MDSubscriptionReport::kindTitle(Kind kind)
{
    switch (kind) {
    case Standard: return QStringLiteral("Standard price");
    case FreeTrial: return QStringLiteral("Free trial");
    case PayUpFront: return QStringLiteral("Pay up front");
    case PayAsYouGo: return QStringLiteral("Pay as you go");
    case Offers: return QStringLiteral("Offers");
    case BillingRetry: return QStringLiteral("Billing retry");
    case GracePeriod: return QStringLiteral("Grace period");
    case KindCount: break;
    }
    return QString();
}

// --- Reading the tables --------------------------------------------------------------------------

MDSubscriptionReport::MDSubscriptionReport(sqlite3 *db)
    : m_db(db)
{
}

sqlite3 *MDSubscriptionReport::db() const
{
    // A null connection falls back to the shared database, here and in the static readers.
    return m_db ? m_db : Database::sharedDatabase();
}

bool MDSubscriptionReport::hasData(sqlite3 *db)
{
    SqlStatement select(db ? db : Database::sharedDatabase(), "SELECT EXISTS (SELECT 1 FROM subscription_reports)");
    // EXISTS gives 0 or 1, so this is true only when the reports table has a row.
    return select.next() && select.columnInt(0) != 0;
}

std::pair<QDate, QDate> MDSubscriptionReport::dateBounds(sqlite3 *db)
{
    // MIN and MAX skip NULLs, so the bounds span both tables even when one of them has no rows.
    SqlStatement select(db ? db : Database::sharedDatabase(),
                        "SELECT MIN(d), MAX(d) FROM (SELECT MIN(date) AS d FROM subscription_reports "
                        "UNION ALL SELECT MAX(date) FROM subscription_reports "
                        "UNION ALL SELECT MIN(event_date) FROM subscription_events "
                        "UNION ALL SELECT MAX(event_date) FROM subscription_events)");
    if (!select.next())
        return {};
    return {dayOf(select.columnText(0)), dayOf(select.columnText(1))};
}

QList<MDSubscriptionReport::Product> MDSubscriptionReport::products(sqlite3 *db)
{
    // The names and duration of each subscription's latest row.
    SqlStatement select(db ? db : Database::sharedDatabase(),
                        "SELECT subscription_id, app_id, app_name, subscription_name, duration, MAX(d) FROM ("
                        "SELECT subscription_id, app_id, app_name, subscription_name, duration, date AS d FROM subscription_snapshots "
                        "UNION ALL SELECT subscription_id, app_id, app_name, subscription_name, duration, event_date FROM subscription_events) "
                        "GROUP BY subscription_id");
    QList<Product> products;
    while (select.next())
        products << Product{select.columnInt64(1), select.columnText(2), select.columnInt64(0), select.columnText(3),
                            select.columnText(4)};
    // Sorted by app name in the locale's order, then by app id so apps of one name stay apart,
    // then by subscription name.
    std::sort(products.begin(), products.end(), [](const Product &a, const Product &b) {
        if (const int c = a.appName.localeAwareCompare(b.appName); c != 0)
            return c < 0;
        if (a.appId != b.appId)
            return a.appId < b.appId;
        return a.subscriptionName.localeAwareCompare(b.subscriptionName) < 0;
    });
    return products;
}

QString MDSubscriptionReport::proceedsColumn() const
{
    // The display currency's column, by its place among the six; a fixed name, never input.
    const QString sales = MDCurrency::display().column();
    const auto &salesColumns = MDTierTable::columnNames();
    // The two column lists are matched by position, so their currencies have to be listed in the
    // same order.
    for (size_t i = 0; i < salesColumns.size(); ++i)
        if (sales == QLatin1String(salesColumns[i]))
            return QString::fromLatin1(MDSubscriptionImporter::proceedsColumns()[i]);
    // A display currency missing from the sales columns falls back to the first proceeds column.
    return QString::fromLatin1(MDSubscriptionImporter::proceedsColumns()[0]);
}

QDate MDSubscriptionReport::lastEventReportDay() const
{
    SqlStatement select(db(), "SELECT MAX(date) FROM subscription_reports WHERE kind = ?");
    // Only event reports count here; snapshot days come from the subscription report kind.
    select.bind(1, MDSubscriptionFormat::reportType(MDSubscriptionFormat::Kind::Event));
    // An invalid date when no event report was ever imported.
    return select.next() && !select.columnIsNull(0) ? dayOf(select.columnText(0)) : QDate();
}

QList<QDate> MDSubscriptionReport::snapshotDays(const QDate &from, const QDate &to) const
{
    // Both bounds are inclusive.
    SqlStatement select(db(), "SELECT DISTINCT date FROM subscription_reports WHERE kind = ? AND date >= ? AND date <= ? ORDER BY date");
    select.bind(1, MDSubscriptionFormat::reportType(MDSubscriptionFormat::Kind::Subscription));
    select.bind(2, dayText(from));
    select.bind(3, dayText(to));
    QList<QDate> days;
    while (select.next())
        days << dayOf(select.columnText(0));
    return days;
}

std::optional<QDate> MDSubscriptionReport::lastSnapshotDayBefore(const QDate &day) const
{
    // Strictly before the day, so a snapshot on the day itself belongs to the span that starts
    // there.
    SqlStatement select(db(), "SELECT MAX(date) FROM subscription_reports WHERE kind = ? AND date < ?");
    select.bind(1, MDSubscriptionFormat::reportType(MDSubscriptionFormat::Kind::Subscription));
    select.bind(2, dayText(day));
    if (!select.next() || select.columnIsNull(0))
        return std::nullopt;
    return dayOf(select.columnText(0));
}

MDSubscriptionReport::Snapshots MDSubscriptionReport::snapshots(const QDate &from, const QDate &to, Dimension dimension) const
{
    Snapshots result;
    // Every day with a report is present, with zeros where the product had no subscription.
    for (const QDate &day : snapshotDays(from, to))
        result[day];

    // The key picks the grouping: subscription id as text, country code, or one empty key for the
    // whole product, the key figures() reads.
    const QString key = dimension == BySubscriptionId ? QStringLiteral("CAST(subscription_id AS TEXT)")
                        : dimension == ByCountryCode  ? QStringLiteral("country")
                                                      : QStringLiteral("''");
    const QString column = proceedsColumn();
    // Grouping also by duration and by whether the proceeds column is NULL keeps priced and
    // unpriced rows apart and gives each group one monthly factor.
    const QString sql = QStringLiteral("SELECT date, %1, duration, %2 IS NULL, group_concat(DISTINCT proceeds_currency), %3, "
                                       "SUM(%4), TOTAL(%4 * %2) FROM subscription_snapshots "
                                       "WHERE %5 AND date >= ?2 AND date <= ?3 GROUP BY date, %1, duration, %2 IS NULL")
                            .arg(key, column, QLatin1String(kKindSums), QLatin1String(kPaid), QLatin1String(kProductCondition));
    SqlStatement select(db(), sql);
    // ?1 appears three times in kProductCondition and is bound once here.
    select.bind(1, m_product);
    select.bind(2, dayText(from));
    select.bind(3, dayText(to));
    while (select.next()) {
        const QDate day = dayOf(select.columnText(0));
        // Several groups of one day and key, such as monthly and yearly durations, add into the
        // same snapshot.
        Snapshot &snapshot = result[day][select.columnText(1)];
        snapshot.day = day;
        for (int k = 0; k < KindCount; ++k)
            snapshot.counts[size_t(k)] += select.columnInt64(5 + k);
        const qint64 paid = select.columnInt64(5 + KindCount);
        snapshot.paid += paid;
        // A group without paid subscribers adds its counts but neither MRR nor an unpriced note.
        if (paid <= 0)
            continue;
        const QString duration = select.columnText(2);
        const std::optional<double> factor = MDSubscriptionFormat::monthlyFactor(duration);
        // Without proceeds in the display currency, those paid subscribers are counted apart with
        // the currencies they were billed in.
        if (select.columnInt(3) != 0) {
            snapshot.unpricedPaid += paid;
            for (const QString &currency : select.columnText(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
                snapshot.unpricedCurrencies.insert(currency);
        } else if (!factor) {
            // A duration without a monthly factor is noted by its name in place of a currency.
            snapshot.unpricedPaid += paid;
            snapshot.unpricedCurrencies.insert(QStringLiteral("duration \"%1\"").arg(duration));
        } else {
            // TOTAL of paid times proceeds is the group's proceeds per billing period, scaled to a
            // month by the factor; 10 paid at 5.00 give 50.00 before scaling.
            snapshot.mrr += select.columnDouble(6 + KindCount) * *factor;
        }
    }
    // Sets the day on every snapshot the rows created; days with no rows keep an empty map.
    for (auto day = result.begin(); day != result.end(); ++day)
        for (auto entry = day->begin(); entry != day->end(); ++entry)
            entry->day = day.key();
    return result;
}

MDSubscriptionReport::EventsByDay MDSubscriptionReport::events(const QDate &from, const QDate &to, Dimension dimension,
                                                               bool byDay) const
{
    const QString key = dimension == BySubscriptionId ? QStringLiteral("CAST(subscription_id AS TEXT)")
                        : dimension == ByCountryCode  ? QStringLiteral("country")
                                                      : QStringLiteral("''");
    // Without byDay every event falls under one empty day, which becomes the invalid QDate key of
    // the result.
    const QString day = byDay ? QStringLiteral("event_date") : QStringLiteral("''");
    // Grouping by event, offer type and reason keeps exactly the fields Events::add needs to
    // classify each sum.
    const QString sql = QStringLiteral("SELECT %1, %2, event, offer_type, cancellation_reason, SUM(quantity) "
                                       "FROM subscription_events WHERE %3 AND event_date >= ?2 AND event_date <= ?3 "
                                       "GROUP BY %1, %2, event, offer_type, cancellation_reason")
                            .arg(day, key, QLatin1String(kProductCondition));
    SqlStatement select(db(), sql);
    select.bind(1, m_product);
    select.bind(2, dayText(from));
    select.bind(3, dayText(to));
    EventsByDay result;
    // Each grouped row goes through Events::add, so an event split over offer types and reasons
    // adds up per key.
    while (select.next())
        result[byDay ? dayOf(select.columnText(0)) : QDate()][select.columnText(1)].add(
            select.columnText(2), select.columnText(3), select.columnText(4), select.columnInt64(5));
    return result;
}

MDSubscriptionReport::Figures MDSubscriptionReport::figures(const QDate &first, const QDate &last,
                                                            const Snapshots &snapshots, const EventsByDay &events,
                                                            const QDate &lastEventReport) const
{
    Figures figures;
    figures.first = first;
    figures.last = last;
    // Events count as reported only when the latest event report reaches the span's first day;
    // otherwise churn stays empty.
    figures.eventsReported = lastEventReport.isValid() && lastEventReport >= first;
    // Closing: the last snapshot of the period.
    auto closing = snapshots.upperBound(last);
    // upperBound then one step back finds the last snapshot day on or before last, kept only if
    // not before first: snapshots on days 1, 8 and 15 give day 8 for the span 5 to 12.
    if (closing != snapshots.cbegin()) {
        --closing;
        if (closing.key() >= first) {
            figures.closing = closing->value(QString());
            figures.closing.day = closing.key();
        }
    }
    // Opening: the last snapshot before the period, else its first one.
    auto opening = snapshots.lowerBound(first);
    // With the same days the span 5 to 12 opens with day 1's paid count; a span starting on day 1
    // has nothing before it and uses day 1 itself.
    if (opening != snapshots.cbegin())
        figures.openingPaid = std::prev(opening)->value(QString()).paid;
    else if (opening != snapshots.cend() && opening.key() <= last)
        figures.openingPaid = opening->value(QString()).paid;
    // events is keyed by day, so this adds every day from first to last inclusive.
    for (auto day = events.lowerBound(first); day != events.cend() && day.key() <= last; ++day)
        figures.events.add(day->value(QString()));
    return figures;
}

// --- The computation -------------------------------------------------------------------------------

void MDSubscriptionReport::compute(const MDQueries &queries, const QDate &from, const QDate &to, MDPeriodGrouping::GroupBy groupBy,
                                   qint64 product, int currentYear)
{
    m_from = from;
    m_to = to;
    m_product = product;
    // Everything is cleared before the checks, so an invalid or reversed range leaves an empty
    // report.
    m_periods.clear();
    m_range = Figures();
    m_previous = Figures();
    m_subscriptions.clear();
    m_countries.clear();
    if (!from.isValid() || !to.isValid() || to < from)
        return;

    // The previous range has the same length and ends the day before from: days 11 to 20 compare
    // with days 1 to 10.
    const qint64 length = from.daysTo(to) + 1;
    const QDate previousFrom = from.addDays(-length);
    const QDate previousTo = from.addDays(-1);
    // One statement for every snapshot the periods, the range and the range before it need.
    const QDate earliest = lastSnapshotDayBefore(previousFrom).value_or(previousFrom);
    // earliest reaches back to the last snapshot before the previous range, so even its opening
    // paid count is in this one map.
    const Snapshots all = snapshots(earliest, to, Whole);
    // Events start at the previous range, the earliest span any figures() call asks for.
    const EventsByDay byDay = events(previousFrom, to, Whole, true);
    const QDate lastEventReport = lastEventReportDay();

    QList<MDSale> daily;
    daily.reserve(length);
    // One empty sale row per day at local midnight gives MDPeriodGrouping only the days to group
    // into periods.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        MDSale entry;
        entry.setDate(MDDate::localMidnight(day.year(), day.month(), day.day()));
        daily << entry;
    }
    for (const MDSale &row : MDPeriodGrouping::periodRows(daily, groupBy, currentYear)) {
        const QDate first = row.date().date();
        // A period's last day is read from its first detail row; a period without details is one
        // day long.
        const QDate last = row.details().empty() ? first : row.details().front().date().date();
        Figures period = figures(first, last, all, byDay, lastEventReport);
        period.label = row.description();
        m_periods << period;
    }
    m_range = figures(from, to, all, byDay, lastEventReport);
    m_previous = figures(previousFrom, previousTo, all, byDay, lastEventReport);
    // The lines run their own queries for the range's closing and opening days, so they have to
    // follow m_range.
    computeLines(queries.references, BySubscriptionId, &m_subscriptions);
    computeLines(queries.references, ByCountryCode, &m_countries);
}

void MDSubscriptionReport::computeLines(const MDReferenceData &references, Dimension dimension,
                                        QList<Line> *lines) const
{
    // An invalid closing day means the range had no snapshot, and then every line's closing is
    // empty.
    const QDate closingDay = m_range.closing.day;
    QDate openingDay;
    // Lines get an opening only when the range has one, found as in figures(): the last snapshot
    // before the range, else its first.
    if (m_range.openingPaid) {
        openingDay = lastSnapshotDayBefore(m_from).value_or(QDate());
        if (!openingDay.isValid()) {
            const QList<QDate> days = snapshotDays(m_from, m_to);
            openingDay = days.isEmpty() ? QDate() : days.first();
        }
    }
    // Each side reads only its own day, grouped by the dimension.
    const Snapshots closing = closingDay.isValid() ? snapshots(closingDay, closingDay, dimension) : Snapshots();
    const Snapshots opening = openingDay.isValid() ? snapshots(openingDay, openingDay, dimension) : Snapshots();
    const EventsByDay events = this->events(m_from, m_to, dimension, false);
    const QMap<QString, Snapshot> closingByKey = closing.value(closingDay);
    const QMap<QString, Snapshot> openingByKey = opening.value(openingDay);
    // Events were read without days, so they all sit under the invalid date.
    const QMap<QString, Events> eventsByKey = events.value(QDate());

    // What is there at the end or happened meanwhile; a subscription gone without an event is
    // not listed for its opening alone.
    QSet<QString> keys;
    for (auto it = closingByKey.cbegin(); it != closingByKey.cend(); ++it)
        keys.insert(it.key());
    for (auto it = eventsByKey.cbegin(); it != eventsByKey.cend(); ++it)
        keys.insert(it.key());

    QHash<QString, Product> products;
    // Product names are looked up only for subscription lines, whose keys are subscription ids as
    // text.
    if (dimension == BySubscriptionId)
        for (const Product &product : MDSubscriptionReport::products(db()))
            products.insert(QString::number(product.subscriptionId), product);
    for (const QString &key : std::as_const(keys)) {
        Line line;
        line.first = m_from;
        line.last = m_to;
        line.key = key;
        // A key absent from the closing gets an empty snapshot, still dated with the closing day.
        line.closing = closingByKey.value(key);
        line.closing.day = closingDay;
        // Without an opening day openingPaid stays unset, so the line has no churn.
        if (openingDay.isValid())
            line.openingPaid = openingByKey.value(key).paid;
        // A key with events but no closing snapshot still makes a line, with zero counts.
        line.events = eventsByKey.value(key);
        line.eventsReported = m_range.eventsReported;
        if (dimension == BySubscriptionId) {
            const Product product = products.value(key);
            // An unknown subscription id shows the id itself as its name.
            line.name = product.subscriptionName.isEmpty() ? key : product.subscriptionName;
            line.detail = product.duration.isEmpty() ? product.appName
                                                     : QStringLiteral("%1 · %2").arg(product.appName, product.duration);
        } else {
            const QString name = references.countryNameByCode(key);
            // A code without a known country name shows the code.
            line.name = name.isEmpty() ? key : name;
            line.detail = key;
        }
        *lines << line;
    }
    // The largest first: by MRR, then active subscriptions, then name.
    std::sort(lines->begin(), lines->end(), [](const Line &a, const Line &b) {
        if (a.closing.mrr != b.closing.mrr)
            return a.closing.mrr > b.closing.mrr;
        if (a.closing.active() != b.closing.active())
            return a.closing.active() > b.closing.active();
        return a.name.localeAwareCompare(b.name) < 0;
    });
}

// --- Graphs ------------------------------------------------------------------------------------------

QStringList MDSubscriptionReport::series() const
{
    QStringList labels;
    for (const Figures &period : m_periods)
        labels << period.label;
    return labels;
}

MDSubscriptionReport::Kind MDSubscriptionReport::kindOfActiveGraph(int graph)
{
    // Graphs below kStackedKinds run from the top of the stack down: graph 0 is the highest
    // stacked kind, whose line includes every kind below it. Later graphs map one to one, clamped
    // to the last kind.
    if (graph < kStackedKinds)
        return Kind(kStackedKinds - 1 - graph);
    return Kind(std::min(graph, int(KindCount) - 1));
}

QList<double> MDSubscriptionReport::activeGraphValues(int graph) const
{
    const Kind kind = kindOfActiveGraph(graph);
    QList<double> values;
    for (const Figures &period : m_periods) {
        // A period without a report has no value: the graph breaks there instead of dropping to 0.
        if (!period.closing.isPresent()) {
            values << qQNaN();
            continue;
        }
        // The stacked kinds: each line is its kind plus every kind below it.
        qint64 value = 0;
        // For the third stacked kind the value is counts[0] + counts[1] + counts[2]; the unstacked
        // kinds show their own count.
        if (kind < kStackedKinds) {
            for (int k = 0; k <= kind; ++k)
                value += period.closing.counts[size_t(k)];
        } else {
            value = period.closing.counts[size_t(kind)];
        }
        values << double(value);
    }
    return values;
}

QList<double> MDSubscriptionReport::mrrValues() const
{
    QList<double> values;
    // A period without a report gives NaN, as in activeGraphValues.
    for (const Figures &period : m_periods)
        values << (period.closing.isPresent() ? period.closing.mrr : qQNaN());
    return values;
}

QString MDSubscriptionReport::activeMarkerTitle(int element) const
{
    if (element < 0 || element >= m_periods.size())
        return QString();
    const Figures &period = m_periods.at(element);
    // A period without a report says so instead of listing zeros.
    if (!period.closing.isPresent())
        return QStringLiteral("%1\nNo subscription report").arg(period.label);
    // The marker lists the active total, then every kind's count, the unstacked kinds included.
    QStringList lines{period.label, QStringLiteral("Active: %1").arg(MDUtilities::countString(period.closing.active()))};
    for (int k = 0; k < KindCount; ++k)
        lines << QStringLiteral("%1: %2").arg(kindTitle(Kind(k)), MDUtilities::countString(period.closing.counts[size_t(k)]));
    return lines.join(QLatin1Char('\n'));
}

QString MDSubscriptionReport::mrrMarkerTitle(int element, const QString &currencySymbol) const
{
    if (element < 0 || element >= m_periods.size())
        return QString();
    const Figures &period = m_periods.at(element);
    if (!period.closing.isPresent())
        return QStringLiteral("%1\nNo subscription report").arg(period.label);
    return QStringLiteral("%1\nMRR %2%3").arg(period.label, currencySymbol, MDUtilities::moneyString(period.closing.mrr));
}

// --- Tiles ---------------------------------------------------------------------------------------------

QString MDSubscriptionReport::tileTitle(Tile tile)
{
    switch (tile) {
    case MrrTile: return QStringLiteral("MRR");
    case ArrTile: return QStringLiteral("ARR");
    case ActiveTile: return QStringLiteral("Active subscribers");
    case ConversionTile: return QStringLiteral("Trial conversion");
    case ChurnTile: return QStringLiteral("Churn");
    case TileCount: break;
    }
    return QString();
}

QString MDSubscriptionReport::percentText(std::optional<double> rate)
{
    if (!rate)
        return QStringLiteral("—");
    // 0.256 gives "25.6 %" in the user's locale; a missing rate gives the em dash.
    return userLocale().toString(*rate * 100.0, 'f', 1) + QStringLiteral(" %");
}

QString MDSubscriptionReport::tileValue(Tile tile, const QString &currencySymbol) const
{
    // Money and count tiles need a closing snapshot in the range; the rate tiles decide through
    // their own optional values.
    const bool present = m_range.closing.isPresent();
    switch (tile) {
    case MrrTile:
        return present ? currencySymbol + MDUtilities::moneyString(m_range.closing.mrr) : QStringLiteral("—");
    case ArrTile:
        return present ? currencySymbol + MDUtilities::moneyString(m_range.arr()) : QStringLiteral("—");
    case ActiveTile:
        return present ? MDUtilities::countString(m_range.closing.active()) : QStringLiteral("—");
    case ConversionTile:
        return percentText(m_range.trialConversion());
    case ChurnTile:
        return percentText(m_range.churn());
    case TileCount:
        break;
    }
    return QString();
}

QString MDSubscriptionReport::tileChange(Tile tile) const
{
    const auto relative = [](double now, double before) -> QString {
        // A change against zero or less has no percentage; otherwise 110 against 100 gives "+10.0
        // %".
        if (before <= 0.0)
            return QStringLiteral("—");
        return signedNumber((now - before) / before * 100.0, QStringLiteral(" %"));
    };
    const auto points = [](std::optional<double> now, std::optional<double> before) -> QString {
        if (!now || !before)
            return QStringLiteral("—");
        // Rates change in percentage points: 0.25 against 0.20 gives "+5.0 pts".
        return signedNumber((*now - *before) * 100.0, QStringLiteral(" pts"));
    };
    const bool both = m_range.closing.isPresent() && m_previous.closing.isPresent();
    switch (tile) {
    case MrrTile:
    case ArrTile:
        // ARR's change is taken from the two MRR values.
        return both ? relative(m_range.closing.mrr, m_previous.closing.mrr) : QStringLiteral("—");
    case ActiveTile:
        return both ? relative(double(m_range.closing.active()), double(m_previous.closing.active())) : QStringLiteral("—");
    case ConversionTile:
        return points(m_range.trialConversion(), m_previous.trialConversion());
    case ChurnTile:
        return points(m_range.churn(), m_previous.churn());
    case TileCount:
        break;
    }
    return QString();
}

QString MDSubscriptionReport::unpricedNote() const
{
    const Snapshot &closing = m_range.closing;
    // No note unless some paid subscriptions were left out of MRR.
    if (closing.unpricedPaid <= 0)
        return QString();
    // Sorted so the note lists currencies and durations in a fixed order.
    QStringList why(closing.unpricedCurrencies.cbegin(), closing.unpricedCurrencies.cend());
    why.sort();
    return QStringLiteral("MRR leaves out %1 paid %2 whose proceeds have no exchange rate: %3")
        .arg(MDUtilities::countString(closing.unpricedPaid),
             closing.unpricedPaid == 1 ? QStringLiteral("subscription") : QStringLiteral("subscriptions"),
             why.join(QStringLiteral(", ")));
}

QString MDSubscriptionReport::cancellationReasonsText() const
{
    QList<std::pair<QString, qint64>> reasons;
    for (auto it = m_range.events.cancellationReasons.cbegin(); it != m_range.events.cancellationReasons.cend(); ++it)
        reasons.append({it.key(), it.value()});
    // Most frequent first; stable_sort keeps equal counts in the map's key order.
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (const auto &[reason, count] : reasons)
        parts << QStringLiteral("%1 %2").arg(reason, MDUtilities::countString(count));
    return parts.join(QStringLiteral(", "));
}

// --- Tables ------------------------------------------------------------------------------------------

QStringList MDSubscriptionReport::tableColumns(Table table)
{
    // The first two columns differ by table; the rest, 13 in all, match tableSortValue's column
    // numbers.
    QStringList columns = table == ByCountry ? QStringList{QStringLiteral("Country"), QStringLiteral("Code")}
                                             : QStringList{QStringLiteral("Subscription"), QStringLiteral("App")};
    columns << QStringLiteral("Active") << QStringLiteral("Paid") << QStringLiteral("Free trials")
            << QStringLiteral("Billing retry") << QStringLiteral("Grace period") << QStringLiteral("MRR")
            << QStringLiteral("New") << QStringLiteral("Renewals") << QStringLiteral("Cancellations")
            << QStringLiteral("Trial conversion") << QStringLiteral("Churn");
    return columns;
}

QVariant MDSubscriptionReport::tableSortValue(const Line &line, int column)
{
    const Snapshot &c = line.closing;
    // A missing rate sorts as -1, below every real rate including 0.
    const auto rate = [](std::optional<double> value) { return value ? QVariant(*value) : QVariant(-1.0); };
    switch (column) {
    case 0: return line.name;
    case 1: return line.detail;
    case 2: return c.active();
    case 3: return c.paid;
    case 4: return c.counts[FreeTrial];
    case 5: return c.counts[BillingRetry];
    case 6: return c.counts[GracePeriod];
    case 7: return c.mrr;
    case 8: return line.events.newSubscriptions;
    case 9: return line.events.renewals;
    case 10: return line.events.cancellations;
    case 11: return rate(line.trialConversion());
    case 12: return rate(line.churn());
    default: return QVariant();
    }
}

QString MDSubscriptionReport::tableCell(const Line &line, int column, const QString &currencySymbol)
{
    switch (column) {
    case 0: return line.name;
    case 1: return line.detail;
    case 7: {
        // Subscriptions without an exchange rate are not in it: say so rather than show less,
        // and show no amount at all when none has a rate.
        const Snapshot &c = line.closing;
        // Five paid all unpriced give "— *"; five paid with two unpriced show the priced MRR with
        // an asterisk.
        if (c.unpricedPaid > 0 && c.unpricedPaid == c.paid)
            return QStringLiteral("— *");
        QString text = currencySymbol + MDUtilities::moneyString(c.mrr);
        if (c.unpricedPaid > 0)
            text += QStringLiteral(" *");
        return text;
    }
    case 11: return percentText(line.trialConversion());
    case 12: return percentText(line.churn());
    default: {
        // Columns 2 to 6 and 8 to 10 are whole numbers and shown as counts.
        const QVariant value = tableSortValue(line, column);
        return value.isValid() ? MDUtilities::countString(value.toLongLong()) : QString();
    }
    }
}

// --- CSV and text --------------------------------------------------------------------------------------

namespace {

QStringList figureHeader()
{
    // The kind headers follow the Kind order, matching the counts loop in figureFields.
    return {QStringLiteral("ACTIVE"),        QStringLiteral("STANDARD"),       QStringLiteral("FREE TRIAL"),
            QStringLiteral("PAY UP FRONT"),  QStringLiteral("PAY AS YOU GO"),  QStringLiteral("OFFERS"),
            QStringLiteral("BILLING RETRY"), QStringLiteral("GRACE PERIOD"),   QStringLiteral("PAID"),
            QStringLiteral("MRR"),           QStringLiteral("ARR"),            QStringLiteral("NEW"),
            QStringLiteral("TRIAL STARTS"),  QStringLiteral("TRIAL CONVERSIONS"), QStringLiteral("TRIALS ENDED"),
            QStringLiteral("RENEWALS"),      QStringLiteral("CANCELLATIONS"),  QStringLiteral("REFUNDS"),
            QStringLiteral("REACTIVATIONS"), QStringLiteral("TRIAL CONVERSION %"), QStringLiteral("CHURN %")};
}

QStringList figureFields(const MDSubscriptionReport::Figures &f)
{
    QStringList fields;
    const bool present = f.closing.isPresent();
    // Snapshot fields are empty when the span has no closing snapshot; event counts and rates are
    // always written.
    const auto snapshotField = [present](const QString &text) { return present ? text : QString(); };
    fields << snapshotField(plainCount(f.closing.active()));
    for (qint64 count : f.closing.counts)
        fields << snapshotField(plainCount(count));
    // MRR and ARR are written with two decimals and a dot, unlike the localised tiles.
    fields << snapshotField(plainCount(f.closing.paid)) << snapshotField(QString::number(f.closing.mrr, 'f', 2))
           << snapshotField(QString::number(f.arr(), 'f', 2));
    const MDSubscriptionReport::Events &e = f.events;
    for (qint64 count : {e.newSubscriptions, e.trialStarts, e.trialConversions, e.trialsEnded, e.renewals,
                         e.cancellations, e.refunds, e.reactivations})
        fields << plainCount(count);
    fields << plainRate(f.trialConversion()) << plainRate(f.churn());
    return fields;
}

} // namespace

QString MDSubscriptionReport::csv(Table table) const
{
    QString text;
    switch (table) {
    case Periods:
        text += MDCsv::line(QStringList{QStringLiteral("DATE")} + figureHeader());
        // Period rows start with their first day in yyyy-MM-dd rather than the label.
        for (const Figures &period : m_periods)
            text += MDCsv::line(QStringList{dayText(period.first)} + figureFields(period));
        break;
    case BySubscription:
        text += MDCsv::line(QStringList{QStringLiteral("SUBSCRIPTION"), QStringLiteral("APPLE ID"), QStringLiteral("APP")}
                            + figureHeader());
        // The line's key, the subscription id, fills the id column.
        for (const Line &line : m_subscriptions)
            text += MDCsv::line(QStringList{line.name, line.key, line.detail} + figureFields(line));
        break;
    case ByCountry:
        text += MDCsv::line(QStringList{QStringLiteral("COUNTRY"), QStringLiteral("CODE")} + figureHeader());
        for (const Line &line : m_countries)
            text += MDCsv::line(QStringList{line.name, line.key} + figureFields(line));
        break;
    }
    return text;
}

QString MDSubscriptionReport::text(const QString &currencySymbol) const
{
    const QStringList header{QStringLiteral("Period"), QStringLiteral("Active"), QStringLiteral("Paid"),
                             QStringLiteral("Trials"), QStringLiteral("Retry"),  QStringLiteral("Grace"),
                             QStringLiteral("MRR"),    QStringLiteral("New"),    QStringLiteral("Renewals"),
                             QStringLiteral("Cancelled"), QStringLiteral("Conversion"), QStringLiteral("Churn")};
    QList<QStringList> rows{header};
    for (const Figures &p : m_periods) {
        const bool present = p.closing.isPresent();
        // Snapshot counts of a period without a report show the em dash; event counts always show.
        const auto count = [present](qint64 value) { return present ? MDUtilities::countString(value) : QStringLiteral("—"); };
        rows << QStringList{p.label,
                            count(p.closing.active()),
                            count(p.closing.paid),
                            count(p.closing.counts[FreeTrial]),
                            count(p.closing.counts[BillingRetry]),
                            count(p.closing.counts[GracePeriod]),
                            present ? currencySymbol + MDUtilities::moneyString(p.closing.mrr) : QStringLiteral("—"),
                            MDUtilities::countString(p.events.newSubscriptions),
                            MDUtilities::countString(p.events.renewals),
                            MDUtilities::countString(p.events.cancellations),
                            percentText(p.trialConversion()),
                            percentText(p.churn())};
    }
    // Widths are measured over the header and every row before any row is written.
    QList<int> widths(header.size(), 0);
    for (const QStringList &row : std::as_const(rows))
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row[c].size()));
    QString text;
    for (const QStringList &row : std::as_const(rows)) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells << (c == 0 ? row[c].leftJustified(widths[c]) : row[c].rightJustified(widths[c]));
        text += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }

    // The day count is the range's length, which the previous range shares; 0 when no range was
    // set.
    text += QStringLiteral("\n%1 to %2, against the %3 days before\n")
                .arg(dayText(m_from), dayText(m_to))
                .arg(m_from.isValid() ? m_from.daysTo(m_to) + 1 : 0);
    // One line per tile: the title padded to 18, its value, then its change against the previous
    // range.
    for (int t = 0; t < TileCount; ++t)
        text += QStringLiteral("%1  %2  (%3)\n")
                    .arg(tileTitle(Tile(t)).leftJustified(18), tileValue(Tile(t), currencySymbol), tileChange(Tile(t)));
    const QString reasons = cancellationReasonsText();
    // Reasons and the unpriced note are added only when there is something to say.
    if (!reasons.isEmpty())
        text += QStringLiteral("Cancellations by reason: %1\n").arg(reasons);
    const QString note = unpricedNote();
    if (!note.isEmpty())
        text += note + QLatin1Char('\n');
    return text;
}
