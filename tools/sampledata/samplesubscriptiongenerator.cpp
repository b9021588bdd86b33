/*
 * Simulates a population of subscribers for each subscription plan and storefront, one day at a
 * time, and writes two tab-separated reports for each day: a snapshot of paid, trial, grace and
 * retry counts, and the events that moved subscribers. plansFor turns the catalogue's IA9 products
 * into plans. writeReports builds one Cohort per plan and storefront, then steps from a warm-up
 * start to end, drawing every outcome from the shared generator m_random. Because that generator
 * advances on each draw, the output depends on the seed and on any earlier writeReports call.
 * rateFile stands apart and draws nothing at random.
 */
#include "samplesubscriptiongenerator.h"

#include "reports/mdreportformat.h"
#include "reports/mdsubscriptionformat.h"

#include <QDir>
#include <QMap>
#include <QSaveFile>

#include <cmath>
#include <deque>
#include <tuple>

namespace {

// Storefronts of the subscribers and their shares; Kazakhstan pays in tenge, which the made-up
// rates leave out.
const QList<QPair<QString, double>> &storefronts()
{
    static const QList<QPair<QString, double>> list = {{"US", 35}, {"GB", 12}, {"DE", 12}, {"JP", 8},
                                                       {"CA", 7},  {"AU", 7},  {"FR", 6},  {"KZ", 3}};
    return list;
}
// Sum of the shares above, so each share divided by it is a fraction; for example, US gets 35/90 ≈
// 0.389 of a plan's subscribers.
constexpr double kShareTotal = 90.0;
const QString kUnratedCountry = QStringLiteral("KZ");
// The price comes from this figure: round(1400 / 0.7) = 2000 KZT.
constexpr double kUnratedProceeds = 1400.00; // KZT

// Days a subscription in billing retry has access (grace period) before it counts as retry.
constexpr int kGraceDays = 6;
// Billing retry ends after this many days.
constexpr int kRetryDays = 60;
// Days simulated before the first day written, so the year starts with a settled population.
constexpr int kWarmUpDays = 90;

// Thirty-two columns; the fields list in writeReports supplies exactly this many, in this order.
const char *const kSnapshotHeader =
    "App Name\tApp Apple ID\tSubscription Name\tSubscription Apple ID\tSubscription Group ID\t"
    "Standard Subscription Duration\tSubscription Offer Name\tPromotional Offer ID\tCustomer Price\t"
    "Customer Currency\tDeveloper Proceeds\tProceeds Currency\tPreserved Pricing\tProceeds Reason\tClient\t"
    "Device\tState\tCountry\tActive Standard Price Subscriptions\tActive Free Trial Introductory Offer Subscriptions\t"
    "Active Pay Up Front Introductory Offer Subscriptions\tActive Pay As You Go Introductory Offer Subscriptions\t"
    "Free Trial Promotional Offer Subscriptions\tPay Up Front Promotional Offer Subscriptions\t"
    "Pay As You Go Promotional Offer Subscriptions\tFree Trial Offer Code Subscriptions\t"
    "Pay Up Front Offer Code Subscriptions\tPay As You Go Offer Code Subscriptions\tMarketing Opt-Ins\t"
    "Billing Retry\tGrace Period\tSubscribers\n";
// Twenty-eight columns, matched one for one by the event row in writeReports.
const char *const kEventHeader =
    "Event Date\tEvent\tApp Name\tApp Apple ID\tSubscription Name\tSubscription Apple ID\tSubscription Group ID\t"
    "Standard Subscription Duration\tPromotional Offer Name\tPromotional Offer ID\tSubscription Offer Type\t"
    "Subscription Offer Duration\tMarketing Opt-In\tMarketing Opt-In Duration\tPreserved Pricing\tProceeds Reason\t"
    "Consecutive Paid Periods\tOriginal Start Date\tClient\tDevice\tState\tCountry\tPrevious Subscription Name\t"
    "Previous Subscription Apple ID\tDays Before Canceling\tCancellation Reason\tDays Canceled\tQuantity\n";

// Non-positive trials give 0 without drawing from random; p must lie in [0, 1].
int binomial(std::mt19937 &random, int trials, double p)
{
    if (trials <= 0)
        return 0;
    return std::binomial_distribution<int>(trials, p)(random);
}

// std::poisson_distribution needs a positive mean, so a zero or negative mean gives 0 and draws
// nothing.
int poisson(std::mt19937 &random, double mean)
{
    return mean <= 0.0 ? 0 : std::poisson_distribution<int>(mean)(random);
}

// The subscribers of one plan in one storefront.
struct Cohort
{
    // Holds periodDays slots indexed by day index % periodDays; everything placed in a slot falls
    // due again exactly one period later.
    QList<int> renewing;                     // paid subscriptions by the day of their period they renew
    // Keyed by the absolute day index counted from the warm-up start.
    QMap<int, int> trialsEnding;          // day → free trials ending that day
    // Entries are appended in increasing day order, so the oldest entries sit at the front.
    std::deque<std::pair<int, int>> retry; // (day it entered billing retry, subscriptions)
};

// Event rows of one day: (event date offset, event, offer type, reason) → quantity.
using DayEvents = QMap<std::tuple<int, QString, QString, QString>, int>;

} // namespace

// m_sales is kept as a reference, so sales must outlive this generator; the plans are fixed here,
// at construction.
SampleSubscriptionGenerator::SampleSubscriptionGenerator(const SampleReportGenerator &sales, quint32 seed)
    : m_sales(sales)
    , m_random(seed)
    , m_plans(plansFor(sales.products()))
{
}

QList<SampleSubscriptionGenerator::Plan> SampleSubscriptionGenerator::plansFor(const QList<SampleReportGenerator::Product> &catalogue)
{
    QList<Plan> plans;
    for (const SampleReportGenerator::Product &product : catalogue) {
        if (product.saleType != QLatin1String("IA9"))
            continue;
        // If several products share the SKU, the last match wins; with none, the subscription's
        // own ID and name stand in for the app.
        const SampleReportGenerator::Product *app = nullptr;
        for (const SampleReportGenerator::Product &candidate : catalogue)
            if (candidate.sku == product.parentSku)
                app = &candidate;
        Plan plan;
        plan.appId = app ? app->appleId : product.appleId;
        plan.appName = app ? app->name : product.name;
        plan.subscriptionId = product.appleId;
        plan.name = product.name;
        // The match is case-sensitive; any name without "Weekly" gets a monthly plan.
        const bool weekly = product.name.contains(QLatin1String("Weekly"));
        plan.duration = weekly ? QStringLiteral("7 Days") : QStringLiteral("1 Month");
        plan.periodDays = weekly ? 7 : 30;
        plan.trialDays = weekly ? 3 : 7;
        // A weekly plan is given up less often at each renewal than a monthly one.
        plan.lapse = weekly ? 0.03 : 0.10;
        // A tier of zero or less falls back to tier 1.
        plan.tier = product.tier > 0 ? product.tier : 1;
        // About the units the sales reports sell of it each day.
        const double unitsPerDay = product.popularity * 30.0;
        // About unitsPerDay subscriptions then fall due on each day of the period; for example,
        // popularity 0.5 gives 15 per day, so 450 paid for a monthly plan and 105 for a weekly
        // one.
        plan.startingPaid = int(unitsPerDay * plan.periodDays);
        // About as many start as stop, so the population holds (a little growth comes on top).
        plan.newPerDay = unitsPerDay * plan.lapse * 1.2;
        plans << plan;
    }
    return plans;
}

bool SampleSubscriptionGenerator::writeReports(const QString &folder, const QDate &end, int days, QStringList *paths,
                                               qint64 *rows, QString *error)
{
    // With days 7, first is end minus 6 days.
    const QDate first = end.addDays(-(days - 1));
    // The warm-up days change the cohorts and consume random numbers but produce no files or rows.
    const QDate start = first.addDays(-kWarmUpDays);
    // One tier version, the one for end, prices every written day.
    const int version = MDReportFormat::tierVersionForDay(end);
    std::uniform_real_distribution<double> chance(0.0, 1.0);

    // Each plan's cohorts, in storefront order; the paid ones spread over the renewal days.
    QList<QList<Cohort>> cohorts;
    for (const Plan &plan : std::as_const(m_plans)) {
        QList<Cohort> planCohorts;
        for (const auto &storefront : storefronts()) {
            Cohort cohort;
            cohort.renewing = QList<int>(plan.periodDays, 0);
            // Each paid subscription is placed round-robin over the slots; for example, int(450 ×
            // 35/90) = 175 over 30 slots gives 6 to slots 0–24 and 5 to the rest.
            const int paid = int(plan.startingPaid * storefront.second / kShareTotal);
            for (int i = 0; i < paid; ++i)
                ++cohort.renewing[i % plan.periodDays];
            planCohorts << cohort;
        }
        cohorts << planCohorts;
    }

    // index counts days from start and runs through end inclusive.
    for (int index = 0; start.addDays(index) <= end; ++index) {
        const QDate day = start.addDays(index);
        const bool written = day >= first;
        // Equals 1.0 at index 0; the sine moves it by ±25% over about 440 days, and it climbs
        // 1/1500 each day.
        const double growth = 1.0 + 0.25 * std::sin(index / 70.0) + index / 1500.0;
        QString snapshot = QString::fromLatin1(kSnapshotHeader);
        QString events = QString::fromLatin1(kEventHeader);
        qint64 dayRows = 0;

        for (int p = 0; p < m_plans.size(); ++p) {
            const Plan &plan = m_plans.at(p);
            for (int c = 0; c < storefronts().size(); ++c) {
                const QString country = storefronts().at(c).first;
                const double share = storefronts().at(c).second / kShareTotal;
                // A reference, so every change below persists into the following days.
                Cohort &cohort = cohorts[p][c];
                DayEvents happened;
                // Zero or negative quantities are dropped; the same key on one day adds up into a
                // single event row.
                const auto note = [&](const QString &event, const QString &offerType, const QString &reason, int quantity,
                                      int offset = 0) {
                    if (quantity > 0)
                        happened[std::make_tuple(offset, event, offerType, reason)] += quantity;
                };
                // Renewals, conversions, recoveries and arrivals all go into today's slot, so they
                // fall due again periodDays later.
                const int slot = index % plan.periodDays;

                // Renewals due today.
                const int due = cohort.renewing[slot];
                // Of the lapsed subscriptions, 60% cancel outright and the remaining 40% enter
                // billing retry.
                const int renewed = binomial(m_random, due, 1.0 - plan.lapse);
                const int lapsed = due - renewed;
                const int cancelled = binomial(m_random, lapsed, 0.6);
                const int failed = lapsed - cancelled;
                // The slot keeps only the renewed subscriptions; lapsed ones leave the paid count.
                cohort.renewing[slot] = renewed;
                // The offset -1 dates these renewals one day before the day being simulated.
                const int late = binomial(m_random, renewed, 0.1); // reported a day late
                note(QStringLiteral("Renew"), QString(), QString(), renewed - late);
                note(QStringLiteral("Renew"), QString(), QString(), late, -1);
                // Refunds are reported only; they are not removed from the paid count.
                note(QStringLiteral("Refund"), QString(), QString(), binomial(m_random, renewed, 0.004));
                for (int i = 0; i < cancelled; ++i) {
                    const double r = chance(m_random);
                    // One draw for each cancellation gives 70% "Canceled", 8% "Price increase",
                    // 12% "Other" and 10% with no reason, which is written as a space.
                    const QString reason = r < 0.7    ? QStringLiteral("Canceled")
                                           : r < 0.78 ? QStringLiteral("Price increase")
                                           : r < 0.9  ? QStringLiteral("Other")
                                                      : QString();
                    note(QStringLiteral("Cancel"), QString(), reason, 1);
                }
                note(QStringLiteral("Billing Retry from Paid Subscription"), QString(), QString(), failed);
                if (failed > 0)
                    cohort.retry.push_back({index, failed});

                // Free trials ending today convert or are cancelled.
                const int ending = cohort.trialsEnding.take(index);
                const int converted = binomial(m_random, ending, 0.55);
                cohort.renewing[slot] += converted;
                note(QStringLiteral("Paid Subscription from Introductory Offer"), QStringLiteral("Free Trial"), QString(), converted);
                note(QStringLiteral("Cancel"), QStringLiteral("Free Trial"), QStringLiteral("Canceled"), ending - converted);

                // Billing retry: some pay again, some drop out, the rest keep being retried.
                for (auto entry = cohort.retry.begin(); entry != cohort.retry.end();) {
                    const int recovered = binomial(m_random, entry->second, 0.08);
                    // Each day 8% recover and 4% of the rest drop out; once 60 days have passed,
                    // everyone left drops out.
                    const int expired = index - entry->first >= kRetryDays ? entry->second - recovered
                                                                          : binomial(m_random, entry->second - recovered, 0.04);
                    entry->second -= recovered + expired;
                    cohort.renewing[slot] += recovered;
                    note(QStringLiteral("Renewal from Billing Retry"), QString(), QString(), recovered);
                    note(QStringLiteral("Canceled from Billing Retry"), QString(), QStringLiteral("Billing issue"), expired);
                    // erase returns the next iterator, so emptied entries are removed without
                    // skipping the following one.
                    entry = entry->second > 0 ? std::next(entry) : cohort.retry.erase(entry);
                }

                // New subscribers: most start with the free trial.
                const int arrivals = poisson(m_random, plan.newPerDay * share * growth * (day.dayOfWeek() >= 6 ? 1.2 : 1.0));
                const int trials = binomial(m_random, arrivals, 0.6);
                // The trial ends trialDays later, when it converts or cancels; the other arrivals
                // pay at once into today's slot.
                cohort.trialsEnding[index + plan.trialDays] += trials;
                cohort.renewing[slot] += arrivals - trials;
                note(QStringLiteral("Start Introductory Offer"), QStringLiteral("Free Trial"), QString(), trials);
                note(QStringLiteral("Subscribe"), QString(), QString(), arrivals - trials);
                // For example, 450 × 0.389 × 0.001 ≈ 0.175 reactivations per day.
                const int back = poisson(m_random, 0.01 * share * plan.startingPaid / 10.0);
                cohort.renewing[slot] += back;
                note(QStringLiteral("Reactivate"), QString(), QString(), back);

                // Warm-up days stop after updating the cohort; the events they noted are
                // discarded.
                if (!written)
                    continue;

                // The snapshot row of the plan in this storefront.
                int standard = 0;
                for (int count : std::as_const(cohort.renewing))
                    standard += count;
                int inTrial = 0;
                // This also counts trials started today.
                for (int count : std::as_const(cohort.trialsEnding))
                    inTrial += count;
                int grace = 0;
                int retrying = 0;
                // Entries younger than kGraceDays count as grace period and older ones as billing
                // retry; today's entries count as grace.
                for (const auto &[entered, count] : cohort.retry)
                    (index - entered < kGraceDays ? grace : retrying) += count;
                QString currency;
                double proceeds = 0.0;
                double price = 0.0;
                if (country == kUnratedCountry) {
                    currency = QStringLiteral("KZT");
                    proceeds = kUnratedProceeds;
                    price = std::round(kUnratedProceeds / 0.7);
                } else {
                    currency = m_sales.currencyForCountry(country, version);
                    SampleReportGenerator::Tier tier;
                    // Without a tier, this plan and storefront get no snapshot row and no event
                    // rows for the day, though their cohort has already moved on.
                    if (!m_sales.tierFor(currency, plan.tier, version, &tier))
                        continue;
                    proceeds = tier.royalty;
                    price = tier.price;
                }
                // One group ID per plan, taken from its position in m_plans: 20000001, 20000002,
                // and so on.
                const QString group = QString::number(20000000 + p + 1);
                const QStringList fields = {
                    plan.appName, QString::number(plan.appId), plan.name, QString::number(plan.subscriptionId), group,
                    plan.duration, QStringLiteral(" "), QStringLiteral(" "), QString::number(price, 'f', 2), currency,
                    QString::number(proceeds, 'f', 2), currency, QString(), QString(), QString(), QStringLiteral("iPhone"),
                    QStringLiteral(" "), country, QString::number(standard), QString::number(inTrial), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString::number(retrying),
                    QString::number(grace), QString::number(standard + inTrial + grace)};
                snapshot += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
                ++dayRows;

                // QMap orders the tuples lexicographically, so the late renewals at offset -1 come
                // first.
                for (auto it = happened.cbegin(); it != happened.cend(); ++it) {
                    const auto &[offset, event, offerType, reason] = it.key();
                    const bool trial = offerType == QLatin1String("Free Trial");
                    // Only free-trial rows carry an offer type and duration, such as "7 Days" for
                    // trialDays 7.
                    const QStringList row = {
                        day.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")), event, plan.appName,
                        QString::number(plan.appId), plan.name, QString::number(plan.subscriptionId), group, plan.duration,
                        QStringLiteral(" "), QStringLiteral(" "), trial ? offerType : QString(),
                        trial ? QStringLiteral("%1 Days").arg(plan.trialDays) : QString(), QString(), QStringLiteral(" "),
                        QString(), QString(), QStringLiteral("0"), QString(), QString(), QStringLiteral("iPhone"),
                        QStringLiteral(" "), country, QString(), QStringLiteral(" "), QStringLiteral(" "),
                        reason.isEmpty() ? QStringLiteral(" ") : reason, QStringLiteral(" "), QString::number(it.value())};
                    events += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
                    ++dayRows;
                }
            }
        }
        // Warm-up days write no files.
        if (!written)
            continue;
        using MDSubscriptionFormat::Kind;
        const std::pair<Kind, QString> files[] = {{Kind::Subscription, snapshot}, {Kind::Event, events}};
        for (const auto &[kind, text] : files) {
            // QSaveFile replaces the target only at commit; files already written for earlier days
            // stay on disk.
            QSaveFile file(QDir(folder).filePath(MDSubscriptionFormat::fileName(kind, m_sales.vendor(), day)));
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
                *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
                return false;
            }
            if (paths)
                paths->append(file.fileName());
        }
        // Rows are added, not assigned, so the caller must start *rows at a value such as zero;
        // each day counts only after both of its files are written.
        if (rows)
            *rows += dayRows;
    }
    return true;
}

QByteArray SampleSubscriptionGenerator::rateFile(const QDate &first, const QDate &last)
{
    // Units of each currency per euro, about those of recent years.
    const QList<QPair<QString, double>> bases = {
        {"USD", 1.08}, {"JPY", 160.0}, {"GBP", 0.85}, {"AUD", 1.65}, {"CAD", 1.48}};
    // Every value, the last one included, is followed by a comma; if last is before first, only
    // the header is returned.
    QByteArray text = "Date,";
    for (const auto &base : bases)
        text += base.first.toLatin1() + ',';
    text += '\n';
    // Newest first, as the bank writes it; no rates on weekends.
    for (QDate day = last; day >= first; day = day.addDays(-1)) {
        if (day.dayOfWeek() >= 6)
            continue;
        text += day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ',';
        // Rates move within ±3% of the base; on first, drift is 1.0, so USD reads 1.0800.
        const double drift = 1.0 + 0.03 * std::sin(first.daysTo(day) / 40.0);
        for (const auto &base : bases) {
            const int places = base.first == QLatin1String("JPY") ? 2 : 4;
            text += QByteArray::number(base.second * drift, 'f', places) + ',';
        }
        text += '\n';
    }
    return text;
}
