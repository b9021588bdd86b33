#pragma once

#include "mdsubscriptionformat.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>
#include <vector>

// The counts of a subscription report row, in the order of MDSubscriptionSnapshotRow::counts.
enum class MDSubscriptionCount {
    Standard,          // active at the standard price
    FreeTrial,         // introductory offers: free trial
    PayUpFront,        //   pay up front
    PayAsYouGo,        //   pay as you go
    PromoFree,         // promotional offers: free, pay up front, pay as you go
    PromoPayUpFront,
    PromoPayAsYouGo,
    CodeFree,          // offer codes (from version 1_3)
    CodePayUpFront,
    CodePayAsYouGo,
    WinBackFree,       // win-back offers (from a later version)
    WinBackPayUpFront,
    WinBackPayAsYouGo,
    OptIns,            // marketing opt-in bonus periods
    BillingRetry,
    GracePeriod,
    Subscribers,       // people with access, family included (from version 1_3)
};
constexpr int kSubscriptionCountKinds = 17;

// One row of a subscription report: how many subscriptions of one subscription, price, offer,
// device and country are in each state on the report's day.
struct MDSubscriptionSnapshotRow
{
    QString appName;
    qint64 appId = 0;
    QString subscriptionName;
    qint64 subscriptionId = 0;
    qint64 groupId = 0;
    QString duration;      // the standard duration, "7 Days" … "1 Year"
    QString offerName;
    double customerPrice = 0.0;
    QString customerCurrency;
    double proceeds = 0.0; // the developer's proceeds of one period of one subscription
    QString proceedsCurrency;
    QString device;
    QString country;
    std::array<int, kSubscriptionCountKinds> counts{};

    int count(MDSubscriptionCount kind) const { return counts[size_t(kind)]; }
};

// One row of a subscription event report: Quantity events of one kind with the same fields.
struct MDSubscriptionEventRow
{
    QDate eventDate;
    QString event;
    QString appName;
    qint64 appId = 0;
    QString subscriptionName;
    qint64 subscriptionId = 0;
    QString duration;
    QString offerType;     // "Free Trial", "Pay Up Front", "Pay As You Go" or empty
    QString offerDuration;
    QString country;
    QString cancellationReason;
    int quantity = 0;
};

// A subscription or subscription event report read from its bytes: columns found by their
// header names (in any order and case, blanks around them ignored; columns not known here are
// left out), every field trimmed (blanks come as nothing or as a single space), and the vendor
// and day it belongs to. No database is involved; MDSubscriptionImporter writes what this holds.
class MDParsedSubscriptions
{
public:
    enum class Status {
        Parsed,           // rows() or events() hold the data rows (possibly none)
        NotSubscriptions, // the header is not that of a subscription report
        Unsupported,      // a subscriber report: recognised, not imported
        MissingColumns,   // a column the figures need is missing: missingColumns() names it
        UnknownDay,       // a subscription report whose file name does not give its day
    };

    // Reads the bytes of a report (header line first). vendor and day are the download's; when
    // not given they come from the file name, and an event report's day, failing that, from
    // its latest event date.
    static MDParsedSubscriptions parse(const QByteArray &data, const QString &fileName,
                                       const QString &vendor = QString(), const QDate &day = QDate());

    Status status() const { return m_status; }
    bool isParsed() const { return m_status == Status::Parsed; }
    // A sentence for the user when not parsed.
    QString error() const { return m_error; }
    MDSubscriptionFormat::Kind kind() const { return m_kind; }
    QStringList missingColumns() const { return m_missingColumns; }

    QString vendor() const { return m_vendor; }
    // The report's day: the snapshot's day, or the day the events were reported.
    QDate day() const { return m_day; }

    const std::vector<MDSubscriptionSnapshotRow> &rows() const { return m_rows; }
    const std::vector<MDSubscriptionEventRow> &events() const { return m_events; }
    int rowCount() const { return int(m_kind == MDSubscriptionFormat::Kind::Event ? m_events.size() : m_rows.size()); }
    // Data lines left out: fewer columns than the header's columns read, or an event date
    // that is no date.
    int linesSkipped() const { return m_linesSkipped; }

    // The header names of the counts, as version 1_3 writes them, in MDSubscriptionCount order.
    static const QStringList &countColumnNames();

private:
    // Notes the missing columns and the error they make; true when none is missing.
    bool hasColumns(const QStringList &missing);
    // The rows of a subscription or event report; false when a required column is missing.
    bool readSnapshots(const QList<QByteArray> &header, const std::vector<std::string_view> &lines);
    bool readEvents(const QList<QByteArray> &header, const std::vector<std::string_view> &lines);

    MDSubscriptionFormat::Kind m_kind = MDSubscriptionFormat::Kind::None;
    Status m_status = Status::NotSubscriptions;
    QString m_error;
    QStringList m_missingColumns;
    QString m_vendor;
    QDate m_day;
    std::vector<MDSubscriptionSnapshotRow> m_rows;
    std::vector<MDSubscriptionEventRow> m_events;
    int m_linesSkipped = 0;
};
