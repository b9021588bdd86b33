#pragma once

#include <QString>

#include <sqlite3.h>

// The summary tables of the sales rows, which the figures read instead of the rows themselves:
//
// - "sales_by_day": per day, the row count, the four unit figures, the revenue in the six display
//   currencies and the revenue group's part of it (what every figure over all products reads);
// - "sales_by_day_product": per day and product, the row count, the four unit figures (total,
//   updates, refunds, sales) and the revenue in the six display currencies;
// - "sales_by_day_country": per day, country and report currency, the same, plus the revenue of
//   the revenue group in the six display currencies and the proceeds of the revenue group in the
//   report currency, and the count of the revenue group's rows.
//
// Amounts are integers of millionths (units × the per-unit amount rounded to six places, which
// the stored amounts are already), so sums are exact and the same in whatever order rows came
// and went: a figure equals, to the cent, what the grouped statement over the rows gives.
//
// Triggers on `sales` mark the days every write touches, whoever writes (import, merge,
// conversion, updater, another program), in "sales_summary_dirty"; the end of the write
// transaction (MDWriteTransaction::commit) sums those days again from the rows, in one pass over
// them read through "sales_date_index", inside the same transaction. A day is present
// exactly when it has rows. Text keys keep a NULL as ''.
//
// "sales_summary_state" says whether the tables can be trusted: they are Current, or Stale (made
// by a schema step over existing rows, found different by the check, or after a row out of the
// import's ranges was written) until rebuild() ran. Days still marked (a writer that did not sum
// them: another program, an older release) make them Stale too, until catchUp() sums them.
// Readers use the rows while the tables are not Current.
class MDSummaryTables
{
public:
    enum class State { Missing, Stale, Current };

    static const char *dayTable() { return "sales_by_day"; }
    static const char *dayProductTable() { return "sales_by_day_product"; }
    static const char *dayCountryTable() { return "sales_by_day_country"; }

    static State state(sqlite3 *db);
    static bool isCurrent(sqlite3 *db) { return state(db) == State::Current; }
    // Whether a write left days marked that are not summed again yet.
    static bool hasMarkedDays(sqlite3 *db);

    // Creates what is missing of the tables, their index, the triggers and the state row; a state
    // row it creates says Stale. False with SQLite's message.
    static bool create(sqlite3 *db, QString *error = nullptr);
    // Marks the tables Stale (the state row is created when missing).
    static bool markStale(sqlite3 *db, QString *error = nullptr);
    // Recomputes the tables from the rows and marks them Current (Stale while a row lies outside
    // what the import and merge accept): inside the write transaction the calling thread holds,
    // or in one of its own. All or nothing.
    static bool rebuild(sqlite3 *db, QString *error = nullptr);
    // Sums the marked days again and clears the marks, inside the write transaction the caller
    // holds. All or nothing; true when nothing is marked or the file has no summaries.
    static bool settle(sqlite3 *db, QString *error = nullptr);
    // Lays the table per day and product out by product first (its sums kept when Current), as
    // files whose summaries were made before the table per day held them by day first.
    static bool rekeyDayProductTable(sqlite3 *db, QString *error = nullptr);
    // Fills the day table from the table per day and country, inside the caller's transaction (a
    // file whose summaries were kept before the day table existed).
    static bool fillDayTable(sqlite3 *db, QString *error = nullptr);
    // What a start does with summaries not Current: sums the marked days when that is all they
    // lack, or rebuilds them.
    static bool catchUp(sqlite3 *db, QString *error = nullptr);

    // What a recomputation from the rows would change: keys of each table whose stored figures
    // differ from the rows' (including keys missing on either side). -1 where it could not be
    // told, with `error` set.
    struct Differences
    {
        qint64 day = -1;
        qint64 dayProduct = -1;
        qint64 dayCountry = -1;
        QString error;

        bool ok() const { return error.isEmpty(); }
        qint64 total() const { return qMax<qint64>(0, day) + qMax<qint64>(0, dayProduct) + qMax<qint64>(0, dayCountry); }
        // "2 day summaries, 3 day and product summaries, 1 day and country summary".
        QString text() const;
    };
    static Differences check(sqlite3 *db);

    // The statements create() runs for the tables and triggers (the template database carries
    // the same objects).
    static QString schemaSql();

    // Amounts are stored in millionths.
    static constexpr double amountScale = 1000000.0;

private:
    enum class Days { All, Marked };
    static bool resum(sqlite3 *db, Days days, QString *error);

    MDSummaryTables() = delete;
};
