#pragma once

#include "storage/mdrowrules.h"

#include <QDate>
#include <QString>

#include <atomic>

#include <sqlite3.h>

class SqlStatement;

// Merges another copy of the database (read only) into the local one, table by table. Only rows
// the import would take come over: a sale, review, rating or rank that fails MDRowRules (units
// out of range, a day after tomorrow, a rank 0 ...) is left out and counted, whoever wrote it.
// - sales by (day, product): a product's day that has no local row takes every row of that
//   product and day from the copy; days already held locally stay as they are;
// - reviews are added when the local database lacks them (the same store review id, or for
//   reviews without one the same store, product, title and name); of a review both hold, the
//   later reply (or deletion of it) wins;
// - ranks are added when the local database lacks them (compared NULL-safely);
// - ratings: one per store and product, the later date wins;
// - products: the copy's name, type and account win, except where the copy's value is empty
//   and the local one is not.
// Nothing is ever deleted locally and nothing is written to the copy. Writes go through the
// process's writer lock in transactions of whole units (sales: whole days), with the look-up for
// local rows inside the transaction, so a merge that is stopped leaves whole units and running it
// again completes it; merging the same copy again changes nothing.
class MDSyncData
{
public:
    struct Counts
    {
        qint64 salesRows = 0;    // rows copied
        qint64 salesUnits = 0;   // (day, product) units copied
        qint64 reviews = 0;
        qint64 ratings = 0;      // inserted or updated
        qint64 ranks = 0;
        qint64 applications = 0; // rows of the copy written
        qint64 skippedRows = 0;  // rows of the copy left out for a value out of range
        MDRowRules::Tally refused; // the same rows by fault
        bool complete = true;    // false when a look-up or write failed and rows were left out

        qint64 changes() const { return salesRows + reviews + ratings + ranks + applications; }
        void add(const Counts &other);
        // "3 rows of the shared copy were not merged: units out of range"; empty when none was
        // left out.
        QString notMergedText() const;
    };

    // Both connections stay owned by the caller.
    MDSyncData(sqlite3 *originalDB, sqlite3 *syncDB);
    static MDSyncData initWithOriginalDB(sqlite3 *originalDB, sqlite3 *syncDB)
    {
        return MDSyncData(originalDB, syncDB);
    }

    // Stops between units when set.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancelFlag = flag; }

    // Runs the five table merges in order; false when the merge is incomplete.
    bool startSync();
    void syncSales();
    void syncReviews();
    void syncRatings();
    void syncRanks();
    void syncApplications();

    const Counts &counts() const { return m_counts; }
    // Why the last merge is incomplete: SQLite's message for the first look-up, write or commit
    // that failed ("database or disk is full"); empty when none did.
    const QString &error() const { return m_error; }

    // Local queries: first and last sale day ("yyyy-MM-dd"; today without sales) and the
    // number of local rows of a day.
    QString minSalesDate() const;
    QString maxSalesDate() const;
    int salesForDate(const QString &day) const;

private:
    class Batch;

    bool isCanceled() const { return m_cancelFlag && m_cancelFlag->load(); }
    // Marks the merge incomplete, keeping the first reason: the text, or db's last message.
    void fail(const QString &reason);
    void fail(sqlite3 *db);
    bool copyHasTable(const char *name) const;
    // The copy's rows of a table in MDRowRules' column order, then the columns more names.
    QString selectFromCopy(MDRowRules::Table table, const char *more = nullptr) const;
    // Whether the copy's current row may come over; counts it when not.
    bool accepts(MDRowRules::Table table, sqlite3_stmt *row);
    // The same for a fault found otherwise.
    bool accepts(MDRowRules::Fault fault);
    // Steps to the copy's next row inside a batch of writes; false at the end of the rows, on a
    // cancel, or when a batch could not be committed or begun (the merge then failed).
    bool nextRow(SqlStatement &rows, Batch &batch);
    // Inserts the copy's rows of the table that the local database lacks: exists looks up the
    // first keyColumns of a row (in MDRowRules' column order) NULL-safely. Counted in *copied.
    void copyMissingRows(MDRowRules::Table table, const char *exists, int keyColumns, qint64 *copied);

    sqlite3 *m_originalDB = nullptr;
    sqlite3 *m_syncDB = nullptr;
    const std::atomic<bool> *m_cancelFlag = nullptr;
    Counts m_counts;
    QString m_error;
    QDate m_today;
};
