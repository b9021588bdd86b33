#include "mdsummarytables.h"

#include "mdproducttypes.h"
#include "mdrowrules.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include <QStringList>

namespace {

using Group = MDProductTypes::Group;

const char *const kCurrencies[] = {"usd", "eur", "gbp", "jpy", "aud", "cad"};

// One summed column: its name and the value a sales row adds to it, written for the row
// `p` ("s" in the grouped statements that sum the days).
struct Column
{
    QString name;
    QString value;
};

QString amount(const QString &p, const QString &column)
{
    return QStringLiteral("IFNULL(%1.units * CAST(round(%1.%2 * 1000000) AS INTEGER), 0)").arg(p, column);
}

// Whether the row's type code is in the group. Spelled as comparisons, not as `IN (...)`: the
// grouped statements that sum a day run faster so.
QString typeIn(const QString &p, Group group)
{
    QStringList tests;
    for (const QString &code : MDProductTypes::codes(group))
        tests << QStringLiteral("%1.type_id = '%2'").arg(p, code);
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QList<Column> figureColumns(const QString &p)
{
    QList<Column> columns = {
        {QStringLiteral("total"), QStringLiteral("IFNULL(ABS(%1.units), 0)").arg(p)},
        {QStringLiteral("updates"), QStringLiteral("CASE WHEN %2 THEN IFNULL(%1.units, 0) ELSE 0 END").arg(p, typeIn(p, Group::Update))},
        {QStringLiteral("refunds"), QStringLiteral("CASE WHEN %1.units < 0 THEN ABS(%1.units) ELSE 0 END").arg(p)},
        {QStringLiteral("sales"),
         QStringLiteral("CASE WHEN %2 AND %1.royalty > 0.0 AND %1.units > 0 THEN %1.units ELSE 0 END").arg(p, typeIn(p, Group::Sale))},
    };
    for (const char *currency : kCurrencies) {
        const QString column = QStringLiteral("royalty_in_") + QLatin1String(currency);
        columns << Column{column, amount(p, column)};
    }
    return columns;
}

// The revenue group's amounts, only kept by day and country.
QList<Column> groupColumns(const QString &p)
{
    const QString revenue = typeIn(p, Group::Revenue);
    QList<Column> columns;
    for (const char *currency : kCurrencies) {
        const QString column = QStringLiteral("royalty_in_") + QLatin1String(currency);
        columns << Column{QStringLiteral("group_") + column,
                          QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(revenue, amount(p, column))};
    }
    // Whether a key has rows of the group at all: a figure of the group lists only those.
    columns << Column{QStringLiteral("group_rows"), QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(revenue)};
    columns << Column{QStringLiteral("group_proceeds"),
                      QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(revenue, amount(p, QStringLiteral("royalty")))};
    return columns;
}

struct Table
{
    const char *name;
    QStringList keys; // sales columns
    bool group;

    QList<Column> columns(const QString &p) const
    {
        QList<Column> all = figureColumns(p);
        if (group)
            all << groupColumns(p);
        return all;
    }
};

const QList<Table> &tables()
{
    static const QList<Table> list = {
        {MDSummaryTables::dayProductTable(), {QStringLiteral("date"), QStringLiteral("apple_id")}, false},
        {MDSummaryTables::dayCountryTable(),
         {QStringLiteral("date"), QStringLiteral("country_code"), QStringLiteral("currency_code")},
         true},
    };
    return list;
}

QString createTable(const Table &table)
{
    QStringList parts;
    for (const QString &key : table.keys)
        parts << key + QStringLiteral(" TEXT NOT NULL");
    parts << QStringLiteral("rows INTEGER NOT NULL");
    for (const Column &c : table.columns(QStringLiteral("s")))
        parts << c.name + QStringLiteral(" INTEGER NOT NULL");
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.keys.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2) WITHOUT ROWID").arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

QString keyOf(const QString &p, const QString &key)
{
    return QStringLiteral("IFNULL(%1.%2, '')").arg(p, key);
}

// The statement that computes a table from the rows (those `where` picks, all without it).
QString recompute(const Table &table, const QString &where = QString())
{
    QStringList selected;
    for (const QString &key : table.keys)
        selected << keyOf(QStringLiteral("s"), key) + QStringLiteral(" AS ") + key;
    selected << QStringLiteral("COUNT(*)");
    for (const Column &c : table.columns(QStringLiteral("s")))
        selected << QStringLiteral("IFNULL(SUM(%1), 0)").arg(c.value);
    QStringList positions;
    for (int i = 1; i <= table.keys.size(); ++i)
        positions << QString::number(i);
    return QStringLiteral("SELECT %1 FROM sales s %2 GROUP BY %3")
        .arg(selected.join(QStringLiteral(", ")), where, positions.join(QStringLiteral(", ")));
}

QString storedColumns(const Table &table)
{
    QStringList names = table.keys;
    names << QStringLiteral("rows");
    for (const Column &c : table.columns(QStringLiteral("s")))
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// Every column of `sales` a figure reads: an update of others leaves the summaries as they are.
const char *const kReadColumns = "date, apple_id, country_code, currency_code, type_id, units, royalty, royalty_in_usd, "
                                 "royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad";

// A row no import or merge lets in (units not a whole number in range, an amount whose product
// with the units leaves what the integer millionths can hold) makes the sums of the rows what
// they are, failing or not, and the tables cannot follow: they are marked Stale, and the figures
// read the rows until a rebuild can sum them.
QString unbounded(const QString &p)
{
    QStringList tests = {QStringLiteral("typeof(%1.units) NOT IN ('integer', 'null')").arg(p),
                         QStringLiteral("abs(%1.units) > %2").arg(p).arg(MDRowRules::maxUnits)};
    QStringList amounts = {QStringLiteral("royalty")};
    for (const char *currency : kCurrencies)
        amounts << QStringLiteral("royalty_in_") + QLatin1String(currency);
    for (const QString &amount : amounts)
        tests << QStringLiteral("abs(%1.%2) > %3 OR abs(%1.units * %1.%2) > 9.0e12").arg(p, amount).arg(MDRowRules::maxAmount, 0, 'f', 0);
    return tests.join(QStringLiteral(" OR "));
}

QStringList schemaStatements()
{
    QStringList statements;
    for (const Table &table : tables())
        statements << createTable(table) + QLatin1Char(';');
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS sales_by_day_product_ad_index ON sales_by_day_product (apple_id, date);");
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS sales_summary_state (id INTEGER PRIMARY KEY CHECK (id = 1), is_current INTEGER NOT NULL);");
    // The days a write touched, until the end of its transaction sums them again.
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS sales_summary_dirty (date TEXT NOT NULL PRIMARY KEY) WITHOUT ROWID;");
    // What the summing of a day reads by.
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS sales_date_index ON sales (date);");
    const auto mark = [](const char *row) {
        return QStringLiteral("INSERT OR IGNORE INTO sales_summary_dirty (date) VALUES (IFNULL(%1.date, '')); ").arg(QLatin1String(row));
    };
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_insert AFTER INSERT ON sales BEGIN %1END;").arg(mark("new"));
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_delete AFTER DELETE ON sales BEGIN %1END;").arg(mark("old"));
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_update AFTER UPDATE OF %1 ON sales BEGIN %2%3END;")
                      .arg(QLatin1String(kReadColumns), mark("old"), mark("new"));
    return statements;
}

bool run(sqlite3 *db, const QString &sql, QString *error)
{
    if (sqlExec(db, sql))
        return true;
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

bool setCurrent(sqlite3 *db, bool current, QString *error)
{
    SqlStatement s(db, "INSERT INTO sales_summary_state (id, is_current) VALUES (1, ?) "
                       "ON CONFLICT (id) DO UPDATE SET is_current = excluded.is_current");
    s.bind(1, current ? 1 : 0);
    if (s.exec())
        return true;
    if (error)
        *error = s.errorMessage();
    return false;
}

} // namespace

QString MDSummaryTables::schemaSql()
{
    return schemaStatements().join(QLatin1Char('\n'));
}

MDSummaryTables::State MDSummaryTables::state(sqlite3 *db)
{
    SqlStatement s(db, "SELECT is_current, (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                       "('sales_summary_insert', 'sales_summary_delete', 'sales_summary_update')), "
                       "EXISTS (SELECT 1 FROM sales_summary_dirty) "
                       "FROM sales_summary_state WHERE id = 1");
    if (!s.isValid())
        return State::Missing;
    if (!s.next())
        return s.hasFailed() ? State::Missing : State::Stale;
    // Without all their triggers the tables fall behind the rows.
    if (s.columnInt(1) != 3)
        return State::Missing;
    // Days marked by a write not summed again (another program's, or an older release's) are
    // behind their rows.
    return s.columnInt(0) == 1 && s.columnInt(2) == 0 ? State::Current : State::Stale;
}

bool MDSummaryTables::create(sqlite3 *db, QString *error)
{
    const bool hadState = SqlStatement(db, "SELECT 1 FROM sales_summary_state").isValid();
    if (!run(db, schemaSql(), error))
        return false;
    if (hadState)
        return true;
    SqlStatement s(db, "INSERT OR IGNORE INTO sales_summary_state (id, is_current) VALUES (1, 0)");
    if (s.exec())
        return true;
    if (error)
        *error = s.errorMessage();
    return false;
}

bool MDSummaryTables::markStale(sqlite3 *db, QString *error)
{
    return MDWriteTransaction::within(db, [&] { return create(db, error) && setCurrent(db, false, error); });
}

bool MDSummaryTables::rebuild(sqlite3 *db, QString *error)
{
    return MDWriteTransaction::within(db, [&] { return create(db, error) && resum(db, Days::All, error); });
}

bool MDSummaryTables::hasMarkedDays(sqlite3 *db)
{
    SqlStatement marked(db, "SELECT EXISTS (SELECT 1 FROM sales_summary_dirty)");
    // A file without the tables (before its update, or a copy being read) has none.
    return marked.isValid() && marked.next() && marked.columnInt(0) == 1;
}

bool MDSummaryTables::settle(sqlite3 *db, QString *error)
{
    return !hasMarkedDays(db) || resum(db, Days::Marked, error);
}

bool MDSummaryTables::catchUp(sqlite3 *db, QString *error)
{
    return MDWriteTransaction::within(db, [&] {
        SqlStatement s(db, "SELECT is_current FROM sales_summary_state WHERE id = 1");
        const bool current = s.next() && s.columnInt(0) == 1;
        if (current && state(db) != State::Missing)
            return resum(db, Days::Marked, error);
        return create(db, error) && resum(db, Days::All, error);
    });
}

bool MDSummaryTables::resum(sqlite3 *db, Days days, QString *error)
{
    if (!sqlExec(db, "SAVEPOINT summary_resum")) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    QString marked = QStringLiteral("s.date IN (SELECT date FROM sales_summary_dirty)");
    // A row without a day is summed under ''.
    SqlStatement undated(db, "SELECT EXISTS (SELECT 1 FROM sales_summary_dirty WHERE date = '')");
    if (undated.next() && undated.columnInt(0) == 1)
        marked += QStringLiteral(" OR s.date IS NULL");
    const bool all = days == Days::All;
    const QString keys = all ? QString() : QStringLiteral("WHERE date IN (SELECT date FROM sales_summary_dirty)");
    const QString rows = all ? QString() : QStringLiteral("WHERE (%1)").arg(marked);
    // Rows the tables cannot follow (their sums may not even be computable) leave them Stale, read
    // around until those rows are gone.
    SqlStatement unfit(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales s %1 %2 (%3))")
                               .arg(rows, all ? QStringLiteral("WHERE") : QStringLiteral("AND"), unbounded(QStringLiteral("s"))));
    bool done = unfit.next();
    if (!done && error)
        *error = unfit.errorMessage();
    const bool fits = done && unfit.columnInt(0) == 0;
    for (const Table &table : tables()) {
        if (!fits)
            break;
        done = done && run(db, QStringLiteral("DELETE FROM %1 %2").arg(QLatin1String(table.name), keys), error)
            && run(db, QStringLiteral("INSERT INTO %1 (%2) %3").arg(QLatin1String(table.name), storedColumns(table), recompute(table, rows)),
                   error);
    }
    // Summing marked days makes nothing current that was not.
    if (all || !fits)
        done = done && setCurrent(db, fits, error);
    done = done && run(db, QStringLiteral("DELETE FROM sales_summary_dirty"), error);
    if (!done)
        sqlExec(db, "ROLLBACK TO summary_resum");
    sqlExec(db, "RELEASE summary_resum");
    return done;
}

MDSummaryTables::Differences MDSummaryTables::check(sqlite3 *db)
{
    Differences differences;
    qint64 *counts[] = {&differences.dayProduct, &differences.dayCountry};
    int i = 0;
    for (const Table &table : tables()) {
        const QString stored = QStringLiteral("SELECT %1 FROM %2").arg(storedColumns(table), QLatin1String(table.name));
        const QString computed = recompute(table);
        const QString keys = table.keys.join(QStringLiteral(", "));
        // A key counts once, whether it is missing, extra or different.
        SqlStatement s(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM (%2 EXCEPT %3) UNION SELECT %1 FROM (%3 EXCEPT %2))")
                               .arg(keys, stored, computed));
        if (!s.next()) {
            differences.error = s.errorMessage().isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : s.errorMessage();
            return differences;
        }
        *counts[i++] = s.columnInt64(0);
    }
    return differences;
}

QString MDSummaryTables::Differences::text() const
{
    QStringList parts;
    const auto add = [&parts](qint64 count, const char *what) {
        if (count > 0)
            parts << QStringLiteral("%1 %2 %3").arg(count).arg(QLatin1String(what), count == 1 ? QStringLiteral("summary") : QStringLiteral("summaries"));
    };
    add(dayProduct, "day and product");
    add(dayCountry, "day and country");
    return parts.join(QStringLiteral(", "));
}
