#include "mdsummarytables.h"

#include "mdproducttypes.h"
#include "mdrowrules.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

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

// Which of the revenue group's columns a table keeps besides the figure columns.
enum class GroupColumns {
    None,
    Display,  // the amounts in the display currencies and the row count
    Proceeds, // those, and the proceeds in the report currency (per currency only)
};

struct Table
{
    const char *name;
    QStringList keys; // sales columns
    GroupColumns group;
    // The order of the stored keys: a product's days lie together, read without a look-up each.
    QString primaryKey() const { return keys.size() == 2 ? QStringLiteral("apple_id, date") : keys.join(QStringLiteral(", ")); }

    QList<Column> columns(const QString &p) const
    {
        QList<Column> all = figureColumns(p);
        if (group != GroupColumns::None)
            all << groupColumns(p);
        if (group == GroupColumns::Display)
            all.removeLast();
        return all;
    }
};

// In the order the summing writes them: per day, per day and product, per day and country, and
// then per month and country, from the days'.
const QList<Table> &tables()
{
    static const QList<Table> list = {
        {MDSummaryTables::dayTable(), {QStringLiteral("date")}, GroupColumns::Display},
        {MDSummaryTables::dayProductTable(), {QStringLiteral("date"), QStringLiteral("apple_id")}, GroupColumns::None},
        {MDSummaryTables::dayCountryTable(),
         {QStringLiteral("date"), QStringLiteral("country_code"), QStringLiteral("currency_code")},
         GroupColumns::Proceeds},
        {MDSummaryTables::monthCountryTable(),
         {QStringLiteral("month"), QStringLiteral("country_code"), QStringLiteral("currency_code")},
         GroupColumns::Proceeds},
    };
    return list;
}

// The month a day's key belongs to: "yyyy-MM" of "yyyy-MM-dd", '' of ''.
QByteArray monthOf(const QByteArray &day)
{
    return day.left(7);
}

// Whether a day's key is one the tables can hold: '' (no day) or "yyyy-MM-dd". A date of another
// form would fall into ranges by its text where no month of the month table does.
bool isDayKey(const QByteArray &day)
{
    if (day.isEmpty())
        return true;
    if (day.size() != 10 || day.at(4) != '-' || day.at(7) != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (day.at(i) < '0' || day.at(i) > '9')
            return false;
    }
    return true;
}

QString createTable(const Table &table)
{
    QStringList parts;
    for (const QString &key : table.keys)
        parts << key + QStringLiteral(" TEXT NOT NULL");
    parts << QStringLiteral("rows INTEGER NOT NULL");
    for (const Column &c : table.columns(QStringLiteral("s")))
        parts << c.name + QStringLiteral(" INTEGER NOT NULL");
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey());
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2) WITHOUT ROWID").arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

QString keyOf(const QString &p, const QString &key)
{
    if (key == QLatin1String("month"))
        return QStringLiteral("substr(IFNULL(%1.date, ''), 1, 7)").arg(p);
    return QStringLiteral("IFNULL(%1.%2, '')").arg(p, key);
}

// "1, 2, …, count": a GROUP BY over the first result columns.
QString positions(qsizetype count)
{
    QStringList list;
    for (qsizetype i = 1; i <= count; ++i)
        list << QString::number(i);
    return list.join(QStringLiteral(", "));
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
    return QStringLiteral("SELECT %1 FROM sales s %2 GROUP BY %3").arg(selected.join(QStringLiteral(", ")), where, positions(table.keys.size()));
}

QString storedColumns(const Table &table)
{
    QStringList names = table.keys;
    names << QStringLiteral("rows");
    for (const Column &c : table.columns(QStringLiteral("s")))
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// The statement that fills a table kept per day or month from the table per day and country,
// which keeps every column of theirs: `keys` are its keys' values there, in the table's order.
QString summedFromDays(const Table &table, const QString &keys, const QString &where = QString())
{
    QStringList sums = {keys, QStringLiteral("SUM(rows)")};
    for (const Column &c : table.columns(QStringLiteral("s")))
        sums << QStringLiteral("SUM(%1)").arg(c.name);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 %5 GROUP BY %6")
        .arg(QLatin1String(table.name), storedColumns(table), sums.join(QStringLiteral(", ")),
             QLatin1String(MDSummaryTables::dayCountryTable()), where, positions(table.keys.size()));
}

// Every column of `sales` a figure reads: an update of others leaves the summaries as they are.
const char *const kReadColumns = "date, apple_id, country_code, currency_code, type_id, units, royalty, royalty_in_usd, "
                                 "royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad";

QStringList schemaStatements()
{
    QStringList statements;
    for (const Table &table : tables())
        statements << createTable(table) + QLatin1Char(';');
    // What the summing of a day replaces its products' sums by.
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS sales_by_day_product_date_index ON sales_by_day_product (date);");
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


// The summing of days in one pass over their rows, the same sums as the grouped statements of
// recompute() give (those stay the reference that check() compares with): each row's values are
// worked out here as SQLite works out the columns' expressions, and added into every table's keys
// at once. Reading the rows once, without a sorter, costs a fraction of grouping them twice.
class DaySummer
{
public:
    enum class Outcome { Summed, Unfit, Failed };

    explicit DaySummer(sqlite3 *db) : m_db(db) {}

    // Prepares the statements; `all` empties the tables first.
    Outcome prepare(bool all)
    {
        const char *const columns = "SELECT apple_id, country_code, currency_code, type_id, units, royalty, royalty_in_usd, "
                                    "royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM sales ";
        m_rows = SqlStatement(m_db, QLatin1String(columns) + QLatin1String("WHERE date = ?"));
        m_undatedRows = SqlStatement(m_db, QLatin1String(columns) + QLatin1String("WHERE date = '' OR date IS NULL"));
        for (int t = 0; t < kDayTables; ++t) {
            const Table &table = tables().at(t);
            const QString name = QLatin1String(table.name);
            m_width[t] = int(table.columns(QStringLiteral("s")).size());
            QStringList marks;
            for (qsizetype i = 0; i < table.keys.size() + 1 + m_width[t]; ++i)
                marks << QStringLiteral("?");
            m_delete[t] = SqlStatement(m_db, QStringLiteral("DELETE FROM %1 WHERE date = ?").arg(name));
            m_insert[t] = SqlStatement(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, storedColumns(table), marks.join(QLatin1Char(','))));
            if (!m_delete[t].isValid() || !m_insert[t].isValid())
                return fail(sqlite3_errmsg(m_db));
            if (all && !sqlExec(m_db, QStringLiteral("DELETE FROM %1").arg(name)))
                return fail(sqlite3_errmsg(m_db));
        }
        const Table &months = tables().at(kDayTables);
        m_deleteMonth = SqlStatement(m_db, QStringLiteral("DELETE FROM %1 WHERE month = ?").arg(QLatin1String(months.name)));
        m_insertMonth = SqlStatement(m_db, summedFromDays(months, QStringLiteral("?1, country_code, currency_code"),
                                                          QStringLiteral("WHERE date >= ?2 AND date <= ?3")));
        if (!m_rows.isValid() || !m_undatedRows.isValid() || !m_deleteMonth.isValid() || !m_insertMonth.isValid())
            return fail(sqlite3_errmsg(m_db));
        if (all && !sqlExec(m_db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(months.name))))
            return fail(sqlite3_errmsg(m_db));
        return Outcome::Summed;
    }

    // Replaces the rows of the months of the days summed by the sums of their days.
    Outcome sumMonths()
    {
        for (const QByteArray &month : std::as_const(m_months)) {
            const QByteArray first = month.isEmpty() ? month : month + "-00";
            const QByteArray last = month.isEmpty() ? month : month + "-99";
            m_deleteMonth.reset();
            m_deleteMonth.bindUnowned(1, month);
            if (!m_deleteMonth.exec())
                return fail(m_deleteMonth.errorMessage());
            m_insertMonth.reset();
            m_insertMonth.bindUnowned(1, month);
            m_insertMonth.bindUnowned(2, first);
            m_insertMonth.bindUnowned(3, last);
            if (!m_insertMonth.exec())
                return fail(m_insertMonth.errorMessage());
        }
        return Outcome::Summed;
    }

    // Replaces the day's rows of every table by the sums of its sales rows ('' holds the rows
    // without a day).
    Outcome sumDay(const QByteArray &day)
    {
        if (!isDayKey(day))
            return Outcome::Unfit;
        m_months.insert(monthOf(day));
        m_day = Sums();
        m_products.clear();
        m_countries.clear();
        SqlStatement &rows = day.isEmpty() ? m_undatedRows : m_rows;
        rows.reset();
        if (!day.isEmpty())
            rows.bindUnowned(1, day);
        while (rows.next()) {
            const Outcome added = addRow(rows.handle());
            if (added != Outcome::Summed)
                return added;
        }
        if (rows.hasFailed())
            return fail(rows.errorMessage());
        for (int t = 0; t < kDayTables; ++t) {
            m_delete[t].reset();
            m_delete[t].bindUnowned(1, day);
            if (!m_delete[t].exec())
                return fail(m_delete[t].errorMessage());
        }
        // A day is present exactly when it has rows.
        if (m_day.rows > 0 && !write(0, day, {}, m_day))
            return Outcome::Failed;
        for (auto it = m_products.cbegin(); it != m_products.cend(); ++it) {
            if (!write(1, day, {it.key()}, it.value()))
                return Outcome::Failed;
        }
        for (auto it = m_countries.cbegin(); it != m_countries.cend(); ++it) {
            if (!write(2, day, {it.key().first, it.key().second}, it.value()))
                return Outcome::Failed;
        }
        return Outcome::Summed;
    }

    Outcome fail(const QString &message)
    {
        m_error = message;
        return Outcome::Failed;
    }
    Outcome fail(const char *message) { return fail(QString::fromUtf8(message)); }
    QString error() const { return m_error; }

private:
    // The columns in the tables' order: the figure columns, then the revenue group's.
    static constexpr int kDayTables = 3;
    static constexpr int kColumnCount = 18;
    struct Sums
    {
        qint64 rows = 0;
        std::array<qint64, kColumnCount> values = {};
    };

    // A key column: NULL is kept as ''; a value of another kind than text is no key a table holds.
    static bool keyOf(sqlite3_stmt *s, int column, QByteArray *key)
    {
        const int type = sqlite3_column_type(s, column);
        if (type == SQLITE_NULL) {
            key->clear();
            return true;
        }
        if (type != SQLITE_TEXT)
            return false;
        *key = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
        return true;
    }

    // An amount: unset for NULL; false for a value that is not a number.
    static bool amountOf(sqlite3_stmt *s, int column, std::optional<double> *amount)
    {
        const int type = sqlite3_column_type(s, column);
        if (type == SQLITE_NULL)
            amount->reset();
        else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            *amount = sqlite3_column_double(s, column);
        else
            return false;
        return true;
    }

    // CAST(round(amount * 1000000) AS INTEGER), as SQLite rounds: half away from zero.
    static qint64 millionths(double amount)
    {
        const double r = amount * 1000000.0;
        return qint64(r + (r < 0 ? -0.5 : 0.5));
    }

    // A row no import or merge lets in (units not a whole number in range, an amount whose
    // product with the units leaves what the integer millionths can hold, a key or an amount of
    // another kind than its column's) is Unfit: the tables cannot follow its sums, so they are
    // marked Stale and the figures read the rows until a rebuild can sum them.
    Outcome addRow(sqlite3_stmt *s)
    {
        QByteArray product, country, currency;
        if (!keyOf(s, 0, &product) || !keyOf(s, 1, &country) || !keyOf(s, 2, &currency))
            return Outcome::Unfit;
        const bool typed = sqlite3_column_type(s, 3) == SQLITE_TEXT;
        const std::string_view type = typed ? std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)),
                                                               size_t(sqlite3_column_bytes(s, 3)))
                                            : std::string_view();
        std::optional<qint64> units;
        if (sqlite3_column_type(s, 4) == SQLITE_INTEGER)
            units = sqlite3_column_int64(s, 4);
        else if (sqlite3_column_type(s, 4) != SQLITE_NULL)
            return Outcome::Unfit;
        if (units && (*units > MDRowRules::maxUnits || *units < -MDRowRules::maxUnits))
            return Outcome::Unfit;
        // royalty, then the six display currencies.
        std::array<std::optional<double>, 7> amounts;
        for (int i = 0; i < 7; ++i) {
            if (!amountOf(s, 5 + i, &amounts[size_t(i)]))
                return Outcome::Unfit;
            const std::optional<double> &a = amounts[size_t(i)];
            if (a && (std::fabs(*a) > MDRowRules::maxAmount || (units && std::fabs(double(*units) * *a) > 9.0e12)))
                return Outcome::Unfit;
        }
        const auto money = [&](int i) -> qint64 {
            const std::optional<double> &a = amounts[size_t(i)];
            return units && a ? *units * millionths(*a) : 0;
        };
        const qint64 u = units.value_or(0);
        const bool revenue = typed && MDProductTypes::isIn(Group::Revenue, type);
        std::array<qint64, kColumnCount> row = {};
        row[0] = u < 0 ? -u : u;
        row[1] = typed && MDProductTypes::isIn(Group::Update, type) ? u : 0;
        row[2] = u < 0 ? -u : 0;
        row[3] = typed && MDProductTypes::isIn(Group::Sale, type) && amounts[0] && *amounts[0] > 0.0 && u > 0 ? u : 0;
        for (int c = 0; c < 6; ++c) {
            row[size_t(4 + c)] = money(1 + c);
            row[size_t(10 + c)] = revenue ? row[size_t(4 + c)] : 0;
        }
        row[16] = revenue ? 1 : 0;
        row[17] = revenue ? money(0) : 0;
        if (!add(&m_day, row) || !add(&m_products[product], row) || !add(&m_countries[{country, currency}], row))
            return fail(QStringLiteral("integer overflow"));
        return Outcome::Summed;
    }

    // Every column is summed; a table stores the first of them it keeps.
    static bool add(Sums *sums, const std::array<qint64, kColumnCount> &row)
    {
        ++sums->rows;
        for (int i = 0; i < kColumnCount; ++i) {
            if (__builtin_add_overflow(sums->values[size_t(i)], row[size_t(i)], &sums->values[size_t(i)]))
                return false;
        }
        return true;
    }

    bool write(int t, const QByteArray &day, std::initializer_list<QByteArray> keys, const Sums &sums)
    {
        SqlStatement &insert = m_insert[t];
        insert.reset();
        int index = 1;
        insert.bindUnowned(index++, day);
        for (const QByteArray &key : keys)
            insert.bindUnowned(index++, key);
        insert.bind(index++, sums.rows);
        for (int i = 0; i < m_width[t]; ++i)
            insert.bind(index++, sums.values[size_t(i)]);
        if (insert.exec())
            return true;
        fail(insert.errorMessage());
        return false;
    }

    sqlite3 *m_db;
    SqlStatement m_rows, m_undatedRows;
    SqlStatement m_delete[kDayTables], m_insert[kDayTables];
    int m_width[kDayTables] = {};
    SqlStatement m_deleteMonth, m_insertMonth;
    QSet<QByteArray> m_months;
    Sums m_day;
    QHash<QByteArray, Sums> m_products;
    QHash<QPair<QByteArray, QByteArray>, Sums> m_countries;
    QString m_error;
};

} // namespace

QString MDSummaryTables::schemaSql()
{
    return schemaStatements().join(QLatin1Char('\n'));
}

MDSummaryTables::State MDSummaryTables::state(sqlite3 *db)
{
    SqlStatement s(db, "SELECT is_current, (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                       "('sales_summary_insert', 'sales_summary_delete', 'sales_summary_update')), "
                       "EXISTS (SELECT 1 FROM sales_summary_dirty), "
                       "(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('sales_by_day', 'sales_by_day_product', 'sales_by_day_country', 'sales_by_month_country')) "
                       "FROM sales_summary_state WHERE id = 1");
    if (!s.isValid())
        return State::Missing;
    if (!s.next())
        return s.hasFailed() ? State::Missing : State::Stale;
    // Without all their triggers the tables fall behind the rows.
    if (s.columnInt(1) != 3 || s.columnInt(3) != 4)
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

bool MDSummaryTables::rekeyDayProductTable(sqlite3 *db, QString *error)
{
    const Table &table = tables().at(1);
    const QString name = QLatin1String(table.name);
    const bool current = isCurrent(db);
    // Current sums are kept, in their new order; Stale ones are left to the rebuild.
    const QString keep = current ? QStringLiteral("CREATE TEMP TABLE summary_rekey AS SELECT * FROM %1;").arg(name) : QString();
    const QString refill = current ? QStringLiteral("INSERT INTO %1 SELECT * FROM summary_rekey ORDER BY %2; DROP TABLE summary_rekey;")
                                         .arg(name, table.primaryKey())
                                   : QString();
    return run(db, QStringLiteral("DROP INDEX IF EXISTS sales_by_day_product_ad_index; %1 DROP TABLE IF EXISTS %2; %3 %4")
                       .arg(keep, name, createTable(table) + QLatin1Char(';'), refill),
               error)
        && create(db, error);
}

bool MDSummaryTables::fillDayAndMonthTables(sqlite3 *db, QString *error)
{
    const auto fill = [&](const Table &table, const QString &keys) {
        return run(db, QStringLiteral("DELETE FROM %1; %2").arg(QLatin1String(table.name), summedFromDays(table, keys)), error);
    };
    return fill(tables().at(0), QStringLiteral("date"))
        && fill(tables().at(3), QStringLiteral("substr(date, 1, 7), country_code, currency_code"));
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
    const bool all = days == Days::All;
    DaySummer summer(db);
    DaySummer::Outcome outcome = summer.prepare(all);
    if (outcome == DaySummer::Outcome::Summed) {
        // The days in order, each read through "sales_date_index" and written before the next:
        // memory holds one day's keys, however long the history.
        SqlStatement list(db, all ? "SELECT DISTINCT IFNULL(date, '') FROM sales ORDER BY 1"
                                  : "SELECT date FROM sales_summary_dirty ORDER BY date");
        QList<QByteArray> dayList;
        while (list.next())
            dayList << QByteArray(list.columnView(0).data(), qsizetype(list.columnView(0).size()));
        if (list.hasFailed())
            outcome = summer.fail(list.errorMessage());
        for (const QByteArray &day : std::as_const(dayList)) {
            if (outcome != DaySummer::Outcome::Summed)
                break;
            outcome = summer.sumDay(day);
        }
        if (outcome == DaySummer::Outcome::Summed)
            outcome = summer.sumMonths();
    }
    // Rows the tables cannot follow (their sums may not even be computable) leave them Stale, read
    // around until those rows are gone; what was written of them is undone.
    const bool fits = outcome == DaySummer::Outcome::Summed;
    bool done = outcome != DaySummer::Outcome::Failed;
    if (outcome == DaySummer::Outcome::Unfit)
        done = sqlExec(db, "ROLLBACK TO summary_resum");
    if (!done && error)
        *error = summer.error().isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : summer.error();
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
    qint64 *counts[] = {&differences.day, &differences.dayProduct, &differences.dayCountry, &differences.monthCountry};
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
    add(day, "day");
    add(dayProduct, "day and product");
    add(dayCountry, "day and country");
    add(monthCountry, "month and country");
    return parts.join(QStringLiteral(", "));
}
