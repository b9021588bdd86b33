#pragma once

// Subscription and subscription event reports as the tests write them: a header of column names
// in any order, and rows given as name → value, so a test can reorder, rename, add or leave out
// columns. Columns a row does not name are written blank.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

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

} // namespace SubscriptionFixture
