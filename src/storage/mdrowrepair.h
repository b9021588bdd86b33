#pragma once

#include "mdrowrules.h"

#include <QDate>
#include <QString>

#include <array>

#include <sqlite3.h>

// Finds the stored rows of sales, reviews, ratings and ranks that MDRowRules refuses (merged or
// imported before those rules held, or written by another program) and sets them aside: each
// moves, unchanged, into a table of its own beside its table ("sales_set_aside" ...: the
// checked columns, then `reason` and `set_aside_on`). Nothing is deleted, and the figures no
// longer read them.
class MDRowRepair
{
public:
    struct Findings
    {
        std::array<MDRowRules::Tally, MDRowRules::tableCount> tables; // by table, by fault
        QString error; // SQLite's words when the rows could not be read or moved

        bool ok() const { return error.isEmpty(); }
        qint64 total() const;
        // "2 sales rows (units out of range), 1 rank record (place out of range)".
        QString text() const;
    };

    // The name of a table's set-aside table.
    static QString setAsideTable(MDRowRules::Table table);
    // Creates the set-aside tables that are missing; false with SQLite's message.
    static bool createTables(sqlite3 *db, QString *error = nullptr);

    // Counts the rows that repair() would set aside; writes nothing.
    static Findings check(sqlite3 *db, const QDate &today = QDate::currentDate());
    // Sets them aside, all or none: inside the write transaction the calling thread holds (a
    // schema step), or in one of its own.
    static Findings repair(sqlite3 *db, const QDate &today = QDate::currentDate());
    // Rows set aside so far, by table; -1 where the table is missing.
    static std::array<qint64, MDRowRules::tableCount> setAsideCounts(sqlite3 *db);

    // "sales row" / "sales rows", "review" / "reviews" ...
    static QString rowNoun(MDRowRules::Table table, qint64 count);

private:
    MDRowRepair() = delete;
};
