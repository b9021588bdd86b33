/*
 * Writes parsed daily sales reports into the sales and applications tables. importFile and
 * importData parse, and importReport wraps write in an MDWriteTransaction that commits only when
 * write answers Imported. write prepares four statements once per importer. It then deletes the
 * period's rows for each apple id in the report, inserts every line with royalties converted
 * through a cached tier table, and upserts each product. The first failing statement stops the
 * chain and becomes a DatabaseError.
 */
#include "mdreportimporter.h"

#include "mdreportformat.h"

#include "storage/mdwritetransaction.h"

#include <QFile>

namespace {

// Notes the statement's failure unless one was noted already; true while nothing failed.
bool noteFailure(const SqlStatement &statement, QString *failure)
{
    // Only the first failure is kept: with failure A noted and then B, failure stays A, and every
    // later call answers false.
    if (failure->isEmpty() && statement.hasFailed())
        *failure = statement.errorMessage();
    return failure->isEmpty();
}

} // namespace

MDImportResult MDImportResult::of(const MDParsedReport &report)
{
    MDImportResult result;
    // Only Parsed maps to Imported here, and write can still turn that into DatabaseError.
    switch (report.status()) {
    case MDParsedReport::Status::Parsed: result.status = Imported; break;
    case MDParsedReport::Status::Empty: result.status = Empty; break;
    case MDParsedReport::Status::Unreadable: result.status = Unreadable; break;
    case MDParsedReport::Status::UnreadableDates: result.status = UnreadableDates; break;
    case MDParsedReport::Status::Subscriptions:
        // Written by MDSubscriptionImporter; a sales import reads nothing in it.
        result.status = Unreadable;
        result.error = QStringLiteral("The file is a subscription report, not a sales report");
        break;
    case MDParsedReport::Status::DatesOutOfRange: result.status = DatesOutOfRange; break;
    }
    result.error = report.error();
    result.layout = report.layout();
    result.beginDate = report.beginDate();
    result.endDate = report.endDate();
    result.linesSkipped = report.linesSkipped();
    result.linesTooShort = report.linesTooShort();
    result.linesRefused = report.linesRefused();
    return result;
}

QString MDImportResult::skippedText() const
{
    if (linesSkipped <= 0)
        return QString();
    // The too-few-columns count is kept apart from the refusal tally and is put first. For
    // example, 3 skipped with 1 too short gives "3 lines skipped: " and then that reason ahead of
    // the refusals.
    QList<QPair<QString, qint64>> reasons = linesRefused.entries();
    if (linesTooShort > 0)
        reasons.prepend({QStringLiteral("too few columns"), linesTooShort});
    return QStringLiteral("%1 %2 skipped: %3")
        .arg(linesSkipped)
        .arg(linesSkipped == 1 ? QStringLiteral("line") : QStringLiteral("lines"), MDRowRules::Tally::join(reasons));
}

MDImportResult MDImportResult::databaseError(const QString &detail)
{
    // Nothing of the report is copied in, because the transaction undoes everything the file
    // wrote.
    MDImportResult result;
    result.status = DatabaseError;
    result.error = QStringLiteral("The report could not be imported, nothing was changed: %1").arg(detail);
    return result;
}

MDReportImporter::MDReportImporter(sqlite3 *db)
    : m_db(db)
{
}

MDReportImporter::~MDReportImporter() = default;

bool MDReportImporter::prepare(QString *error)
{
    // The statements are prepared once and then reused for every later file of this importer.
    if (m_prepared)
        return true;
    m_remove = SqlStatement(m_db, "DELETE FROM sales WHERE apple_id = ? AND date >= ? AND date <= ?");
    m_insert = SqlStatement(m_db,
                            "INSERT INTO sales (developer, application_name, application_id, apple_id, "
                            "type_id, units, currency_code, country_code, price, royalty, date, "
                            "royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, "
                            "royalty_in_aud, royalty_in_cad) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    m_existing = SqlStatement(m_db, "SELECT account FROM applications WHERE id = ?");
    m_upsert = SqlStatement(m_db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, ?)");
    // If any statement failed to prepare, all four are dropped and m_prepared stays false, so the
    // next call tries again.
    for (const SqlStatement *statement : {&m_remove, &m_insert, &m_existing, &m_upsert}) {
        if (!statement->isValid()) {
            *error = statement->errorMessage();
            m_remove = SqlStatement();
            m_insert = SqlStatement();
            m_existing = SqlStatement();
            m_upsert = SqlStatement();
            return false;
        }
    }
    m_prepared = true;
    return true;
}

void MDReportImporter::resetStatements()
{
    m_remove.reset();
    m_insert.reset();
    m_existing.reset();
    m_upsert.reset();
}

MDTierTable &MDReportImporter::tiers(int version)
{
    // One table per tier version, built on first use against the same connection and reused for
    // later lines.
    auto &table = m_tiers[version];
    if (!table)
        table = std::make_shared<MDTierTable>(m_db, version);
    return *table;
}

MDImportResult MDReportImporter::importFile(const QString &path, const QString &account)
{
    return importReport(MDParsedReport::parseFile(path), account);
}

MDImportResult MDReportImporter::importData(const QByteArray &data, const QString &account)
{
    return importReport(MDParsedReport::parse(data), account);
}

MDImportResult MDReportImporter::importReport(const MDParsedReport &report, const QString &account)
{
    // A report that did not parse answers with its status without opening a transaction.
    if (report.status() != MDParsedReport::Status::Parsed)
        return MDImportResult::of(report);
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return MDImportResult::databaseError(transaction.error());
    forgetTiers(); // read within this file's transaction
    MDImportResult result = write(report, account);
    // A DatabaseError from write skips the commit.
    if (result.status == MDImportResult::Imported && !transaction.commit())
        return MDImportResult::databaseError(transaction.error());
    return result; // a failed write is rolled back as the transaction leaves the scope
}

MDImportResult MDReportImporter::write(const MDParsedReport &report, const QString &account)
{
    MDImportResult result = MDImportResult::of(report);
    if (report.status() != MDParsedReport::Status::Parsed)
        return result;

    QString failure;
    if (!prepare(&failure)) {
        resetStatements();
        return MDImportResult::databaseError(failure);
    }
    // Dates are written as yyyy-MM-dd text, so the DELETE's text range follows day order. For
    // example, a report from 2024-03-01 to 2024-03-07 removes rows dated "2024-03-01" through
    // "2024-03-07" inclusive.
    const QByteArray beginText = report.beginDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray endText = report.endDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    // Removal comes before insertion, so importing the same file again replaces its rows instead
    // of doubling them.
    removeRows(report, beginText, endText, &failure);
    if (failure.isEmpty())
        insertLines(report, beginText, &result.linesImported, &failure);
    if (failure.isEmpty())
        registerProducts(report, account, &failure);

    // Nothing may stay bound to the report's bytes, nor keep a read open.
    resetStatements();
    if (!failure.isEmpty())
        return MDImportResult::databaseError(failure);
    result.status = MDImportResult::Imported;
    return result;
}

void MDReportImporter::removeRows(const MDParsedReport &report, const QByteArray &beginText, const QByteArray &endText,
                                  QString *failure)
{
    for (const std::string_view &appleId : report.appleIds()) {
        m_remove.reset();
        m_remove.bindUnowned(1, appleId);
        m_remove.bindUnowned(2, beginText);
        m_remove.bindUnowned(3, endText);
        m_remove.exec();
        if (!noteFailure(m_remove, failure))
            break;
    }
}

void MDReportImporter::insertLines(const MDParsedReport &report, const QByteArray &beginText, int *linesImported,
                                   QString *failure)
{
    // The tier version is chosen once, for the whole file, by its begin day. For example, a report
    // beginning 2012-02-15 uses version 2.
    MDTierTable &tierTable = tiers(MDReportFormat::tierVersionForDay(report.beginDate()));
    for (const MDReportLine &l : report.lines()) {
        m_insert.reset();
        m_insert.bindUnowned(1, l.developer);
        m_insert.bindUnowned(2, l.name);
        m_insert.bindUnowned(3, l.vendorId);
        m_insert.bindUnowned(4, l.appleId);
        m_insert.bindUnowned(5, l.typeCode);
        m_insert.bind(6, l.units);
        m_insert.bindUnowned(7, l.currency);
        m_insert.bindUnowned(8, l.country);
        m_insert.bind(9, l.price);
        m_insert.bind(10, l.royalty);
        // Each line is stored under the report's begin day, whatever the end day is.
        m_insert.bindUnowned(11, beginText);
        const MDTierTable::Conversion conversion = tierTable.conversion(l.currency, l.royalty);
        // The six converted royalties fill parameters 12 to 17, in column order from
        // royalty_in_usd to royalty_in_cad.
        for (int c = 0; c < 6; ++c)
            m_insert.bind(12 + c, conversion[size_t(c)]);
        m_insert.exec();
        if (!noteFailure(m_insert, failure))
            break;
        // A line is counted only after its insert succeeds, so on a failure the count stops at the
        // line before.
        ++*linesImported;
    }
}

void MDReportImporter::registerProducts(const MDParsedReport &report, const QString &account, QString *failure)
{
    // Every line rewrites its product; only the last line of each product decides the
    // final row, and a manual import keeps the account the product had before the file.
    for (const MDReportProduct &p : report.products()) {
        // A null account is stored as an empty string, the same value an empty account gives.
        QString productAccount = account.isNull() ? QStringLiteral("") : account;
        // Only a manual import looks up the product's existing account. If there is no row, or the
        // account is null, the empty account stays; a failed step is still caught by noteFailure.
        if (account.isEmpty()) {
            m_existing.reset();
            m_existing.bind(1, p.id);
            if (m_existing.next() && !m_existing.columnIsNull(0))
                productAccount = m_existing.columnText(0);
            else if (!noteFailure(m_existing, failure))
                break;
        }
        m_upsert.reset();
        m_upsert.bind(1, p.id);
        m_upsert.bindUnowned(2, p.name);
        m_upsert.bind(3, MDReportFormat::productType(p.typeCode));
        m_upsert.bind(4, productAccount);
        m_upsert.exec();
        if (!noteFailure(m_upsert, failure))
            break;
    }
}
