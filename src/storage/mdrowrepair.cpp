/*
 * Finds rows of sales, reviews, ratings and ranks that MDRowRules refuses, and either counts them
 * (check) or moves them into matching set-aside tables with the reason and the day (repair). Both
 * walk kTables in the same order and run each row through MDRowRules::checkRow via findRefused.
 * Repair works under a savepoint, so a failure anywhere undoes every move, and it opens its own
 * write transaction unless the current thread already holds one. A failed repair reports no
 * counts, only its error.
 */
#include "mdrowrepair.h"

#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace {

using Table = MDRowRules::Table;
using Fault = MDRowRules::Fault;

// Fixes the order tables are scanned, moved and listed in Findings::text.
constexpr Table kTables[] = {Table::Sales, Table::Reviews, Table::Ratings, Table::Ranks};

// Each set-aside table: the checked columns with their tables' declared types (so every value
// keeps the type it had), then why and when.
const char *const kCreateTables =
    "CREATE TABLE IF NOT EXISTS sales_set_aside (developer TEXT, application_name TEXT, application_id TEXT, "
    "apple_id TEXT, type_id TEXT, units INTEGER, currency_code TEXT, country_code TEXT, price REAL, royalty REAL, "
    "date TEXT, royalty_in_usd REAL, royalty_in_eur REAL, royalty_in_gbp REAL, royalty_in_jpy REAL, "
    "royalty_in_aud REAL, royalty_in_cad REAL, reason TEXT, set_aside_on TEXT);\n"
    "CREATE TABLE IF NOT EXISTS reviews_set_aside (store_id INTEGER, application_id INTEGER, title TEXT, name TEXT, "
    "text TEXT, rating INTEGER, version TEXT, date TEXT, is_new INTEGER, reason TEXT, set_aside_on TEXT);\n"
    "CREATE TABLE IF NOT EXISTS ratings_set_aside (store_id INTEGER, application_id INTEGER, stars_5 INTEGER, "
    "stars_4 INTEGER, stars_3 INTEGER, stars_2 INTEGER, stars_1 INTEGER, average REAL, date TEXT, reason TEXT, "
    "set_aside_on TEXT);\n"
    "CREATE TABLE IF NOT EXISTS ranks_set_aside (store_id INTEGER, category_id INTEGER, application_id INTEGER, "
    "pop_id INTEGER, date TEXT, place INTEGER, reason TEXT, set_aside_on TEXT);";

// One refused row: its rowid, so the copy and the delete can find it again after the scan, and its
// fault, which gives the stored reason.
struct Refused
{
    qint64 rowid;
    Fault fault;
};

// Every refused row of the table, in rowid order; false with SQLite's message.
bool findRefused(sqlite3 *db, Table table, const QDate &today, QList<Refused> *found, QString *error)
{
    // The row key after the checked columns, which the rules read from column 0 on.
    SqlStatement rows(db, QStringLiteral("SELECT %1, rowid FROM %2 ORDER BY rowid")
                              .arg(QLatin1String(MDRowRules::columns(table)), QLatin1String(MDRowRules::tableName(table))));
    // rowid is selected right after the checked columns, so its index equals their count: with
    // nine checked columns, rowid is column 9.
    const int key = MDRowRules::columnCount(table);
    while (rows.next()) {
        // The rules read the current row straight from the statement handle.
        const Fault fault = MDRowRules::checkRow(table, rows.handle(), today);
        if (fault != Fault::None)
            found->append({rows.columnInt64(key), fault});
    }
    // Checked after the loop: a scan that stopped on an error returns false with SQLite's message,
    // while an empty table returns true with nothing found.
    if (rows.hasFailed() || !rows.isValid()) {
        *error = rows.errorMessage();
        return false;
    }
    return true;
}

} // namespace

qint64 MDRowRepair::Findings::total() const
{
    qint64 sum = 0;
    // Sums every table's tally.
    for (const MDRowRules::Tally &tally : tables)
        sum += tally.total();
    return sum;
}

QString MDRowRepair::Findings::text() const
{
    QStringList parts;
    for (Table table : kTables) {
        const MDRowRules::Tally &tally = tables[size_t(table)];
        // Tables with nothing refused are left out, so empty findings give an empty text; a found
        // table reads like "3 reviews (" followed by its tally's reasons and ")".
        if (const qint64 n = tally.total())
            parts << QStringLiteral("%1 %2 (%3)").arg(n).arg(rowNoun(table, n), tally.reasons());
    }
    return parts.join(QStringLiteral(", "));
}

QString MDRowRepair::rowNoun(MDRowRules::Table table, qint64 count)
{
    // Only exactly 1 takes the singular; 0 reads as plural.
    const bool one = count == 1;
    switch (table) {
    case Table::Sales: return one ? QStringLiteral("sales row") : QStringLiteral("sales rows");
    case Table::Reviews: return one ? QStringLiteral("review") : QStringLiteral("reviews");
    case Table::Ratings: return one ? QStringLiteral("rating") : QStringLiteral("ratings");
    case Table::Ranks: return one ? QStringLiteral("rank record") : QStringLiteral("rank records");
    }
    // Reached only for a Table value outside the enum.
    return QString();
}

QString MDRowRepair::setAsideTable(MDRowRules::Table table)
{
    // Must give the names kCreateTables creates, since repair and setAsideCounts address those
    // tables by this name.
    return QLatin1String(MDRowRules::tableName(table)) + QStringLiteral("_set_aside");
}

bool MDRowRepair::createTables(sqlite3 *db, QString *error)
{
    // One call runs all four CREATE statements; IF NOT EXISTS lets repeated calls pass.
    if (sqlite3_exec(db, kCreateTables, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // The error output is optional here.
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

// Writes nothing; stops at the first table that fails, keeping the counts of the tables already
// scanned along with the error.
MDRowRepair::Findings MDRowRepair::check(sqlite3 *db, const QDate &today)
{
    Findings findings;
    for (Table table : kTables) {
        QList<Refused> refused;
        if (!findRefused(db, table, today, &refused, &findings.error))
            return findings;
        for (const Refused &row : refused)
            findings.tables[size_t(table)].add(row.fault);
    }
    return findings;
}

MDRowRepair::Findings MDRowRepair::repair(sqlite3 *db, const QDate &today)
{
    Findings findings;
    // The day text stored in each moved row's set_aside_on column.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Shared by both transaction paths; reports whether every move and the final release
    // succeeded.
    const auto move = [&]() {
        if (!createTables(db, &findings.error))
            return false;
        // All or none, also inside a transaction the caller holds.
        if (!sqlExec(db, "SAVEPOINT set_aside")) {
            findings.error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        bool moved = true;
        for (Table table : kTables) {
            QList<Refused> refused;
            // Each table is scanned inside the savepoint, right before its rows are moved.
            if (!findRefused(db, table, today, &refused, &findings.error)) {
                moved = false;
                break;
            }
            const QLatin1String columns(MDRowRules::columns(table));
            const QLatin1String name(MDRowRules::tableName(table));
            // Copies the checked columns by rowid with the reason and the day; for reviews it
            // fills reviews_set_aside from reviews.
            SqlStatement copy(db, QStringLiteral("INSERT INTO %1 (%2, reason, set_aside_on) SELECT %2, ?, ? FROM %3 WHERE rowid = ?")
                                      .arg(setAsideTable(table), columns, name));
            SqlStatement remove(db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(name));
            for (const Refused &row : refused) {
                // Each statement is prepared once per table and reset before its binds for every
                // row.
                copy.reset();
                copy.bind(1, MDRowRules::reason(row.fault));
                copy.bind(2, day);
                copy.bind(3, row.rowid);
                remove.reset();
                remove.bind(1, row.rowid);
                // The copy runs first and short-circuits the delete when it fails, so no row is
                // deleted without its copy.
                if (!copy.exec() || !remove.exec()) {
                    // Takes the message of whichever statement failed.
                    findings.error = copy.hasFailed() || !copy.isValid() ? copy.errorMessage() : remove.errorMessage();
                    moved = false;
                    break;
                }
                // Counted only after both the copy and the delete succeeded.
                findings.tables[size_t(table)].add(row.fault);
            }
            if (!moved)
                break;
        }
        if (!moved) {
            // Undoes every move since the savepoint, then releases it so it does not stay open in
            // the outer transaction; the counts are cleared because nothing was moved.
            sqlExec(db, "ROLLBACK TO set_aside");
            sqlExec(db, "RELEASE set_aside");
            findings.tables = {};
            return false;
        }
        // Releasing merges the moves into the enclosing transaction, which still has to commit
        // them.
        return sqlExec(db, "RELEASE set_aside");
    };
    // The thread's own write transaction is already open: the moves join it and committing is left
    // to its holder.
    if (MDWriteTransaction::isHeldByCurrentThread()) {
        // The result is not used here; failures reach the caller through findings.error.
        move();
    } else {
        MDWriteTransaction transaction(db);
        // The transaction could not be started, so nothing was moved.
        if (!transaction.isActive())
            findings.error = transaction.error();
        else if (move() && !transaction.commit())
            findings.error = transaction.error();
    }
    // Any recorded error clears the counts, so a failed repair reports nothing moved.
    if (!findings.ok())
        findings.tables = {};
    return findings;
}

std::array<qint64, MDRowRules::tableCount> MDRowRepair::setAsideCounts(sqlite3 *db)
{
    // A table whose count query returns no row reads as -1.
    std::array<qint64, MDRowRules::tableCount> counts{};
    for (Table table : kTables) {
        SqlStatement count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(setAsideTable(table)));
        counts[size_t(table)] = count.next() ? count.columnInt64(0) : -1;
    }
    return counts;
}
