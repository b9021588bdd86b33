#pragma once

#include "viewsfixture.h"

#include "../reports/subscriptionfixture.h"

#include "platform/settings.h"
#include "reports/mdexchangerates.h"
#include "reports/mdproceedscurrencies.h"
#include "reports/mdrevenueconverter.h"
#include "reports/mdsubscriptionimporter.h"

// A small subscription business whose figures are worked out by hand (display currency euro,
// 1 EUR = 1.25 USD = 0.80 GBP; the tenge has no rate):
//
//   subscription  duration  proceeds    31 Oct paid   30 Nov: paid / other              MRR 30 Nov
//   201 Weekly    7 Days    3.00 USD    12            10, billing retry 2               10 × 2.40 × 52/12 = 104.00
//   202 Monthly   1 Month   8.00 EUR    10, trial 5   12, trial 4, grace 1;              96.00
//                           4.00 EUR                  2 on a pay-up-front promotion      8.00
//   203 Yearly    1 Year    60.00 GBP   6             6                                 6 × 75.00 / 12 = 37.50
//   204 Tenge     1 Month   2000 KZT    3             3, trial 1                        no rate: left out
//
// MRR 30 Nov 245.50 (31 Oct 242.30), ARR 2,946.00; active 38 (31 Oct 36); paid 33 (31 Oct 31).
// November's events: 6 free trials started and 2 subscribed (8 new); 3 trials converted and 1
// cancelled (conversion 3 ÷ 4 = 75 %); paid subscriptions ended: 2 cancelled and 1 out of billing
// retry (churn 3 ÷ 31 = 9.68 %); 41 renewals, 1 refund, 1 reactivation. 15 Nov holds a snapshot
// too: 201 alone, 11 paid.
class SubscriptionReportTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        Settings::setValue(QStringLiteral("Currency"), 1);
        writeFixture(db);
    }

    static void writeFixture(sqlite3 *db)
    {
        using namespace SubscriptionFixture;
        MDSubscriptionImporter importer(db);
        const auto snapshotDay = [&](const QDate &day, const QList<Row> &rows) {
            const MDImportResult r = importer.importData(report(snapshotHeader13(), rows), QStringLiteral("s.txt"),
                                                         QStringLiteral("V1"), day);
            ASSERT_EQ(r.status, MDImportResult::Imported) << r.error.toStdString();
        };
        const auto with = [](Row row, const char *app, const char *appId) {
            row.insert("App Name", QString::fromLatin1(app));
            row.insert("App Apple ID", QString::fromLatin1(appId));
            return row;
        };
        snapshotDay(QDate(2024, 10, 31),
                    {snapshot("201", "7 Days", "3.00", "USD", "US", {{"Active Standard Price Subscriptions", "12"}}),
                     snapshot("202", "1 Month", "8.00", "EUR", "DE",
                              {{"Active Standard Price Subscriptions", "10"},
                               {"Active Free Trial Introductory Offer Subscriptions", "5"}}),
                     with(snapshot("203", "1 Year", "60.00", "GBP", "GB", {{"Active Standard Price Subscriptions", "6"}}),
                          "Knots", "610000111"),
                     snapshot("204", "1 Month", "2000.00", "KZT", "KZ", {{"Active Standard Price Subscriptions", "3"}})});
        snapshotDay(QDate(2024, 11, 15),
                    {snapshot("201", "7 Days", "3.00", "USD", "US", {{"Active Standard Price Subscriptions", "11"}})});
        snapshotDay(QDate(2024, 11, 30),
                    {snapshot("201", "7 Days", "3.00", "USD", "US",
                              {{"Active Standard Price Subscriptions", "10"}, {"Billing Retry", "2"}}),
                     snapshot("202", "1 Month", "8.00", "EUR", "DE",
                              {{"Active Standard Price Subscriptions", "12"},
                               {"Active Free Trial Introductory Offer Subscriptions", "4"},
                               {"Grace Period", "1"}}),
                     snapshot("202", "1 Month", "4.00", "EUR", "DE", {{"Pay Up Front Promotional Offer Subscriptions", "2"}}),
                     with(snapshot("203", "1 Year", "60.00", "GBP", "GB", {{"Active Standard Price Subscriptions", "6"}}),
                          "Knots", "610000111"),
                     snapshot("204", "1 Month", "2000.00", "KZT", "KZ",
                              {{"Active Standard Price Subscriptions", "3"},
                               {"Active Free Trial Introductory Offer Subscriptions", "1"}})});

        const QList<Row> events = {
            event("2024-11-03", "Start Introductory Offer", "202", "6", "Free Trial", " ", "DE"),
            event("2024-11-04", "Subscribe", "201", "2"),
            event("2024-11-10", "Paid Subscription from Introductory Offer", "202", "3", "Free Trial", " ", "DE"),
            event("2024-11-10", "Cancel", "202", "1", "Free Trial", "Canceled", "DE"),
            event("2024-11-12", "Cancel", "201", "2"),
            event("2024-11-20", "Canceled from Billing Retry", "201", "1", " ", "Billing issue"),
            event("2024-11-21", "Renew", "201", "40"),
            event("2024-11-22", "Renewal from Billing Retry", "201", "1"),
            event("2024-11-23", "Refund", "201", "1"),
            event("2024-11-24", "Reactivate", "201", "1"),
            event("2024-11-25", "Upgrade", "201", "1"),
        };
        const MDImportResult r = importer.importData(report(eventHeader12(), events), QStringLiteral("e.txt"),
                                                     QStringLiteral("V1"), QDate(2024, 11, 30));
        ASSERT_EQ(r.status, MDImportResult::Imported) << r.error.toStdString();

        MDExchangeRates rates;
        QString error;
        ASSERT_TRUE(rates.parse("Date,USD,JPY,GBP,AUD,CAD,KZT,\n"
                                "2024-12-31,1.25,160,0.80,1.60,1.50,N/A,\n"
                                "2024-10-01,1.25,160,0.80,1.60,1.50,N/A,\n",
                                &error))
            << error.toStdString();
        const MDRevenueConversion conversion = MDRevenueConverter(db).convert(rates, MDProceedsCurrencies());
        ASSERT_TRUE(conversion.error.isEmpty()) << conversion.error.toStdString();
        ASSERT_EQ(conversion.unconvertedSubscriptionRows, 2); // the tenge rows of both days
    }
};
