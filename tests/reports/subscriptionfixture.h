#pragma once

// Subscription and subscription event reports as the tests write them: a header of column names
// in any order, and rows given as name → value, so a test can reorder, rename, add or leave out
// columns. Columns a row does not name are written blank.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QList>

#include <initializer_list>
#include <utility>

namespace SubscriptionFixture {

using Row = QHash<QString, QString>;

// The subscription report's columns in the order of the 2020 files (version 1_2).
inline QStringList snapshotHeader12()
{
    return {"App Name", "App Apple ID", "Subscription Name", "Subscription Apple ID", "Subscription Group ID",
            "Standard Subscription Duration", "Promotional Offer Name", "Promotional Offer ID", "Customer Price",
            "Customer Currency", "Developer Proceeds", "Proceeds Currency", "Preserved Pricing", "Proceeds Reason",
            "Client", "Device", "State", "Country", "Active Standard Price Subscriptions",
            "Active Free Trial Introductory Offer Subscriptions", "Active Pay Up Front Introductory Offer Subscriptions",
            "Active Pay As You Go Introductory Offer Subscriptions", "Free Trial Promotional Offer Subscriptions",
            "Pay Up Front Promotional Offer Subscriptions", "Pay As You Go Promotional Offer Subscriptions",
            "Marketing Opt-Ins", "Billing Retry", "Grace Period"};
}

// Version 1_3: the offer's new name, offer codes and subscribers.
inline QStringList snapshotHeader13()
{
    QStringList header = snapshotHeader12();
    header.replace(header.indexOf("Promotional Offer Name"), "Subscription Offer Name");
    header << "Free Trial Offer Code Subscriptions" << "Pay Up Front Offer Code Subscriptions"
           << "Pay As You Go Offer Code Subscriptions" << "Subscribers";
    return header;
}

inline QStringList eventHeader12()
{
    return {"Event Date", "Event", "App Name", "App Apple ID", "Subscription Name", "Subscription Apple ID",
            "Subscription Group ID", "Standard Subscription Duration", "Promotional Offer Name",
            "Promotional Offer ID", "Subscription Offer Type", "Subscription Offer Duration", "Marketing Opt-In",
            "Marketing Opt-In Duration", "Preserved Pricing", "Proceeds Reason", "Consecutive Paid Periods",
            "Original Start Date", "Client", "Device", "State", "Country", "Previous Subscription Name",
            "Previous Subscription Apple ID", "Days Before Canceling", "Cancellation Reason", "Days Canceled",
            "Quantity"};
}

// A row of a subscription: app, subscription, duration, proceeds and country, and the counts.
inline Row snapshot(const QString &subscriptionId, const QString &duration, const QString &proceeds,
                    const QString &currency, const QString &country,
                    std::initializer_list<std::pair<const char *, const char *>> counts = {})
{
    Row row{{"App Name", "Tide Tables"},
            {"App Apple ID", "610000103"},
            {"Subscription Name", "Plan " + subscriptionId},
            {"Subscription Apple ID", subscriptionId},
            {"Subscription Group ID", "20000001"},
            {"Standard Subscription Duration", duration},
            {"Customer Price", proceeds},
            {"Customer Currency", currency},
            {"Developer Proceeds", proceeds},
            {"Proceeds Currency", currency},
            {"Device", "iPhone"},
            {"State", " "},
            {"Country", country}};
    for (const auto &[name, value] : counts)
        row.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return row;
}

inline Row event(const QString &day, const QString &name, const QString &subscriptionId, const QString &quantity,
                 const QString &offerType = QStringLiteral(" "), const QString &reason = QStringLiteral(" "),
                 const QString &country = QStringLiteral("US"))
{
    return Row{{"Event Date", day},
               {"Event", name},
               {"App Name", "Tide Tables"},
               {"App Apple ID", "610000103"},
               {"Subscription Name", "Plan " + subscriptionId},
               {"Subscription Apple ID", subscriptionId},
               {"Standard Subscription Duration", "1 Month"},
               {"Subscription Offer Type", offerType},
               {"Country", country},
               {"Cancellation Reason", reason},
               {"Quantity", quantity}};
}

// The report's text: the header line, then one line per row, blanks where a row names no value
// (a single space, as the service writes many of its blanks).
inline QByteArray report(const QStringList &header, const QList<Row> &rows, const QString &lineEnd = QStringLiteral("\n"))
{
    QString text = header.join(QLatin1Char('\t')) + lineEnd;
    for (const Row &row : rows) {
        QStringList fields;
        for (const QString &name : header) {
            QString value = QStringLiteral(" ");
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (it.key().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    value = it.value();
            fields << value;
        }
        text += fields.join(QLatin1Char('\t')) + lineEnd;
    }
    return text.toUtf8();
}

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
//
// The files of that business, named as the service names them (vendor V1), and its exchange
// rates in the bank's layout.
inline QList<std::pair<QString, QByteArray>> handComputedFiles()
{
    const auto with = [](Row row, const char *app, const char *appId) {
        row.insert("App Name", QString::fromLatin1(app));
        row.insert("App Apple ID", QString::fromLatin1(appId));
        return row;
    };
    const auto snapshotFile = [](const char *day, const QList<Row> &rows) {
        return std::make_pair(QStringLiteral("Subscription_V1_%1_V1_3.txt").arg(QLatin1String(day)),
                              report(snapshotHeader13(), rows));
    };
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
    return {
        snapshotFile("20241031",
                     {snapshot("201", "7 Days", "3.00", "USD", "US", {{"Active Standard Price Subscriptions", "12"}}),
                      snapshot("202", "1 Month", "8.00", "EUR", "DE",
                               {{"Active Standard Price Subscriptions", "10"},
                                {"Active Free Trial Introductory Offer Subscriptions", "5"}}),
                      with(snapshot("203", "1 Year", "60.00", "GBP", "GB", {{"Active Standard Price Subscriptions", "6"}}),
                           "Knots", "610000111"),
                      snapshot("204", "1 Month", "2000.00", "KZT", "KZ", {{"Active Standard Price Subscriptions", "3"}})}),
        snapshotFile("20241115",
                     {snapshot("201", "7 Days", "3.00", "USD", "US", {{"Active Standard Price Subscriptions", "11"}})}),
        snapshotFile("20241130",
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
                                {"Active Free Trial Introductory Offer Subscriptions", "1"}})}),
        {QStringLiteral("Subscription_Event_V1_20241130_V1_3.txt"), report(eventHeader12(), events)},
    };
}

inline QByteArray handComputedRates()
{
    return "Date,USD,JPY,GBP,AUD,CAD,KZT,\n"
           "2024-12-31,1.25,160,0.80,1.60,1.50,N/A,\n"
           "2024-10-01,1.25,160,0.80,1.60,1.50,N/A,\n";
}

} // namespace SubscriptionFixture
