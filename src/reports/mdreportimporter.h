#pragma once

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
        Unreadable,      // missing, unreadable or not UTF-8 text: nothing changed
        UnreadableDates, // the first data line's dates fit neither layout: nothing changed
        DatabaseError,   // a statement failed: rolled back, nothing changed
    };
    Status status = Unreadable;
    int linesImported = 0;
    // Data lines with fewer columns than their layout reads; left out, the rest imported.
    int linesSkipped = 0;
    char layout = 0;    // 'A' or 'B' once the dates were read
    QDate beginDate;    // the period, once the dates were read
    QDate endDate;
    QString error;      // a sentence for the user when not ok()

    bool ok() const { return status == Imported || status == Empty; }
};

// Writes report files into the database. Each file is all or nothing: it runs in a
// transaction of its own, or inside a batch (begin() … commit()) in the batch's transaction,
// which a failing file rolls back whole (inBatch() turns false; the caller redoes the batch's
// other files). A kill leaves every uncommitted day as it was.
// Statements and tier tables are prepared once and kept for the importer's life, which must
// not outlast a batch's transaction or the tiers it read.
// Not thread-safe; the callers serialise imports on one connection.
class MDReportImporter
{
public:
    explicit MDReportImporter(sqlite3 *db);
    ~MDReportImporter();
    MDReportImporter(const MDReportImporter &) = delete;
    MDReportImporter &operator=(const MDReportImporter &) = delete;

    MDImportResult importFile(const QString &path, const QString &account);
    MDImportResult importData(const QByteArray &data, const QString &account);

    // A batch: the files imported until commit() share one transaction. commit() fails, with
    // nothing of the batch kept, when the commit fails.
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();
    bool inBatch() const { return m_inBatch; }

private:
    bool prepare(QString *error);
    MDTierTable &tiers(int version);

    sqlite3 *m_db;
    bool m_inBatch = false;
    bool m_prepared = false;
    SqlStatement m_remove;
    SqlStatement m_insert;
    SqlStatement m_existing;
    SqlStatement m_upsert;
    QHash<int, std::shared_ptr<MDTierTable>> m_tiers;
};
