#include "mdparsedreport.h"

#include "mdgzip.h"
#include "mdsubscriptionformat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

using MDReportFormat::Layout;

// The largest report read, compressed or not. A daily summary is a few megabytes at most.
constexpr qint64 kMaxFileSize = qint64(512) << 20;

// The most columns a line is split into: layout A reads up to column 20.
constexpr int kMaxColumns = 21;

// Splits a line at tabs, keeping at most maxFields fields; answers the number of columns
// (which may be more than were kept).
int splitFields(std::string_view line, std::string_view *fields, int maxFields)
{
    int count = 0;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        const size_t end = tab == std::string_view::npos ? line.size() : tab;
        if (count < maxFields)
            fields[count] = line.substr(start, end - start);
        ++count;
        if (tab == std::string_view::npos)
            return count;
        start = tab + 1;
    }
}

// Every row takes the begin date, and the import replaces the products' rows up to the end
// date: both must be days the store can have reported. The sentence for the user when one is
// not; empty when both are.
QString periodOutOfRange(const QDate &begin, const QDate &end, const QDate &today)
{
    for (const QDate &day : {begin, end}) {
        if (MDRowRules::checkDay(day, today) == MDRowRules::Fault::None)
            continue;
        const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
        return day < MDRowRules::firstDay()
            ? QStringLiteral("The report is dated %1, before the store's first reports (July 2008); nothing was imported").arg(text)
            : QStringLiteral("The report is dated %1, after tomorrow; nothing was imported").arg(text);
    }
    return QString();
}

} // namespace

MDParsedReport MDParsedReport::failed(Status status, const QString &error)
{
    MDParsedReport report;
    report.m_status = status;
    report.m_error = error;
    return report;
}

MDParsedReport MDParsedReport::parseFile(const QString &path)
{
    // A device or a pipe (/dev/zero, a FIFO) could block or be read for ever; a report is a file.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return failed(Status::Unreadable, QStringLiteral("Cannot read the file: it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(Status::Unreadable, QStringLiteral("Cannot read the file: %1").arg(file.errorString()));
    if (file.size() > kMaxFileSize)
        return failed(Status::Unreadable, QStringLiteral("The file is too large to be a daily sales report"));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(Status::Unreadable, QStringLiteral("Cannot read the file: %1").arg(file.errorString()));
    // Reports saved from the store's website come gzip-compressed (S_D_..._yyyymmdd.txt.gz).
    if (MDGzip::isGzip(data)) {
        QByteArray text;
        if (!MDGzip::decompress(data, &text, kMaxFileSize))
            return failed(Status::Unreadable, QStringLiteral("The file is gzip-compressed but damaged, cut short or too large"));
        data = std::move(text);
    }
    return parse(data);
}

MDParsedReport MDParsedReport::parse(const QByteArray &bytes, const QDate &today)
{
    MDParsedReport report;
    report.m_data = bytes;
    const QByteArray &data = report.m_data;
    if (data.isEmpty()) {
        report.m_status = Status::Empty;
        return report;
    }
    if (!data.isValidUtf8())
        return failed(Status::Unreadable, QStringLiteral("The file is not UTF-8 text"));
    if (MDSubscriptionFormat::kindOfHeader(data) != MDSubscriptionFormat::Kind::None) {
        report.m_status = Status::Subscriptions;
        return report;
    }

    const std::vector<std::string_view> lines = MDReportFormat::dataLines(data);
    if (lines.empty()) {
        report.m_status = Status::Empty;
        return report;
    }
    const Layout *layout = report.readLayout(lines.front());
    if (!layout)
        return failed(Status::UnreadableDates, QStringLiteral("The report's dates cannot be read; nothing was imported"));
    const QString outOfRange = periodOutOfRange(report.m_beginDate, report.m_endDate, today);
    if (!outOfRange.isEmpty())
        return failed(Status::DatesOutOfRange, outOfRange);
    report.m_layout = layout->name;
    report.readLines(lines, *layout);
    report.m_status = Status::Parsed;
    return report;
}

const MDReportFormat::Layout *MDParsedReport::readLayout(std::string_view firstLine)
{
    std::string_view fields[kMaxColumns];
    const int count = splitFields(firstLine, fields, kMaxColumns);
    const Layout &a = MDReportFormat::layoutA();
    const Layout &b = MDReportFormat::layoutB();
    if (count > a.endDate) {
        m_beginDate = MDReportFormat::parseDate(fields[a.beginDate], true);
        m_endDate = MDReportFormat::parseDate(fields[a.endDate], true);
        if (m_beginDate.isValid() && m_endDate.isValid())
            return &a;
    }
    if (count > b.endDate) {
        m_beginDate = MDReportFormat::parseDate(fields[b.beginDate], false);
        m_endDate = MDReportFormat::parseDate(fields[b.endDate], false);
        if (m_beginDate.isValid() && m_endDate.isValid())
            return &b;
    }
    return nullptr;
}

void MDParsedReport::readLines(const std::vector<std::string_view> &lines, const Layout &layout)
{
    m_lines.reserve(lines.size());
    std::string_view fields[kMaxColumns];
    QHash<QByteArray, bool> seenAppleIds;
    QHash<int, size_t> productIndex;
    for (const std::string_view &line : lines) {
        if (splitFields(line, fields, kMaxColumns) < layout.columns) {
            ++m_linesTooShort;
            continue;
        }
        MDReportLine l;
        l.developer = fields[layout.developer];
        l.name = fields[layout.productName];
        l.vendorId = fields[layout.vendorId];
        l.appleId = fields[layout.appleId];
        l.typeCode = fields[layout.typeCode];
        l.currency = fields[layout.currency];
        l.country = fields[layout.country];
        l.units = MDReportFormat::leadingInt(fields[layout.units]);
        l.royalty = MDReportFormat::leadingDouble(fields[layout.royalty]);
        l.price = MDReportFormat::leadingDouble(fields[layout.price]);
        // A line the database would not take is counted, not clamped and stored.
        const MDRowRules::Fault fault = MDRowRules::checkLine(l.typeCode, l.units, l.price, l.royalty, l.currency, l.country);
        if (fault != MDRowRules::Fault::None) {
            m_linesRefused.add(fault);
            continue;
        }
        m_lines.push_back(l);

        const QByteArray appleIdKey = QByteArray::fromRawData(l.appleId.data(), qsizetype(l.appleId.size()));
        if (!seenAppleIds.contains(appleIdKey)) {
            seenAppleIds.insert(QByteArray(appleIdKey.constData(), appleIdKey.size()), true);
            m_appleIds.push_back(l.appleId);
        }
        const int id = MDReportFormat::leadingInt(l.appleId);
        const auto found = productIndex.constFind(id);
        if (found == productIndex.constEnd()) {
            productIndex.insert(id, m_products.size());
            m_products.push_back(MDReportProduct{id, l.name, l.typeCode});
        } else {
            m_products[*found].name = l.name;
            m_products[*found].typeCode = l.typeCode;
        }
    }
}
