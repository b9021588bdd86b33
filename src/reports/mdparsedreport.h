#pragma once

#include "mdreportformat.h"

#include "storage/mdrowrules.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <string_view>
#include <vector>

// One data line of a report, with every field the import writes. The texts point into the
// report's own bytes and live as long as the MDParsedReport that holds them.
struct MDReportLine
{
    std::string_view developer;
    std::string_view name;
    std::string_view vendorId;
    std::string_view appleId;
    std::string_view typeCode;
    std::string_view currency;
    std::string_view country;
    int units = 0; // within MDRowRules' range
    double royalty = 0.0;
    double price = 0.0;
};

// A product of the report: the last line of a product decides its name and type, as each line
// rewrites its product whole.
struct MDReportProduct
{
    int id = 0;
    std::string_view name;
    std::string_view typeCode;
};

// A daily sales summary report read from its bytes: layout, period, data lines, the distinct
// products. No database is involved; the import writes what this holds.
class MDParsedReport
{
public:
    enum class Status {
        Parsed,          // the layout and period were read; lines() holds the data lines
        Empty,           // no data line
        Unreadable,      // missing, unreadable, damaged gzip or not UTF-8 text
        UnreadableDates, // the first data line's dates fit neither layout
        Subscriptions,   // a subscription report, told by its header: data() holds its bytes
                         // for MDSubscriptionImporter
        DatesOutOfRange, // the period begins before the store's first reports or ends after tomorrow
    };

    // Reads the bytes of a report file (the header line first, then data lines). Lines whose
    // values the database does not accept (MDRowRules) are left out and counted.
    static MDParsedReport parse(const QByteArray &data, const QDate &today = QDate::currentDate());
    // Reads the file, then parse(); Unreadable when the file cannot be read, is not a regular
    // file or is larger than any report. A gzip-compressed file is decompressed first.
    static MDParsedReport parseFile(const QString &path);

    MDParsedReport(MDParsedReport &&) noexcept = default;
    MDParsedReport &operator=(MDParsedReport &&) noexcept = default;
    MDParsedReport(const MDParsedReport &) = delete;
    MDParsedReport &operator=(const MDParsedReport &) = delete;

    Status status() const { return m_status; }
    // A sentence for the user when the status is Unreadable, UnreadableDates or DatesOutOfRange.
    QString error() const { return m_error; }
    // Set once the dates were read.
    MDReportFormat::LayoutName layout() const { return m_layout; }
    QDate beginDate() const { return m_beginDate; }
    QDate endDate() const { return m_endDate; }

    // The file's bytes (decompressed), kept for a subscription report.
    const QByteArray &data() const { return m_data; }

    // The data lines to import, in file order.
    const std::vector<MDReportLine> &lines() const { return m_lines; }
    // Data lines left out of lines(): those with fewer columns than their layout reads, and
    // those with a value out of range, counted by fault.
    int linesSkipped() const { return m_linesTooShort + int(m_linesRefused.total()); }
    int linesTooShort() const { return m_linesTooShort; }
    const MDRowRules::Tally &linesRefused() const { return m_linesRefused; }
    // The distinct Apple identifiers as written in the file, in order of first appearance.
    const std::vector<std::string_view> &appleIds() const { return m_appleIds; }
    // The distinct products by their numeric identifier, in order of first appearance.
    const std::vector<MDReportProduct> &products() const { return m_products; }

private:
    MDParsedReport() = default;
    static MDParsedReport failed(Status status, const QString &error);
    // The layout whose dates the first data line has, with the period read from it; none when
    // it fits neither.
    const MDReportFormat::Layout *readLayout(std::string_view firstLine);
    // The data lines to import, the lines left out, and the products in order of first
    // appearance.
    void readLines(const std::vector<std::string_view> &lines, const MDReportFormat::Layout &layout);

    QByteArray m_data; // the bytes every view of the lines points into
    Status m_status = Status::Unreadable;
    QString m_error;
    MDReportFormat::LayoutName m_layout = MDReportFormat::LayoutName::None;
    QDate m_beginDate;
    QDate m_endDate;
    std::vector<MDReportLine> m_lines;
    int m_linesTooShort = 0;
    MDRowRules::Tally m_linesRefused;
    std::vector<std::string_view> m_appleIds;
    std::vector<MDReportProduct> m_products;
};
