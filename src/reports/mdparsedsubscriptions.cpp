/*
 * Turns the bytes of a subscription report or a subscription event report into typed rows,
 * together with the vendor and day they belong to and a status and message for the user. parse
 * classifies the header, takes vendor and day from its arguments or the file name, then hands the
 * header and data lines to readSnapshots or readEvents. Both find their fields by header name
 * through a static column table and locate, note absent required columns through hasColumns, and
 * convert each line in a readRows callback. An event report with no day from elsewhere takes it
 * from its latest event, which is why parse checks the day only after the rows are read.
 */
#include "mdparsedsubscriptions.h"

#include "mdreportformat.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace {

using MDSubscriptionFormat::Kind;

// A column the reports write: its name in version 1_3, an older name, and whether the figures
// need it (a file without it is refused) or it reads as blank when absent.
struct Column
{
    const char *name;
    // Tried only when name is not in the header, so a file with both takes name's column; a
    // missing required column is still reported under name.
    const char *alias;
    bool required;
};

// The subscription report, in the order of the fields below.
enum SnapshotField {
    // The enumerator values double as indexes into kSnapshotColumns and into the array locate
    // returns, so the two lists must stay in the same order.
    AppName, AppId, SubscriptionName, SubscriptionId, GroupId, Duration, OfferName, CustomerPrice,
    // FirstCount is 13, the index of the first count column; the counts take indexes 13 to 29.
    CustomerCurrency, Proceeds, ProceedsCurrency, Device, Country, FirstCount
};
const Column kSnapshotColumns[] = {
    {"App Name", nullptr, true},
    {"App Apple ID", nullptr, true},
    {"Subscription Name", nullptr, true},
    {"Subscription Apple ID", nullptr, true},
    {"Subscription Group ID", nullptr, false},
    {"Standard Subscription Duration", nullptr, true},
    {"Subscription Offer Name", "Promotional Offer Name", false},
    {"Customer Price", nullptr, false},
    {"Customer Currency", nullptr, false},
    {"Developer Proceeds", nullptr, true},
    {"Proceeds Currency", nullptr, true},
    {"Device", nullptr, false},
    {"Country", nullptr, true},
    // The counts, in MDSubscriptionCount order.
    {"Active Standard Price Subscriptions", nullptr, true},
    {"Active Free Trial Introductory Offer Subscriptions", nullptr, true},
    {"Active Pay Up Front Introductory Offer Subscriptions", nullptr, true},
    {"Active Pay As You Go Introductory Offer Subscriptions", nullptr, true},
    {"Free Trial Promotional Offer Subscriptions", nullptr, true},
    {"Pay Up Front Promotional Offer Subscriptions", nullptr, true},
    {"Pay As You Go Promotional Offer Subscriptions", nullptr, true},
    {"Free Trial Offer Code Subscriptions", nullptr, false},
    {"Pay Up Front Offer Code Subscriptions", nullptr, false},
    {"Pay As You Go Offer Code Subscriptions", nullptr, false},
    {"Free Trial Win-back Offers", nullptr, false},
    {"Pay Up Front Win-back Offers", nullptr, false},
    {"Pay As You Go Win-back Offers", nullptr, false},
    {"Marketing Opt-Ins", nullptr, false},
    {"Billing Retry", nullptr, true},
    {"Grace Period", nullptr, true},
    {"Subscribers", nullptr, false},
};
// Thirteen fields plus seventeen counts make thirty entries; adding a count kind without its
// column, or the reverse, stops the build here.
static_assert(std::size(kSnapshotColumns) == FirstCount + kSubscriptionCountKinds);

// Indexes into kEventColumns and into the array locate returns for it, in the same order.
enum EventField {
    EventDate, EventName, EventAppName, EventAppId, EventSubscriptionName, EventSubscriptionId, EventDuration,
    OfferType, OfferDuration, EventCountry, CancellationReason, Quantity
};
const Column kEventColumns[] = {
    {"Event Date", nullptr, true},
    {"Event", nullptr, true},
    {"App Name", nullptr, true},
    {"App Apple ID", nullptr, true},
    {"Subscription Name", nullptr, true},
    {"Subscription Apple ID", nullptr, true},
    {"Standard Subscription Duration", nullptr, true},
    {"Subscription Offer Type", nullptr, true},
    {"Subscription Offer Duration", nullptr, false},
    {"Country", nullptr, true},
    {"Cancellation Reason", nullptr, false},
    {"Quantity", nullptr, true},
};

// Makes header matching ignore case and surrounding blanks: " Event Date " and "event date" both
// become "event date".
QByteArray normalised(QByteArrayView name)
{
    return name.trimmed().toByteArray().toLower();
}

// The column of each field (-1 when absent) and the names of the required ones missing.
template<size_t N>
std::array<int, N> locate(const QList<QByteArray> &header, const Column (&columns)[N], QStringList *missing)
{
    // Normalised header name to its column index.
    QHash<QByteArray, int> positions;
    // Backwards, so that of a name written twice the first column wins.
    for (int i = int(header.size()) - 1; i >= 0; --i)
        positions.insert(normalised(header[i]), i);
    // found[f] is the header column holding field f, or -1.
    std::array<int, N> found{};
    for (size_t f = 0; f < N; ++f) {
        found[f] = positions.value(normalised(columns[f].name), -1);
        // The alias is looked up only when the primary name is absent.
        if (found[f] < 0 && columns[f].alias)
            found[f] = positions.value(normalised(columns[f].alias), -1);
        // An absent optional field stays -1; the read helpers below turn -1 into an empty or zero
        // value.
        if (found[f] < 0 && columns[f].required)
            missing->append(QString::fromLatin1(columns[f].name));
    }
    return found;
}

// The fields of a line, at tabs.
QList<QByteArray> fieldsOf(std::string_view line)
{
    // An empty line yields one empty field, so it can never reach a column beyond the first.
    return QByteArray(line.data(), qsizetype(line.size())).split('\t');
}

// Reads each data line through readRow (false when the line holds no row); a line that does
// not reach every column read, or holds no row, is counted in skipped.
template<size_t N, typename ReadRow>
void readRows(const std::vector<std::string_view> &lines, const std::array<int, N> &columns, int *skipped,
              const ReadRow &readRow)
{
    // A line must reach every column read.
    const int needed = 1 + *std::max_element(columns.cbegin(), columns.cend());
    // Called only after hasColumns has passed, so at least one required column is found and needed
    // is at least 1. Absent optional columns are -1 and do not raise it. For example, a highest
    // found column of 29 makes needed 30, and a line of 28 fields is skipped.
    for (const std::string_view &line : lines) {
        const QList<QByteArray> fields = fieldsOf(line);
        // The size test comes first, so readRow may index any found column without a bounds check.
        if (fields.size() < needed || !readRow(fields))
            ++*skipped;
    }
}

// An absent column gives a null string; a present one is trimmed and read as UTF-8.
QString text(const QList<QByteArray> &fields, int column)
{
    return column < 0 ? QString() : QString::fromUtf8(fields.at(column).trimmed());
}

// Identifiers are whole numbers; an absent column, an empty field or text that is no number all
// give 0, and " 123 " gives 123.
qint64 identifier(const QList<QByteArray> &fields, int column)
{
    if (column < 0)
        return 0;
    bool ok = false;
    const qint64 value = fields.at(column).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// The trimmed field is handed to MDReportFormat::leadingInt; an absent column counts as 0.
int count(const QList<QByteArray> &fields, int column)
{
    if (column < 0)
        return 0;
    const QByteArray field = fields.at(column).trimmed();
    return MDReportFormat::leadingInt(std::string_view(field.constData(), size_t(field.size())));
}

// The trimmed field is handed to MDReportFormat::leadingDouble; an absent column gives 0.0.
double amount(const QList<QByteArray> &fields, int column)
{
    if (column < 0)
        return 0.0;
    const QByteArray field = fields.at(column).trimmed();
    return MDReportFormat::leadingDouble(std::string_view(field.constData(), size_t(field.size())));
}

} // namespace

// Built once, on the first call, from the count slice of kSnapshotColumns (indexes FirstCount to
// FirstCount + 16); only the primary names are listed, never an alias.
const QStringList &MDParsedSubscriptions::countColumnNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < kSubscriptionCountKinds; ++i)
            list << QString::fromLatin1(kSnapshotColumns[FirstCount + i].name);
        return list;
    }();
    return names;
}

MDParsedSubscriptions MDParsedSubscriptions::parse(const QByteArray &data, const QString &fileName,
                                                   const QString &vendor, const QDate &day)
{
    MDParsedSubscriptions report;
    // The header decides the kind before anything else is read; every case of the switch below
    // either returns or goes on to read the rows.
    report.m_kind = MDSubscriptionFormat::kindOfHeader(data);
    switch (report.m_kind) {
    case Kind::None:
        // m_status keeps its default NotSubscriptions here, so only the message is set.
        report.m_error = QStringLiteral("The file is not a subscription report.");
        return report;
    case Kind::Subscriber:
        report.m_status = Status::Unsupported;
        report.m_error = QStringLiteral("This is a subscriber report (one row per subscriber), which Mardel does not "
                                        "import; import the subscription and subscription event reports instead.");
        return report;
    case Kind::Subscription:
    case Kind::Event:
        break;
    }

    const MDSubscriptionFormat::FileName named = MDSubscriptionFormat::parseFileName(fileName);
    // An explicit vendor or valid day wins; otherwise the one parsed from the file name is used,
    // which may itself be empty or invalid.
    report.m_vendor = !vendor.isEmpty() ? vendor : named.vendor;
    report.m_day = day.isValid() ? day : named.day;

    std::string_view headerLine;
    // dataLines hands the header line back through headerLine, and lines holds the data lines
    // after it.
    const std::vector<std::string_view> lines = MDReportFormat::dataLines(data, &headerLine);
    const QList<QByteArray> header = fieldsOf(headerLine);
    const bool events = report.m_kind == Kind::Event;
    // A false result means required columns were missing; hasColumns has already set the status
    // and message.
    const bool complete = events ? report.readEvents(header, lines) : report.readSnapshots(header, lines);
    if (!complete)
        return report;

    // For an event report this test comes after readEvents, which may have taken the day from the
    // latest event date.
    if (!report.m_day.isValid()) {
        report.m_status = Status::UnknownDay;
        report.m_error = events ? QStringLiteral("The subscription event report holds no event, and its file name does not give its day.")
                                : QStringLiteral("The day of this subscription report cannot be told: the report has no date column, "
                                                 "and its file name is not the one the service gives it "
                                                 "(Subscription_<vendor>_<yyyymmdd>.txt).");
        return report;
    }
    report.m_status = Status::Parsed;
    return report;
}

// Also called when nothing is missing, so m_missingColumns is reset to an empty list in that case.
bool MDParsedSubscriptions::hasColumns(const QStringList &missing)
{
    m_missingColumns = missing;
    if (missing.isEmpty())
        return true;
    m_status = Status::MissingColumns;
    QStringList quoted;
    for (const QString &name : missing)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // Missing "Country" and "Quantity" give: The <description> has no column "Country",
    // "Quantity"; nothing was imported.
    m_error = QStringLiteral("The %1 has no column %2; nothing was imported.")
                  .arg(MDSubscriptionFormat::description(m_kind), quoted.join(QStringLiteral(", ")));
    return false;
}

bool MDParsedSubscriptions::readSnapshots(const QList<QByteArray> &header, const std::vector<std::string_view> &lines)
{
    QStringList missing;
    // snapshot holds thirty column indexes in SnapshotField order.
    const auto snapshot = locate(header, kSnapshotColumns, &missing);
    if (!hasColumns(missing))
        return false;
    // The callback always returns true, so the only snapshot lines skipped are those too short for
    // the columns found.
    readRows(lines, snapshot, &m_linesSkipped, [&](const QList<QByteArray> &fields) {
        MDSubscriptionSnapshotRow row;
        row.appName = text(fields, snapshot[AppName]);
        row.appId = identifier(fields, snapshot[AppId]);
        row.subscriptionName = text(fields, snapshot[SubscriptionName]);
        row.subscriptionId = identifier(fields, snapshot[SubscriptionId]);
        row.groupId = identifier(fields, snapshot[GroupId]);
        row.duration = text(fields, snapshot[Duration]);
        row.offerName = text(fields, snapshot[OfferName]);
        row.customerPrice = amount(fields, snapshot[CustomerPrice]);
        row.customerCurrency = text(fields, snapshot[CustomerCurrency]);
        row.proceeds = amount(fields, snapshot[Proceeds]);
        row.proceedsCurrency = text(fields, snapshot[ProceedsCurrency]);
        row.device = text(fields, snapshot[Device]);
        row.country = text(fields, snapshot[Country]);
        // Count kind c sits at field FirstCount + c; for example MDSubscriptionCount::Subscribers,
        // 16, reads column slot 29.
        for (int c = 0; c < kSubscriptionCountKinds; ++c)
            row.counts[size_t(c)] = count(fields, snapshot[size_t(FirstCount + c)]);
        m_rows.push_back(std::move(row));
        return true;
    });
    return true;
}

bool MDParsedSubscriptions::readEvents(const QList<QByteArray> &header, const std::vector<std::string_view> &lines)
{
    QStringList missing;
    // event holds twelve column indexes in EventField order.
    const auto event = locate(header, kEventColumns, &missing);
    if (!hasColumns(missing))
        return false;
    // Stays invalid while no line has yielded a valid event date.
    QDate latestEvent;
    readRows(lines, event, &m_linesSkipped, [&](const QList<QByteArray> &fields) {
        MDSubscriptionEventRow row;
        // Only the yyyy-MM-dd form is accepted; a line whose date does not parse is not kept and
        // counts as skipped.
        row.eventDate = QDate::fromString(text(fields, event[EventDate]), QStringLiteral("yyyy-MM-dd"));
        if (!row.eventDate.isValid())
            return false;
        row.event = text(fields, event[EventName]);
        row.appName = text(fields, event[EventAppName]);
        row.appId = identifier(fields, event[EventAppId]);
        row.subscriptionName = text(fields, event[EventSubscriptionName]);
        row.subscriptionId = identifier(fields, event[EventSubscriptionId]);
        row.duration = text(fields, event[EventDuration]);
        row.offerType = text(fields, event[OfferType]);
        row.offerDuration = text(fields, event[OfferDuration]);
        row.country = text(fields, event[EventCountry]);
        row.cancellationReason = text(fields, event[CancellationReason]);
        row.quantity = count(fields, event[Quantity]);
        // Keeps the greatest event date seen across all accepted lines.
        if (!latestEvent.isValid() || row.eventDate > latestEvent)
            latestEvent = row.eventDate;
        m_events.push_back(std::move(row));
        return true;
    });
    // Events can only have happened by the day they were reported.
    if (!m_day.isValid())
        m_day = latestEvent;
    return true;
}
