#pragma once

#include "mdparsedreport.h"
#include "mdtiertable.h"

#include "storage/sqlstatement.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

#include <memory>

#include <sqlite3.h>

// What one report file's import did.
struct MDImportResult
{
    enum Status {
        Imported,        // the file's lines replaced the products' rows of its period
        Empty,           // no data line: nothing changed
        Unreadable,      // missing, unreadable, damaged gzip or not UTF-8 text: nothing changed
        UnreadableDates, // the first data line's dates fit neither layout: nothing changed
        DatabaseError,   // a statement failed: rolled back, nothing changed
        DatesOutOfRange, // dated before the store's first reports or after tomorrow: nothing changed
    };
    Status status = Unreadable;
    int linesImported = 0;
    // Data lines left out, the rest imported: all of them, those with fewer columns than their
    // layout reads, and those with a value out of range (by fault).
    int linesSkipped = 0;
    int linesTooShort = 0;
    MDRowRules::Tally linesRefused;
    MDReportFormat::LayoutName layout = MDReportFormat::LayoutName::None; // once the dates were read
    QDate beginDate;    // the period, once the dates were read
    QDate endDate;
    QString error;      // a sentence for the user when not ok()

    bool ok() const { return status == Imported || status == Empty; }
    // "1 line skipped: units out of range", "3 lines skipped: too few columns (1), units out of
    // range (2)"; empty when none was.
    QString skippedText() const;

    // The outcome of a report that was not parsed (Empty, Unreadable, dates), or the
    // period and counts of one that was, before anything is written.
    static MDImportResult of(const MDParsedReport &report);
    // A write that failed; nothing of the file was kept.
    static MDImportResult databaseError(const QString &detail);
};

// Writes parsed report files into the database: the file's products lose their rows over the
// file's period, one `sales` row is written per line with the royalty converted through the
// price tiers (read once per transaction into memory), and each product is registered.
// Every file is all or nothing: importFile() runs it in a write transaction of its own;
// write() runs inside the caller's MDWriteTransaction, which the caller rolls back when the
// file failed. Statements are prepared once and kept for the importer's life.
// Not thread-safe: one importer per job, on the thread that holds the write transaction.
class MDReportImporter
{
public:
    explicit MDReportImporter(sqlite3 *db);
    ~MDReportImporter();
    MDReportImporter(const MDReportImporter &) = delete;
    MDReportImporter &operator=(const MDReportImporter &) = delete;

    // Parses, then writes in one transaction of its own.
    MDImportResult importFile(const QString &path, const QString &account);
    MDImportResult importData(const QByteArray &data, const QString &account);
    MDImportResult importReport(const MDParsedReport &report, const QString &account);

    // Writes a parsed report (status Parsed) inside the write transaction the calling thread
    // holds. A DatabaseError leaves statements written before it in that transaction: the
    // caller must roll it back.
    MDImportResult write(const MDParsedReport &report, const QString &account);
    // Forgets the tier tables read so far; call when a new transaction begins.
    void forgetTiers() { m_tiers.clear(); }

private:
    bool prepare(QString *error);
    void resetStatements();
    MDTierTable &tiers(int version);
    // The steps of write(), each noting the first failing statement in failure: the file's
    // products lose their rows over its period, its lines are written, its products registered.
    void removeRows(const MDParsedReport &report, const QByteArray &beginText, const QByteArray &endText,
                    QString *failure);
    void insertLines(const MDParsedReport &report, const QByteArray &beginText, int *linesImported, QString *failure);
    void registerProducts(const MDParsedReport &report, const QString &account, QString *failure);

    sqlite3 *m_db;
    bool m_prepared = false;
    SqlStatement m_remove;
    SqlStatement m_insert;
    SqlStatement m_existing;
    SqlStatement m_upsert;
    QHash<int, std::shared_ptr<MDTierTable>> m_tiers;
};
