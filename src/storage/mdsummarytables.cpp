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
// `p` ("new", "old" in a trigger, "s" in a grouped statement).
struct Column
{
    QString name;
    QString value;
};

QString amount(const QString &p, const QString &column)
{
    return QStringLiteral("IFNULL(%1.units * CAST(round(%1.%2 * 1000000) AS INTEGER), 0)").arg(p, column);
}

// Whether the row's type code is in the group. Spelled as comparisons, not as `IN (...)`: a
// trigger would build the list's look-up table afresh for every row it runs for.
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

// Adds the row `new` to its key.
QString addRow(const Table &table)
{
    QStringList names = table.keys;
    QStringList values;
    for (const QString &key : table.keys)
        values << keyOf(QStringLiteral("new"), key);
    names << QStringLiteral("rows");
    values << QStringLiteral("1");
    QStringList sets = {QStringLiteral("rows = rows + 1")};
    for (const Column &c : table.columns(QStringLiteral("new"))) {
        names << c.name;
        values << c.value;
        sets << QStringLiteral("%1 = %1 + excluded.%1").arg(c.name);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5;")
        .arg(QLatin1String(table.name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
             table.keys.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

// Takes the row `old` away from its key, and the key away when it has no rows left.
QString removeRow(const Table &table)
{
    QStringList match;
    for (const QString &key : table.keys)
        match << QStringLiteral("%1 = %2").arg(key, keyOf(QStringLiteral("old"), key));
    const QString where = match.join(QStringLiteral(" AND "));
    QStringList sets = {QStringLiteral("rows = rows - 1")};
    for (const Column &c : table.columns(QStringLiteral("old")))
        sets << QStringLiteral("%1 = %1 - %2").arg(c.name, c.value);
    return QStringLiteral("DELETE FROM %1 WHERE %2 AND rows <= 1; UPDATE %1 SET %3 WHERE %2;")
        .arg(QLatin1String(table.name), where, sets.join(QStringLiteral(", ")));
}

// The statement that computes a table from the rows.
QString recompute(const Table &table)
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
    return QStringLiteral("SELECT %1 FROM sales s GROUP BY %2")
        .arg(selected.join(QStringLiteral(", ")), positions.join(QStringLiteral(", ")));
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
    QString added;
    QString removed;
    for (const Table &table : tables()) {
        statements << createTable(table) + QLatin1Char(';');
        added += addRow(table) + QLatin1Char(' ');
        removed += removeRow(table) + QLatin1Char(' ');
    }
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS sales_by_day_product_ad_index ON sales_by_day_product (apple_id, date);");
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS sales_summary_state (id INTEGER PRIMARY KEY CHECK (id = 1), is_current INTEGER NOT NULL);");
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_insert AFTER INSERT ON sales BEGIN %1END;").arg(added);
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_delete AFTER DELETE ON sales BEGIN %1END;").arg(removed);
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_update AFTER UPDATE OF %1 ON sales BEGIN %2%3END;")
                      .arg(QLatin1String(kReadColumns), removed, added);
    for (const char *event : {"INSERT", "UPDATE"})
        statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS sales_summary_unbounded_%1 AFTER %2 ON sales WHEN %3 "
                                     "BEGIN UPDATE sales_summary_state SET is_current = 0; END;")
                          .arg(QString::fromLatin1(event).toLower(), QLatin1String(event), unbounded(QStringLiteral("new")));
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
                       "('sales_summary_insert', 'sales_summary_delete', 'sales_summary_update', 'sales_summary_unbounded_insert', "
                       "'sales_summary_unbounded_update')) "
                       "FROM sales_summary_state WHERE id = 1");
    if (!s.isValid())
        return State::Missing;
    if (!s.next())
        return s.hasFailed() ? State::Missing : State::Stale;
    // Without all their triggers the tables fall behind the rows.
    if (s.columnInt(1) != 5)
        return State::Missing;
    return s.columnInt(0) == 1 ? State::Current : State::Stale;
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
    return MDWriteTransaction::within(db, [&] {
        if (!sqlExec(db, "SAVEPOINT summary_rebuild")) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        bool done = create(db, error);
        for (const Table &table : tables()) {
            done = done && run(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table.name)), error)
                && run(db, QStringLiteral("INSERT INTO %1 (%2) %3").arg(QLatin1String(table.name), storedColumns(table), recompute(table)), error);
        }
        // Rows the tables cannot follow leave them Stale, read around until those rows are gone.
        SqlStatement unfit(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM sales s WHERE %1)").arg(unbounded(QStringLiteral("s"))));
        done = done && unfit.next();
        if (!done && error && error->isEmpty())
            *error = unfit.errorMessage();
        done = done && setCurrent(db, unfit.columnInt(0) == 0, error);
        if (!done)
            sqlExec(db, "ROLLBACK TO summary_rebuild");
        sqlExec(db, "RELEASE summary_rebuild");
        return done;
    });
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
