/*
 * Holds the names, versions and durations of the subscription reports. It maps kinds to the
 * service's report types and to the words used in messages, and tells a report's kind from its
 * header line or from its file name. It also builds the names files are saved under and turns a
 * plan duration into its share of a month. The functions keep no state and can be called in any
 * order.
 */
#include "mdsubscriptionformat.h"

#include <QList>
#include <QRegularExpression>

namespace MDSubscriptionFormat {

namespace {

// Trims only the ends and lowercases, so a trailing space or carriage return on the last header
// column is dropped while spaces inside a name stay.
QByteArray normalised(QByteArrayView name)
{
    return name.trimmed().toByteArray().toLower();
}

} // namespace

QString version()
{
    return QStringLiteral("1_3");
}

QString reportType(Kind kind)
{
    // None and Subscriber have no report type and give an empty string, which kindOfReportType()
    // never maps back.
    switch (kind) {
    case Kind::Subscription:
        return QStringLiteral("SUBSCRIPTION");
    case Kind::Event:
        return QStringLiteral("SUBSCRIPTION_EVENT");
    case Kind::None:
    case Kind::Subscriber:
        break;
    }
    return QString();
}

Kind kindOfReportType(const QString &type)
{
    // Only the two importable kinds are tried, so an empty or unknown type gives None.
    for (Kind kind : {Kind::Subscription, Kind::Event})
        if (type == reportType(kind))
            return kind;
    return Kind::None;
}

QString description(Kind kind)
{
    switch (kind) {
    case Kind::Subscription:
        return QStringLiteral("subscription report");
    case Kind::Event:
        return QStringLiteral("subscription event report");
    case Kind::Subscriber:
        return QStringLiteral("subscriber report");
    case Kind::None:
        break;
    }
    return QStringLiteral("report");
}

Kind kindOfHeader(const QByteArray &data)
{
    // Only the first line is read; when there is no newline, the whole data is taken as the
    // header.
    qsizetype end = data.indexOf('\n');
    if (end < 0)
        end = data.size();
    const QList<QByteArray> names = data.left(end).split('\t');
    bool subscription = false;
    bool event = false;
    bool subscriber = false;
    for (const QByteArray &raw : names) {
        const QByteArray name = normalised(raw);
        subscription |= name == "subscription apple id" || name == "subscription name";
        event |= name == "event date" || name == "event" || name == "quantity";
        subscriber |= name == "subscriber id";
    }
    // A subscription column is required. After that, a subscriber id wins over event columns, and
    // event columns win over the plain snapshot: "Event Date" with "Subscription Name" and no
    // "Subscriber ID" gives Event.
    if (!subscription)
        return Kind::None;
    if (subscriber)
        return Kind::Subscriber;
    return event ? Kind::Event : Kind::Subscription;
}

FileName parseFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Subscription_(Event_)?([A-Za-z0-9]+)_(\\d{8})(_V\\d+_\\d+)?\\.txt(\\.gz)?$"),
        QRegularExpression::CaseInsensitiveOption);
    FileName result;
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return result;
    // The pattern checks only for eight digits, and QDate rejects an impossible day such as a
    // thirteenth month, leaving Kind::None.
    const QDate day = QDate::fromString(match.captured(3), QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        return result;
    // The optional Event_ prefix decides the kind; the version suffix and .gz are accepted but not
    // kept.
    result.kind = match.capturedLength(1) > 0 ? Kind::Event : Kind::Subscription;
    result.vendor = match.captured(2);
    result.day = day;
    return result;
}

QString fileName(Kind kind, const QString &vendor, const QDate &day)
{
    const QString prefix = kind == Kind::Event ? QStringLiteral("Subscription_Event") : QStringLiteral("Subscription");
    // toUpper() leaves "1_3" unchanged, so the suffix reads "_V1_3".
    return QStringLiteral("%1_%2_%3_V%4.txt").arg(prefix, vendor, day.toString(QStringLiteral("yyyyMMdd")),
                                                  version().toUpper());
}

std::optional<double> monthlyFactor(QStringView duration)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*(day|week|month|year)s?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(duration.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // A digit string too long for an int makes toInt() return 0, which is refused along with a
    // count of 0.
    const int count = match.captured(1).toInt();
    if (count <= 0)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    // A week is 52/12 of a month, so a weekly plan's month is its 52 weekly payments over 12.
    constexpr double kWeeksPerMonth = 52.0 / 12.0;
    // Worked values: "7 Days" gives 52/12·7/7 ≈ 4.33, "2 Weeks" gives 52/12/2 ≈ 2.17 and "3
    // Months" gives 1/3. Any other unit the pattern admits is a year, so "1 Year" gives 1/12.
    if (unit == QLatin1String("day"))
        return kWeeksPerMonth * 7.0 / count;
    if (unit == QLatin1String("week"))
        return kWeeksPerMonth / count;
    if (unit == QLatin1String("month"))
        return 1.0 / count;
    return 1.0 / (12.0 * count);
}

} // namespace MDSubscriptionFormat
