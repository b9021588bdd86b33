// The subscription figures against the small business of subscriptionreportfixture.h, worked
// out by hand.

#include "subscriptionreportfixture.h"

#include "storage/mdutilities.h"
#include "viewmodels/mdsubscriptionreport.h"

#include <QLocale>

#include <cmath>

namespace {

using Report = MDSubscriptionReport;

// Formats with one decimal in the locale named by MDDate::userLocaleName(), so expected
// percentages read as the report writes them. For example, 75.0 becomes "75.0" under the fixture's
// US English locale.
QString number(double value)
{
    return QLocale(QString::fromLatin1(MDDate::userLocaleName())).toString(value, 'f', 1);
}

// November 2024 grouped by month: checks the range's closing snapshot, its events and rates, the
// 30 days before, the tile texts and changes, and the single period.
TEST_F(SubscriptionReportTest, TheRangeFiguresAreTheHandComputedOnes)
{
    Report report;
    report.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month);
    const Report::Figures &range = report.range();

    EXPECT_EQ(range.closing.day, QDate(2024, 11, 30));
    EXPECT_NEAR(range.closing.mrr, 245.50, 1e-9);
    // ARR is twelve times the closing MRR: 245.50 × 12 = 2946.00.
    EXPECT_NEAR(range.arr(), 2946.00, 1e-9);
    EXPECT_EQ(range.closing.active(), 38);
    EXPECT_EQ(range.closing.paid, 33);
    // Kinds in the CSV's column order: standard, free trial, pay up front, pay as you go, offers,
    // billing retry, grace period. Active 38 is the first five summed (31+5+0+0+2), so the two
    // billing kinds are counted apart from it. Paid 33 is active less the 5 trials.
    const std::array<qint64, Report::KindCount> kinds{31, 5, 0, 0, 2, 2, 1};
    EXPECT_EQ(range.closing.counts, kinds);
    // The tenge subscriptions have no rate: left out of MRR and named, not counted as 0.
    EXPECT_EQ(range.closing.unpricedPaid, 3);
    EXPECT_EQ(report.unpricedNote(), QStringLiteral("MRR leaves out 3 paid subscriptions whose proceeds have no exchange rate: KZT"));

    // The opening paid count is optional and must be present here; churn divides by it.
    ASSERT_TRUE(range.openingPaid.has_value());
    EXPECT_EQ(*range.openingPaid, 31);
    const Report::Events &e = range.events;
    EXPECT_EQ(e.newSubscriptions, 8);
    EXPECT_EQ(e.trialStarts, 6);
    EXPECT_EQ(e.trialConversions, 3);
    EXPECT_EQ(e.trialsEnded, 4);
    EXPECT_EQ(e.renewals, 41);
    EXPECT_EQ(e.cancellations, 4);
    EXPECT_EQ(e.endedPaid, 3);
    EXPECT_EQ(e.refunds, 1);
    EXPECT_EQ(e.reactivations, 1);
    // Conversion is trial conversions over trials ended, 3 ÷ 4. Churn is paid subscriptions ended
    // over opening paid, 3 ÷ 31, not cancellations over opening.
    EXPECT_DOUBLE_EQ(*range.trialConversion(), 0.75);
    EXPECT_DOUBLE_EQ(*range.churn(), 3.0 / 31.0);
    EXPECT_EQ(report.cancellationReasonsText(), QStringLiteral("Not given 2, Billing issue 1, Canceled 1"));

    // The 30 days before: 2 to 31 October, closing on 31 October.
    EXPECT_EQ(report.previousRange().closing.day, QDate(2024, 10, 31));
    // The previous range's closing MRR and active count are the bases of the tile changes checked
    // below.
    EXPECT_NEAR(report.previousRange().closing.mrr, 242.30, 1e-9);
    EXPECT_EQ(report.previousRange().closing.active(), 36);

    const QString euro = QStringLiteral("€");
    // Money tiles put the given symbol before the money string. The active tile is a bare count.
    // Rate tiles are one-decimal percentages: 3 ÷ 31 = 9.677 % shows as 9.7.
    EXPECT_EQ(report.tileValue(Report::MrrTile, euro), euro + MDUtilities::moneyString(245.50));
    EXPECT_EQ(report.tileValue(Report::ArrTile, euro), euro + MDUtilities::moneyString(2946.00));
    EXPECT_EQ(report.tileValue(Report::ActiveTile, euro), MDUtilities::countString(38));
    EXPECT_EQ(report.tileValue(Report::ConversionTile, euro), number(75.0) + QStringLiteral(" %"));
    EXPECT_EQ(report.tileValue(Report::ChurnTile, euro), number(9.7) + QStringLiteral(" %"));
    // (245.50 − 242.30) ÷ 242.30 = +1.3 %; (38 − 36) ÷ 36 = +5.6 %; churn 9.7 % after 0 % in
    // October (31 paid, none ended); no trial ended in October.
    EXPECT_EQ(report.tileChange(Report::MrrTile), QStringLiteral("+") + number(1.3) + QStringLiteral(" %"));
    EXPECT_EQ(report.tileChange(Report::ActiveTile), QStringLiteral("+") + number(5.6) + QStringLiteral(" %"));
    // A rate's change is a difference in points, 9.7 − 0, not a relative change.
    EXPECT_EQ(report.tileChange(Report::ChurnTile), QStringLiteral("+") + number(9.7) + QStringLiteral(" pts"));
    // No October trial ended, so October has no conversion rate, and the change shows a dash.
    EXPECT_EQ(report.tileChange(Report::ConversionTile), QStringLiteral("—"));

    // One month grouping over the whole of November gives one period, whose closing matches the
    // range's.
    ASSERT_EQ(report.periods().size(), 1);
    EXPECT_EQ(report.periods().first().label, QStringLiteral("November 2024"));
    EXPECT_NEAR(report.periods().first().closing.mrr, 245.50, 1e-9);
}

// Each period closes on its own last snapshot and opens on the one before it.
TEST_F(SubscriptionReportTest, PeriodsCloseOnTheirLastSnapshotAndOpenOnTheOneBefore)
{
    Report days;
    // Day grouping: period i is November i + 1, so index 13 is the 14th, which has no report, and
    // index 14 is the 15th.
    days.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Day);
    ASSERT_EQ(days.periods().size(), 30);
    EXPECT_FALSE(days.periods()[13].closing.isPresent()) << "14 November has no report";
    EXPECT_EQ(days.periods()[14].closing.paid, 11);
    EXPECT_EQ(days.periods()[14].closing.active(), 11);
    // Eleven weekly subscriptions at 2.40, turned into a month as 52 weeks over 12 months: 11 ×
    // 2.40 × 52 ÷ 12 = 114.40.
    EXPECT_NEAR(days.periods()[14].closing.mrr, 11 * 2.40 * 52.0 / 12.0, 1e-9);
    EXPECT_NEAR(days.periods()[29].closing.mrr, 245.50, 1e-9);
    // A day with no snapshot gets its label and a note instead of figures.
    EXPECT_EQ(days.activeMarkerTitle(13), days.periods()[13].label + QStringLiteral("\nNo subscription report"));

    // The week of 20 November (from the 17th or the 18th, by the locale's week) opens on the
    // 15th: 11 paid, of which 1 ended out of billing retry.
    Report weeks;
    // Where a week starts depends on the locale, so the week is found by the date it contains
    // rather than by index.
    weeks.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Week);
    const auto week = std::find_if(weeks.periods().cbegin(), weeks.periods().cend(), [](const Report::Figures &f) {
        return f.first <= QDate(2024, 11, 20) && f.last >= QDate(2024, 11, 20);
    });
    ASSERT_NE(week, weeks.periods().cend());
    // No report falls inside that week, yet it opens on the 15th's 11 paid. One paid ending gives
    // churn 1 ÷ 11.
    EXPECT_FALSE(week->closing.isPresent());
    EXPECT_EQ(week->openingPaid, std::optional<qint64>(11));
    EXPECT_EQ(week->events.endedPaid, 1);
    EXPECT_DOUBLE_EQ(*week->churn(), 1.0 / 11.0);

    // The stacked graph: each line is its kind and the kinds below it; the two apart are not.
    const QList<double> top = days.activeGraphValues(0);
    // kStackedKinds − 1 is the bottom stacked line, standard (31). Index kStackedKinds is the
    // first line outside the stack, billing retry (2).
    const QList<double> standard = days.activeGraphValues(Report::kStackedKinds - 1);
    const QList<double> retry = days.activeGraphValues(Report::kStackedKinds);
    EXPECT_EQ(Report::kindOfActiveGraph(0), Report::Offers);
    // The top line, offers with everything below it, equals the 38 active subscriptions.
    EXPECT_EQ(top[29], 38);
    EXPECT_EQ(standard[29], 31);
    EXPECT_TRUE(std::isnan(top[13])) << "a day without a report is a gap, not 0";
    EXPECT_TRUE(std::isnan(days.mrrValues()[13]));
    EXPECT_EQ(Report::kindOfActiveGraph(Report::kStackedKinds), Report::BillingRetry);
    EXPECT_EQ(retry[29], 2);
}

// The range split by subscription and by country: line order, names, app details, figures, and the
// cell of a plan whose proceeds have no rate.
TEST_F(SubscriptionReportTest, BySubscriptionAndByCountry)
{
    Report report;
    report.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month);
    const QList<Report::Line> &lines = report.subscriptionLines();
    ASSERT_EQ(lines.size(), 4);
    // By MRR, then active subscriptions: the monthly plan (104.00, 18) before the weekly one (104.00, 10).
    QStringList order;
    for (const Report::Line &line : lines)
        order << line.key;
    // Plan 202 and Plan 201 tie at 104.00 MRR. The 18 active against 10 put 202 first.
    EXPECT_EQ(order, (QStringList{"202", "201", "203", "204"}));

    const Report::Line &monthly = lines[0];
    EXPECT_EQ(monthly.name, QStringLiteral("Plan 202"));
    EXPECT_EQ(monthly.detail, QStringLiteral("Tide Tables · 1 Month"));
    EXPECT_NEAR(monthly.closing.mrr, 104.00, 1e-9);
    EXPECT_EQ(monthly.closing.active(), 18);
    // These rates equal the whole range's, 3 of 4 trials converted and no paid ending. The other
    // plans below show no conversion rate or no churn.
    EXPECT_DOUBLE_EQ(*monthly.trialConversion(), 0.75);
    EXPECT_DOUBLE_EQ(*monthly.churn(), 0.0);

    const Report::Line &weekly = lines[1];
    EXPECT_NEAR(weekly.closing.mrr, 104.00, 1e-9);
    EXPECT_EQ(weekly.closing.counts[Report::BillingRetry], 2);
    EXPECT_EQ(weekly.openingPaid, std::optional<qint64>(12));
    // The range's 3 paid endings all fall on this plan, out of its 12 opening paid. With no trial
    // ended it has no conversion rate.
    EXPECT_DOUBLE_EQ(*weekly.churn(), 3.0 / 12.0);
    EXPECT_FALSE(weekly.trialConversion().has_value());

    EXPECT_NEAR(lines[2].closing.mrr, 37.50, 1e-9);
    EXPECT_EQ(lines[2].detail, QStringLiteral("Knots · 1 Year"));
    EXPECT_EQ(lines[3].closing.unpricedPaid, 3);
    EXPECT_EQ(lines[3].closing.mrr, 0.0);
    // Column 7 of the table shows a dash and a marker when the MRR rests only on unpriced
    // subscriptions. A priced plan gets the symbol and amount.
    EXPECT_EQ(Report::tableCell(lines[3], 7, QStringLiteral("€")), QStringLiteral("— *")) << "no rate: no amount, not €0.00";
    EXPECT_EQ(Report::tableCell(lines[2], 7, QStringLiteral("€")), QStringLiteral("€") + MDUtilities::moneyString(37.50));

    QStringList countries;
    for (const Report::Line &line : report.countryLines())
        countries << line.key + QLatin1Char(':') + line.name;
    EXPECT_EQ(countries, (QStringList{"DE:Germany", "US:United States", "GB:United Kingdom", "KZ:Kazakhstan"}));
}

TEST_F(SubscriptionReportTest, OneAppOrOneSubscriptionAndTheDisplayCurrency)
{
    Report yearly;
    // The last argument narrows the report, here to subscription 203 and below to an app. Plans
    // outside it drop out of both the range and the lines.
    yearly.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month, 203);
    EXPECT_NEAR(yearly.range().closing.mrr, 37.50, 1e-9);
    EXPECT_EQ(yearly.range().closing.active(), 6);
    EXPECT_FALSE(yearly.range().trialConversion().has_value());
    EXPECT_EQ(yearly.subscriptionLines().size(), 1);

    Report app;
    app.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month, 610000103);
    // The whole range's 245.50 less the Knots plan's 37.50. All 41 renewals of the range fall in
    // this app.
    EXPECT_NEAR(app.range().closing.mrr, 208.00, 1e-9);
    EXPECT_EQ(app.range().closing.active(), 32);
    EXPECT_EQ(app.range().events.renewals, 41);

    // In US dollars: 10 × 3.00 × 52/12 + 12 × 10.00 + 2 × 5.00 + 6 × 93.75 / 12.
    Settings::setValue(QStringLiteral("Currency"), 0);
    Report dollars;
    dollars.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month);
    // 10 × 3.00 × 52 ÷ 12 = 130; 12 × 10.00 + 2 × 5.00 = 130; 6 × 93.75 ÷ 12 = 46.875.
    EXPECT_NEAR(dollars.range().closing.mrr, 130.0 + 130.0 + 46.875, 1e-9);
}

TEST_F(SubscriptionReportTest, TheCsvOfEachTable)
{
    Report report;
    report.compute(data.queries(), QDate(2024, 11, 1), QDate(2024, 11, 30), MDPeriodGrouping::Month);
    // Splitting on newlines with empty parts skipped drops the trailing line end: a header and one
    // line for the month.
    const QStringList periods = report.csv(Report::Periods).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0], QStringLiteral("\"DATE\",\"ACTIVE\",\"STANDARD\",\"FREE TRIAL\",\"PAY UP FRONT\",\"PAY AS YOU GO\","
                                         "\"OFFERS\",\"BILLING RETRY\",\"GRACE PERIOD\",\"PAID\",\"MRR\",\"ARR\",\"NEW\","
                                         "\"TRIAL STARTS\",\"TRIAL CONVERSIONS\",\"TRIALS ENDED\",\"RENEWALS\","
                                         "\"CANCELLATIONS\",\"REFUNDS\",\"REACTIVATIONS\",\"TRIAL CONVERSION %\",\"CHURN %\""));
    // In the CSV the date is ISO and amounts carry two decimals with no symbol. Rates are
    // percentages to two decimals: 3 ÷ 31 gives 9.68, where the tile shows 9.7.
    EXPECT_EQ(periods[1], QStringLiteral("\"2024-11-01\",\"38\",\"31\",\"5\",\"0\",\"0\",\"2\",\"2\",\"1\",\"33\",\"245.50\","
                                         "\"2946.00\",\"8\",\"6\",\"3\",\"4\",\"41\",\"4\",\"1\",\"1\",\"75.00\",\"9.68\""));

    const QStringList subscriptions = report.csv(Report::BySubscription).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header and the four subscription lines, in the table's order. The weekly Plan 201 is
    // therefore the second data line.
    ASSERT_EQ(subscriptions.size(), 5);
    EXPECT_TRUE(subscriptions[0].startsWith(QStringLiteral("\"SUBSCRIPTION\",\"APPLE ID\",\"APP\",\"ACTIVE\"")));
    EXPECT_TRUE(subscriptions[2].startsWith(QStringLiteral("\"Plan 201\",\"201\",\"Tide Tables · 7 Days\",\"10\",\"10\",\"0\"")))
        << subscriptions[2].toStdString();
    const QStringList countries = report.csv(Report::ByCountry).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(countries.size(), 5);
    EXPECT_TRUE(countries[4].startsWith(QStringLiteral("\"Kazakhstan\",\"KZ\",\"4\",\"3\",\"1\""))) << countries[4].toStdString();

    // A day without a report leaves the snapshot's fields blank rather than 0.
    Report days;
    // A single-day range on the 14th, the day without a report.
    days.compute(data.queries(), QDate(2024, 11, 14), QDate(2024, 11, 14), MDPeriodGrouping::Day);
    EXPECT_TRUE(days.csv(Report::Periods).contains(QStringLiteral("\"2024-11-14\",\"\",\"\",")));
}

// January 2025 has no reports, so every tile is a dash, there is no unpriced note and there are no
// subscription lines.
TEST_F(SubscriptionReportTest, ARangeWithoutReportsShowsNoFigures)
{
    Report report;
    report.compute(data.queries(), QDate(2025, 1, 1), QDate(2025, 1, 31), MDPeriodGrouping::Week);
    for (int t = 0; t < Report::TileCount; ++t)
        EXPECT_EQ(report.tileValue(Report::Tile(t), QStringLiteral("€")), QStringLiteral("—")) << t;
    EXPECT_TRUE(report.unpricedNote().isEmpty());
    EXPECT_TRUE(report.subscriptionLines().isEmpty());
    Report reversed;
    // A start after the end gives no periods at all.
    reversed.compute(data.queries(), QDate(2024, 11, 30), QDate(2024, 11, 1), MDPeriodGrouping::Day);
    EXPECT_TRUE(reversed.periods().isEmpty());
}

TEST(SubscriptionEvents, EventsCountByNameAndOfferType)
{
    // Each case: an event name and offer type, the figure it should raise (or none), and whether
    // it also ends a trial. Names and offer types are matched regardless of case. A pay-up-front
    // conversion raises nothing, and a free-trial cancel only ends a trial.
    const struct
    {
        const char *event;
        const char *offerType;
        qint64 Report::Events::*field; // the figure the event adds to; null for none
        bool endsTrial;
    } cases[] = {
        {"Subscribe", "", &Report::Events::newSubscriptions, false},
        {"Start Introductory Offer", "Free Trial", &Report::Events::trialStarts, false},
        {"Start Introductory Offer", "Pay as you go", &Report::Events::newSubscriptions, false},
        {"Start Offer Code", "", &Report::Events::newSubscriptions, false},
        {"Paid Subscription from Introductory Offer", "Free Trial", &Report::Events::trialConversions, true},
        {"Paid Subscription from Free Trial", "", &Report::Events::trialConversions, true},
        {"Upgrade From Introductory Offer", "FREE TRIAL", &Report::Events::trialConversions, true},
        {"Paid Subscription from Introductory Offer", "Pay Up Front", nullptr, false},
        {"CANCEL", "", &Report::Events::endedPaid, false},
        {"Cancelled from Billing Retry", "", &Report::Events::endedPaid, false},
        {"Canceled from Billing Grace Period", "Pay As You Go", &Report::Events::endedPaid, false},
        {"Cancel", "Free Trial", nullptr, true},
        {"Renewal from Billing Grace Period", "", &Report::Events::renewals, false},
        {"Reactivate with Upgrade", "", &Report::Events::reactivations, false},
        {"Refund", "", &Report::Events::refunds, false},
        {"Upgrade", "", nullptr, false},
        {"Billing Retry from Paid Subscription", "", nullptr, false},
    };
    for (const auto &c : cases) {
        Report::Events events;
        // Each event is added with a count of 4, so a raised figure reads 4 and every other reads
        // 0.
        events.add(QString::fromLatin1(c.event), QString::fromLatin1(c.offerType), QString(), 4);
        if (c.field) {
            EXPECT_EQ(events.*(c.field), 4) << c.event << " / " << c.offerType;
        }
        EXPECT_EQ(events.trialsEnded, c.endsTrial ? 4 : 0) << c.event << " / " << c.offerType;
        // Every figure the event does not name stays at 0.
        qint64 total = 0;
        // Sums the non-trial figures plus trial conversions. A case that names a figure must leave
        // exactly its 4 here, so no event raises two of them.
        for (qint64 Report::Events::*f : {&Report::Events::newSubscriptions, &Report::Events::trialConversions,
                                          &Report::Events::renewals, &Report::Events::endedPaid, &Report::Events::refunds,
                                          &Report::Events::reactivations})
            total += events.*f;
        EXPECT_EQ(total, c.field ? 4 : 0) << c.event << " / " << c.offerType;
    }
}

} // namespace
