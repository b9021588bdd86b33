/*
 * Stores parsed subscription reports and subscription event reports. importFile() reads the file
 * through the sales parser, importData() parses it into MDParsedSubscriptions, and importReport()
 * opens a write transaction around write(). write() deletes the vendor's rows for the report's
 * day, inserts every parsed row and records the report in subscription_reports. A snapshot row's
 * proceeds columns start as 0 or NULL, and NULL leaves the row for MDSubscriptionConverter to
 * fill. hasReport() and reportCount() read subscription_reports to tell what has been stored.
 */
#include "mdsubscriptionimporter.h"

#include "mdparsedreport.h"

#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QFileInfo>

namespace {

using MDSubscriptionFormat::Kind;

// bindEvent() binds the fourteen placeholders in this column order, so adding a column needs a
// bind at the same position.
const char *const kInsertEvent =
    "INSERT INTO subscription_events (vendor, report_date, event_date, event, app_name, app_id, subscription_name, "
    "subscription_id, duration, offer_type, offer_duration, country, cancellation_reason, quantity) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The insert of a subscription report row: its columns, then the counts and the proceeds in the
// display currencies.
QString insertSnapshotSql()
{
    // Fifteen fixed columns come first, then countColumns() and proceedsColumns(). bindSnapshot()
    // binds in exactly this order, so the lists must change together.
    QStringList columns{QStringLiteral("vendor"), QStringLiteral("date"), QStringLiteral("app_name"),
                        QStringLiteral("app_id"), QStringLiteral("subscription_name"),
                        QStringLiteral("subscription_id"), QStringLiteral("group_id"), QStringLiteral("duration"),
                        QStringLiteral("offer_name"), QStringLiteral("customer_price"),
                        QStringLiteral("customer_currency"), QStringLiteral("proceeds"),
                        QStringLiteral("proceeds_currency"), QStringLiteral("device"), QStringLiteral("country")};
    for (const char *column : MDSubscriptionImporter::countColumns())
        columns << QString::fromLatin1(column);
    for (const char *column : MDSubscriptionImporter::proceedsColumns())
        columns << QString::fromLatin1(column);
    // One placeholder per column keeps the VALUES list as long as the column list, whatever the
    // number of count columns.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Fixed column names only; every value is bound.
    return QStringLiteral("INSERT INTO subscription_snapshots (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void bindEvent(SqlStatement &insert, const QString &vendor, const QString &day, const MDSubscriptionEventRow &row)
{
    // Resetting before binding lets the one prepared insert be reused for every row, with binding
    // starting again at parameter 1.
    insert.reset();
    int i = 0;
    insert.bind(++i, vendor);
    insert.bind(++i, day);
    // The event's own date is stored beside the report day, both as yyyy-MM-dd text.
    insert.bind(++i, dayText(row.eventDate));
    insert.bind(++i, row.event);
    insert.bind(++i, row.appName);
    insert.bind(++i, row.appId);
    insert.bind(++i, row.subscriptionName);
    insert.bind(++i, row.subscriptionId);
    insert.bind(++i, row.duration);
    insert.bind(++i, row.offerType);
    insert.bind(++i, row.offerDuration);
    insert.bind(++i, row.country);
    insert.bind(++i, row.cancellationReason);
    insert.bind(++i, row.quantity);
}

void bindSnapshot(SqlStatement &insert, const QString &vendor, const QString &day, const MDSubscriptionSnapshotRow &row)
{
    insert.reset();
    int i = 0;
    insert.bind(++i, vendor);
    insert.bind(++i, day);
    insert.bind(++i, row.appName);
    insert.bind(++i, row.appId);
    insert.bind(++i, row.subscriptionName);
    insert.bind(++i, row.subscriptionId);
    insert.bind(++i, row.groupId);
    insert.bind(++i, row.duration);
    insert.bind(++i, row.offerName);
    insert.bind(++i, row.customerPrice);
    insert.bind(++i, row.customerCurrency);
    insert.bind(++i, row.proceeds);
    insert.bind(++i, row.proceedsCurrency);
    insert.bind(++i, row.device);
    insert.bind(++i, row.country);
    // The counts are bound in the order of row.counts, which has to follow countColumns().
    for (int count : row.counts)
        insert.bind(++i, count);
    // Proceeds of 0 are 0 in every currency; any other waits for the exchange rates.
    for (size_t c = 0; c < MDSubscriptionImporter::proceedsColumns().size(); ++c) {
        // A NULL in proceeds_in_usd is what MDSubscriptionConverter selects as pending, so only
        // rows with nonzero proceeds are left for a conversion pass.
        if (row.proceeds == 0.0)
            insert.bind(++i, 0.0);
        else
            insert.bindNull(++i);
    }
}

} // namespace

MDSubscriptionImporter::MDSubscriptionImporter(sqlite3 *db)
    : m_db(db)
{
}

const std::array<const char *, kSubscriptionCountKinds> &MDSubscriptionImporter::countColumns()
{
    // The names come in the order the row's counts are bound, and insertSnapshotSql() appends them
    // after the fixed columns.
    static const std::array<const char *, kSubscriptionCountKinds> columns{
        "standard",      "free_trial",        "pay_up_front",        "pay_as_you_go",
        "promo_free",    "promo_pay_up_front", "promo_pay_as_you_go", "code_free",
        "code_pay_up_front", "code_pay_as_you_go", "win_back_free",  "win_back_pay_up_front",
        "win_back_pay_as_you_go", "opt_ins",   "billing_retry",       "grace_period",
        "subscribers"};
    return columns;
}

const std::array<const char *, 6> &MDSubscriptionImporter::proceedsColumns()
{
    // The same order as MDRevenueConverter::displayCurrencies(), which writeConversion() relies on
    // when it binds by position.
    static const std::array<const char *, 6> columns{"proceeds_in_usd", "proceeds_in_eur", "proceeds_in_gbp",
                                                     "proceeds_in_jpy", "proceeds_in_aud", "proceeds_in_cad"};
    return columns;
}

MDImportResult MDSubscriptionImporter::resultOf(const MDParsedSubscriptions &report)
{
    MDImportResult result;
    // Only Parsed counts as Imported, with the report's single day as both ends of the period;
    // every other status carries the parser's error.
    switch (report.status()) {
    case MDParsedSubscriptions::Status::Parsed:
        result.status = MDImportResult::Imported;
        result.linesImported = report.rowCount();
        result.linesSkipped = report.linesSkipped();
        result.beginDate = result.endDate = report.day();
        return result;
    case MDParsedSubscriptions::Status::UnknownDay:
        result.status = MDImportResult::UnreadableDates;
        break;
    case MDParsedSubscriptions::Status::NotSubscriptions:
    case MDParsedSubscriptions::Status::Unsupported:
    case MDParsedSubscriptions::Status::MissingColumns:
        result.status = MDImportResult::Unreadable;
        break;
    }
    result.error = report.error();
    return result;
}

MDImportResult MDSubscriptionImporter::importFile(const QString &path, const QString &vendor, const QDate &day)
{
    // The sales parser reads the file (regular file, size, gzip, UTF-8) and tells the kind.
    const MDParsedReport file = MDParsedReport::parseFile(path);
    // A file the sales parser recognises as subscriptions is parsed again together with its base
    // name. Unreadable keeps the parser's own result, and any other status, such as a sales
    // report, is refused.
    if (file.status() == MDParsedReport::Status::Subscriptions)
        return importData(file.data(), QFileInfo(path).fileName(), vendor, day);
    if (file.status() == MDParsedReport::Status::Unreadable)
        return MDImportResult::of(file);
    MDImportResult result;
    result.status = MDImportResult::Unreadable;
    result.error = QStringLiteral("The file is not a subscription report.");
    return result;
}

MDImportResult MDSubscriptionImporter::importData(const QByteArray &data, const QString &fileName,
                                                  const QString &vendor, const QDate &day)
{
    return importReport(MDParsedSubscriptions::parse(data, fileName, vendor, day));
}

MDImportResult MDSubscriptionImporter::importReport(const MDParsedSubscriptions &report)
{
    // An unparsed report returns its outcome without opening a transaction.
    if (!report.isParsed())
        return resultOf(report);
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return MDImportResult::databaseError(transaction.error());
    MDImportResult result = write(report);
    // Commits only after an Imported write. On a DatabaseError the transaction is left uncommitted
    // and rolled back as it goes out of scope, taking every row written before the failure with
    // it.
    if (result.status == MDImportResult::Imported && !transaction.commit())
        return MDImportResult::databaseError(transaction.error());
    return result;
}

MDImportResult MDSubscriptionImporter::write(const MDParsedSubscriptions &report)
{
    // Runs in the transaction the caller holds; a failure partway leaves the earlier statements in
    // it for the caller to roll back.
    MDImportResult result = resultOf(report);
    if (!report.isParsed())
        return result;
    // Event rows are keyed by report_date and snapshot rows by date, so the delete matches the day
    // that each insert writes.
    const bool events = report.kind() == Kind::Event;
    const QString day = dayText(report.day());

    SqlStatement remove(m_db, events ? "DELETE FROM subscription_events WHERE vendor = ? AND report_date = ?"
                                     : "DELETE FROM subscription_snapshots WHERE vendor = ? AND date = ?");
    SqlStatement record(m_db, "INSERT OR REPLACE INTO subscription_reports (vendor, kind, date) VALUES (?, ?, ?)");
    SqlStatement insert = events ? SqlStatement(m_db, kInsertEvent) : SqlStatement(m_db, insertSnapshotSql());
    // All three statements are prepared before anything is deleted, so a statement that fails to
    // prepare changes nothing.
    for (const SqlStatement *statement : {&remove, &record, &insert})
        if (!statement->isValid())
            return MDImportResult::databaseError(statement->errorMessage());

    remove.bind(1, report.vendor());
    remove.bind(2, day);
    // Deleting the vendor's rows for that day first makes a second import of the same report
    // replace them rather than add to them.
    if (!remove.exec())
        return MDImportResult::databaseError(remove.errorMessage());

    if (events) {
        for (const MDSubscriptionEventRow &row : report.events()) {
            bindEvent(insert, report.vendor(), day, row);
            if (!insert.exec())
                return MDImportResult::databaseError(insert.errorMessage());
        }
    } else {
        for (const MDSubscriptionSnapshotRow &row : report.rows()) {
            bindSnapshot(insert, report.vendor(), day, row);
            if (!insert.exec())
                return MDImportResult::databaseError(insert.errorMessage());
        }
    }

    // The report is recorded last, after every row has been inserted, so a failed insert never
    // reaches this record.
    record.bind(1, report.vendor());
    record.bind(2, MDSubscriptionFormat::reportType(report.kind()));
    record.bind(3, day);
    if (!record.exec())
        return MDImportResult::databaseError(record.errorMessage());
    return result;
}

bool MDSubscriptionImporter::hasReport(const QString &vendor, MDSubscriptionFormat::Kind kind, const QDate &day) const
{
    // The kind is matched by its report type, so None and Subscriber look up an empty kind; one
    // matching row is enough for true.
    SqlStatement select(m_db, "SELECT 1 FROM subscription_reports WHERE vendor = ? AND kind = ? AND date = ?");
    select.bind(1, vendor);
    select.bind(2, MDSubscriptionFormat::reportType(kind));
    select.bind(3, dayText(day));
    return select.next();
}

qint64 MDSubscriptionImporter::reportCount(sqlite3 *db)
{
    SqlStatement select(db, "SELECT COUNT(*) FROM subscription_reports");
    // A query that yields no row gives 0.
    return select.next() ? select.columnInt64(0) : 0;
}
