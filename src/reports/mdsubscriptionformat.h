#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The subscription reports of the reporting service: the daily subscription report (active
// subscriptions by subscription, country, price and offer) and the subscription event report
// (starts, renewals, conversions, cancellations ...). The one place that knows their version,
// their kinds, their file names and their subscription durations; the columns are read by
// MDParsedSubscriptions.
namespace MDSubscriptionFormat {

enum class Kind {
    None,         // not a subscription report
    Subscription, // the daily snapshot of active subscriptions
    Event,        // the daily events
    Subscriber,   // one row per subscriber transaction: recognised, not imported
};

// The report version asked for and written in saved file names ("1_3"). Later versions add
// columns, which are ignored; earlier ones lack some, which read as 0.
QString version();

// The service's report type of a kind ("SUBSCRIPTION", "SUBSCRIPTION_EVENT"); empty for the
// others. Also the kind's name in the database.
QString reportType(Kind kind);
Kind kindOfReportType(const QString &type);
// "subscription report", "subscription event report" for messages.
QString description(Kind kind);

// The kind of a report from its bytes' first line: a tab-separated header naming subscription
// columns ("Subscription Apple ID" or "Subscription Name", compared without case and blanks).
Kind kindOfHeader(const QByteArray &data);

// What a file name as the service gives it says: Subscription_<vendor>_<yyyymmdd>[_V1_3].txt,
// Subscription_Event_<vendor>_<yyyymmdd>[_V1_3].txt, optionally .gz, in any case.
struct FileName
{
    Kind kind = Kind::None;
    QString vendor;
    QDate day;
};
FileName parseFileName(const QString &fileName);
// The name a downloaded report is saved under, with the version: "Subscription_Event_80012345_20241120_V1_3.txt".
QString fileName(Kind kind, const QString &vendor, const QDate &day);

// What one period of a standard subscription duration is worth in a month: "7 Days" 52/12,
// "1 Month" 1, "2 Months" 1/2, "3 Months" 1/3, "6 Months" 1/6, "1 Year" 1/12 (and so on for
// other counts of days, weeks, months and years). None for a text that is no duration.
std::optional<double> monthlyFactor(QStringView duration);

} // namespace MDSubscriptionFormat
