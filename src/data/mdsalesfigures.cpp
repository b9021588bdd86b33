/*
 * Computes the sales, revenue and download figures the views show, over a range of days and for
 * all products or one, from either the raw `sales` rows or the summary tables. Each query first
 * asks readsSummaries(). When it holds, figures come from the tables per day, per day and product,
 * per day and country, and per month and country; otherwise they are aggregated from `sales` with
 * the same five figure columns. fillSale turns each row into an MDSale or MDCountrySale and
 * derives its downloads. Any failure, from SQLite or from a sum made here, is reported to the open
 * MDQueryStatus, and the query answers its empty result.
 */
#include "mdsalesfigures.h"

#include "storage/mdcurrency.h"
#include "mdquerystatus.h"
#include "mdregions.h"

#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdproducttypes.h"
#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

using Group = MDProductTypes::Group;

// Computed on first use and kept for the life of the process, so later calls reuse the same SQL
// text.
const QString &revenueTypes()
{
    static const QString list = MDProductTypes::sqlList(Group::Revenue);
    return list;
}

bool failed(const SqlStatement &statement)
{
    return MDQueryStatus::failed(statement);
}

// Sums in memory fail as SQLite's own do when they leave the 64-bit range.
bool addChecked(qint64 &sum, qint64 value)
{
    // __builtin_add_overflow writes the wrapped sum and returns true on overflow. The query then
    // fails with the same words SQLite uses, and the caller must stop summing.
    if (!__builtin_add_overflow(sum, value, &sum))
        return true;
    MDQueryStatus::report(QStringLiteral("integer overflow"));
    return false;
}

// A revenue that is not a finite number comes from amounts no import or merge lets in.
double checkedRevenue(double revenue)
{
    // Infinity and NaN both fail std::isfinite. Either one is reported and answered as zero, so
    // the caller still gets a number while the open status marks the figures as failed.
    if (std::isfinite(revenue))
        return revenue;
    MDQueryStatus::report(QStringLiteral("a sum is out of range"));
    return 0.0;
}

// A sum of the summary tables is an integer; a stored figure that left the 64-bit range became a
// real number in the addition, and fails the query as the rows' SUM would.
bool summedInteger(const SqlStatement &row, int column)
{
    // Any column type but SQLITE_FLOAT passes, including NULL from a SUM over no rows.
    if (row.columnType(column) != SQLITE_FLOAT)
        return true;
    MDQueryStatus::report(QStringLiteral("integer overflow"));
    return false;
}

// An amount of the summary tables, which keep millionths.
double summedAmount(const SqlStatement &row, int column)
{
    if (!summedInteger(row, column))
        return 0.0;
    // The division happens only after the integer check, so a sum that overflowed never reaches
    // the scale; the quotient then goes through checkedRevenue.
    return checkedRevenue(row.columnDouble(column) / MDSummaryTables::amountScale);
}

// Whatever moved that was no sale, update or refund.
qint64 downloadsOf(qint64 total, qint64 sales, qint64 updates, qint64 refunds)
{
    // Worked: total 10, sales 5, updates 2 and refunds 1 give 10 - 5 - 2 - 1 = 2 downloads. Each
    // subtraction is checked, and the first one that leaves the 64-bit range reports the failure
    // and answers zero.
    qint64 downloads = 0;
    if (__builtin_sub_overflow(total, sales, &downloads) || __builtin_sub_overflow(downloads, updates, &downloads)
        || __builtin_sub_overflow(downloads, refunds, &downloads)) {
        MDQueryStatus::report(QStringLiteral("integer overflow"));
        return 0;
    }
    return downloads;
}

// Where a statement's figures come from: the two differ only in how the revenue is read.
enum class From { Rows, Summaries };

// Fills the six figures from the five aggregate columns (total, revenue, updates, refunds,
// sales) starting at `first`; false (and reported) when they cannot be read.
template<typename Sale>
bool fillSale(Sale &sale, const SqlStatement &row, int first, From from)
{
    // From the summaries, all five columns are checked before any is read, so a failed row leaves
    // `sale` untouched. Rows from `sales` come from SQL SUMs, whose overflow SQLite reports
    // itself.
    if (from == From::Summaries) {
        for (int column = first; column < first + 5; ++column)
            if (!summedInteger(row, column))
                return false;
    }
    const qint64 total = row.columnInt64(first);
    // The revenue is a real from `sales` and an integer amount from the summaries, so each source
    // has its own reader.
    const double revenue = from == From::Rows ? checkedRevenue(row.columnDouble(first + 1)) : summedAmount(row, first + 1);
    const qint64 updates = row.columnInt64(first + 2);
    const qint64 refunds = row.columnInt64(first + 3);
    const qint64 sales = row.columnInt64(first + 4);
    sale.setTotal(total);
    sale.setRevenue(revenue);
    sale.setUpdates(updates);
    sale.setRefunds(refunds);
    sale.setSales(sales);
    // Downloads are never read from the database; they are always derived from the other four
    // figures.
    sale.setDownloads(downloadsOf(total, sales, updates, refunds));
    return true;
}

// The five figure columns over a summary table.
QString summaryColumns()
{
    // The display column is read at each call, so a change of display currency reaches the next
    // query without a reload. The text ends in a space so that callers can write FROM straight
    // after it.
    return QStringLiteral("SUM(total), SUM(%1), SUM(updates), SUM(refunds), SUM(sales) ").arg(MDCurrency::display().column());
}

// The same figures of one stored row, where a day's row is the sum already.
QString storedColumns()
{
    // Ends in the same trailing space as summaryColumns and puts the columns in the same order, so
    // fillSale reads both alike.
    return QStringLiteral("total, %1, updates, refunds, sales ").arg(MDCurrency::display().column());
}

QString dbText(const QDateTime &date)
{
    return MDDate::dbDateRepresentation(date);
}

QString productText(qint64 product)
{
    return QString::number(product);
}

void bindTexts(SqlStatement &statement, const QStringList &values)
{
    // SQL parameters are 1-based, and values[0] binds to the first `?`. Every caller must
    // therefore build its list in the order its placeholders appear.
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
}

// A figure-set statement with a leading column: one record per row, the leading value handed to
// `lead`.
template<typename Sale, typename Lead>
QList<Sale> figureRows(sqlite3 *db, const QString &sql, From from, const QStringList &parameters, Lead lead)
{
    SqlStatement s(db, sql);
    bindTexts(s, parameters);
    QList<Sale> result;
    while (s.next()) {
        Sale sale;
        // Column 0 is the leading value and the figures start at column 1. A row whose figures
        // cannot be read drops every row gathered so far; fillSale has already reported why.
        if (!fillSale(sale, s, 1, from))
            return {};
        lead(sale, s.columnText(0));
        result << sale;
    }
    // A step that fails midway also answers empty, never the rows read before it.
    if (failed(s))
        return {};
    return result;
}

// A figure-set statement without a leading column: its one row, zeros when nothing matches.
MDSale singleSale(sqlite3 *db, const QString &sql, From from, const QStringList &parameters)
{
    SqlStatement s(db, sql);
    bindTexts(s, parameters);
    MDSale sale;
    // An aggregate without GROUP BY yields a row even over no rows, so no row here means the
    // statement failed. failed() reports it, and the zeros of a fresh MDSale are answered.
    if (!s.next())
        failed(s);
    else if (!fillSale(sale, s, 0, from))
        return MDSale();
    return sale;
}

// One amount: its one row.
double singleAmount(sqlite3 *db, const QString &sql, From from, const QStringList &parameters)
{
    SqlStatement s(db, sql);
    bindTexts(s, parameters);
    // The single column is the amount. No row means failure and is answered as 0.0.
    if (s.next())
        return from == From::Rows ? checkedRevenue(s.columnDouble(0)) : summedAmount(s, 0);
    failed(s);
    return 0.0;
}

void setDay(MDSale &sale, const QString &text)
{
    sale.setDate(MDDate::dateFromDbString(text));
}

void setCode(MDCountrySale &sale, const QString &code)
{
    sale.setCode(code);
}

// "apple_id = ? AND " and its parameter when a product is given.
struct ProductFilter
{
    QString sql;
    QStringList parameters;
};

// With no product both fields are empty, so the fragment vanishes from the SQL and adds no
// parameter. Callers put the fragment first in their WHERE and its parameter first in their list.
// `column` lets a joined query name `s.apple_id`.
ProductFilter productFilter(MDSalesFigures::Product product, const char *column = "apple_id")
{
    if (!product)
        return {};
    return {QStringLiteral("%1 = ? AND ").arg(QLatin1String(column)), {productText(*product)}};
}

// Every day of [first, last] in the calendar, with the figures of the days present (keyed by
// their "yyyy-MM-dd" text) and zeros for the others.
QList<MDSale> everyDay(const QDateTime &first, const QDateTime &last, const QHash<QString, MDSale> &present)
{
    // Each day of the calendar range gets one entry. A day missing from `present` takes a default
    // MDSale with zero figures, and every entry is then dated at its day's start.
    const QList<MDDate::Day> days = MDDate::daysBetween(first, last);
    QList<MDSale> series;
    series.reserve(days.size());
    for (const MDDate::Day &day : days) {
        series << present.value(day.text);
        series.last().setDate(day.start);
    }
    return series;
}

// Running sums of one product and day, the same terms as the figure columns.
struct FigureSums {
    qint64 total = 0;
    qint64 updates = 0;
    qint64 refunds = 0;
    qint64 sales = 0;
    // Revenue is summed as a double without checks, then checked once by checkedRevenue when the
    // sums become an MDSale.
    double revenue = 0.0;
};

// The summary tables' names, formatted into the statements through QLatin1String.
const char *const kDay = "sales_by_day";
const char *const kDayProduct = "sales_by_day_product";
const char *const kDayCountry = "sales_by_day_country";
const char *const kMonthCountry = "sales_by_month_country";

// The rows per day and country over [from, to], as a table to select from: whole months are read
// from the table per month and country (the same columns, the month's sums), only the days at the
// edges from the days'. Its parameters are appended to `parameters`, in order.
QString countryRowsOver(const QDateTime &from, const QDateTime &to, QStringList *parameters)
{
    // The bounds are taken as their database text and parsed back as calendar days, to find the
    // whole months inside the range.
    const QString first = MDDate::dbDateRepresentation(from);
    const QString last = MDDate::dbDateRepresentation(to);
    const QDate firstDay = QDate::fromString(first, QStringLiteral("yyyy-MM-dd"));
    const QDate lastDay = QDate::fromString(last, QStringLiteral("yyyy-MM-dd"));
    // If either bound is not a yyyy-MM-dd day, the split is skipped and only the day table is
    // read.
    if (firstDay.isValid() && lastDay.isValid()) {
        // The first whole month starts at `from` when that is the first day of its month;
        // otherwise it starts on the first of the next month.
        const QDate firstWhole = firstDay.day() == 1 ? firstDay : QDate(firstDay.year(), firstDay.month(), 1).addMonths(1);
        // The last whole month is the month of `to` when `to` is that month's last day; otherwise
        // it is the month before. Only the year and month of lastWhole are used below.
        const QDate lastWhole = lastDay.day() == lastDay.daysInMonth() ? lastDay : QDate(lastDay.year(), lastDay.month(), 1).addMonths(-1);
        // Worked: 2024-01-15 to 2024-04-10 gives the whole months 2024-02 and 2024-03. Days from
        // 2024-01-15 up to before 2024-02-01, and days after "2024-03-99" up to 2024-04-10, come
        // from the day table; the two months come from the month table. A range from 2024-01-15 to
        // 2024-02-10 holds no whole month and falls through.
        if (firstWhole <= lastWhole) {
            // The "-99" suffix sorts after every day text of the last whole month, so `date > ?`
            // starts at the first day of the next month. The six parameters follow the six
            // placeholders in order.
            const QString months = QStringLiteral("yyyy-MM");
            *parameters << first << firstWhole.toString(QStringLiteral("yyyy-MM-dd")) << lastWhole.toString(months) + QStringLiteral("-99")
                        << last << firstWhole.toString(months) << lastWhole.toString(months);
            // The three parts cover days that do not overlap, so UNION ALL counts no day twice.
            // SELECT * across the union needs both tables to have the same columns in the same
            // order.
            return QStringLiteral("(SELECT * FROM %1 WHERE date >= ? AND date < ? UNION ALL SELECT * FROM %1 WHERE date > ? AND date <= ? "
                                  "UNION ALL SELECT * FROM %2 WHERE month >= ? AND month <= ?)")
                .arg(QLatin1String(kDayCountry), QLatin1String(kMonthCountry));
        }
    }
    *parameters << first << last;
    // The fallback takes two parameters, the two day bounds.
    return QStringLiteral("(SELECT * FROM %1 WHERE date >= ? AND date <= ?)").arg(QLatin1String(kDayCountry));
}

} // namespace

MDSalesFigures::MDSalesFigures(sqlite3 *db, Source source)
    : m_db(db)
    , m_source(source)
{
}

sqlite3 *MDSalesFigures::db() const
{
    // A null m_db means the shared connection, asked again at each call.
    return m_db ? m_db : Database::sharedDatabase();
}

bool MDSalesFigures::readsSummaries() const
{
    // Asked at every query, so the choice follows the state of the summary tables at that moment.
    // Any Source other than Automatic always reads `sales`.
    return m_source == Source::Automatic && MDSummaryTables::isCurrent(db());
}

QString MDSalesFigures::figureColumns()
{
    // The type lists are built once; the display column is read again at each call.
    static const QString updates = MDProductTypes::sqlList(Group::Update);
    static const QString sales = MDProductTypes::sqlList(Group::Sale);
    // Worked: units 5 of a sale type with a positive royalty and -2 give total 7, refunds 2, sales
    // 5 and updates 0, so the downloads are 7 - 5 - 0 - 2 = 0.
    return QStringLiteral(
               "SUM(ABS(units)) AS total, "
               "SUM(units * %1) AS royalty, "
               "SUM(CASE WHEN type_id IN %2 THEN units ELSE 0 END) AS updates, "
               "SUM(CASE WHEN units < 0 THEN ABS(units) ELSE 0 END) AS refunds, "
               "SUM(CASE WHEN (type_id IN %3 AND royalty > 0.0 AND units > 0) THEN units ELSE 0 END) AS sales ")
        .arg(MDCurrency::display().column(), updates, sales);
}

QList<MDSale> MDSalesFigures::salesFromDate(const QDateTime &from, const QDateTime &to, Product product) const
{
    // The product filter comes before the dates in both statements, so its parameter goes first.
    const ProductFilter filter = productFilter(product);
    const QStringList parameters = filter.parameters + QStringList{dbText(from), dbText(to)};
    // One stored row a day, for all products and for each one.
    if (readsSummaries())
        return figureRows<MDSale>(db(),
                                  QStringLiteral("SELECT date, %1FROM %2 WHERE %3date >= ? AND date <= ? ORDER BY date")
                                      .arg(storedColumns(), QLatin1String(!product ? kDay : kDayProduct), filter.sql),
                                  From::Summaries, parameters, setDay);
    // Here the rows are grouped by date, giving the same per-day figures the summary rows already
    // hold. Both branches order by the date text.
    return figureRows<MDSale>(db(),
                              QStringLiteral("SELECT date, %1FROM sales WHERE %2(date >= ? AND date <= ?) GROUP BY date ORDER BY date")
                                  .arg(figureColumns(), filter.sql),
                              From::Rows, parameters, setDay);
}

MDSale MDSalesFigures::saleForDate(const QDateTime &day, Product product) const
{
    // A one-day range: the figures of `day` alone, zeros when it has none, and dated `day` even
    // then.
    MDSale sale = totalSaleFromDate(day, day, product);
    sale.setDate(day);
    return sale;
}

MDSale MDSalesFigures::totalSaleFromDate(const QDateTime &from, const QDateTime &to, Product product) const
{
    const ProductFilter filter = productFilter(product);
    const QStringList parameters = filter.parameters + QStringList{dbText(from), dbText(to)};
    // The summary path sums the day rows with summaryColumns; the other aggregates `sales` with
    // the figure columns. Either way there is one row, read by singleSale.
    if (readsSummaries())
        return singleSale(db(), QStringLiteral("SELECT %1FROM %2 WHERE %3date >= ? AND date <= ?")
                                    .arg(summaryColumns(), QLatin1String(!product ? kDay : kDayProduct), filter.sql),
                          From::Summaries, parameters);
    return singleSale(db(), QStringLiteral("SELECT %1FROM sales WHERE %2(date >= ? AND date <= ?)").arg(figureColumns(), filter.sql),
                      From::Rows, parameters);
}

MDSale MDSalesFigures::totalSale(Product product) const
{
    // With no range the whole table is read: kDay for all products, or kDayProduct filtered by
    // apple_id for one.
    if (readsSummaries()) {
        if (!product)
            return singleSale(db(), QStringLiteral("SELECT %1FROM %2").arg(summaryColumns(), QLatin1String(kDay)),
                              From::Summaries, {});
        return singleSale(db(), QStringLiteral("SELECT %1FROM %2 WHERE apple_id = ?").arg(summaryColumns(), QLatin1String(kDayProduct)),
                          From::Summaries, {productText(*product)});
    }
    if (!product)
        return singleSale(db(), QStringLiteral("SELECT %1FROM sales").arg(figureColumns()), From::Rows, {});
    return singleSale(db(), QStringLiteral("SELECT %1FROM sales WHERE apple_id = ?").arg(figureColumns()), From::Rows,
                      {productText(*product)});
}

QList<MDCountrySale> MDSalesFigures::salesByCountriesFromDate(const QDateTime &from, const QDateTime &to, Product product) const
{
    // A product's countries come from its rows, found by the (apple_id, date) index.
    if (!product && readsSummaries()) {
        // countryRowsOver fills every parameter; the outer statement adds none of its own.
        QStringList parameters;
        const QString rows = countryRowsOver(from, to, &parameters);
        return figureRows<MDCountrySale>(db(), QStringLiteral("SELECT country_code, %1FROM %2 GROUP BY country_code").arg(summaryColumns(), rows),
                                         From::Summaries, parameters, setCode);
    }
    const ProductFilter filter = productFilter(product);
    return figureRows<MDCountrySale>(db(),
                                     QStringLiteral("SELECT country_code, %1FROM sales WHERE %2(date >= ? AND date <= ?) GROUP BY country_code")
                                         .arg(figureColumns(), filter.sql),
                                     From::Rows, filter.parameters + QStringList{dbText(from), dbText(to)}, setCode);
}

QMap<QString, double> MDSalesFigures::revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to, Product product) const
{
    // A product always reads `sales`.
    const bool summaries = !product && readsSummaries();
    QString sql;
    QStringList parameters;
    if (summaries) {
        // Each report currency is mapped to its tier currency through the version-2 rows of
        // `currencies`. Currencies without such a row drop out of the inner join. Only summary
        // rows whose group_rows is above zero are summed.
        sql = QStringLiteral("SELECT c.tier_currency_code, SUM(s.group_proceeds) FROM currencies c, %1 s "
                             "WHERE c.currency_code = s.currency_code AND c.version = 2 "
                             "AND s.group_rows > 0 GROUP BY c.tier_currency_code ORDER BY c.tier_currency_code")
                  .arg(countryRowsOver(from, to, &parameters));
    } else {
        // The joined query names its product column `s.apple_id`. TOTAL yields 0.0 rather than
        // NULL when nothing matches, and only revenue types count.
        const ProductFilter filter = productFilter(product, "s.apple_id");
        sql = QStringLiteral("SELECT c.tier_currency_code, TOTAL(s.units * s.royalty) FROM currencies c, sales s "
                             "WHERE %1(s.date >= ? AND s.date <= ?) AND c.currency_code = s.currency_code AND c.version = 2 "
                             "AND s.type_id IN %2 GROUP BY c.tier_currency_code ORDER BY c.tier_currency_code")
                  .arg(filter.sql, revenueTypes());
        parameters = filter.parameters + QStringList{dbText(from), dbText(to)};
    }
    SqlStatement s(db(), sql);
    bindTexts(s, parameters);
    QMap<QString, double> result;
    // GROUP BY gives each tier currency one row, so each key is inserted once.
    while (s.next())
        result.insert(s.columnText(0), summaries ? summedAmount(s, 1) : checkedRevenue(s.columnDouble(1)));
    if (failed(s))
        return {};
    return result;
}

double MDSalesFigures::revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to, Product product) const
{
    // Only the two fixed lists are ever put into the statement; a country code is bound.
    const QString codes = MDRegions::sqlList(region);
    // Worked: "EUROPE" gives country_code IN ('AT', 'BE', ...) with no parameter; "FR" gives
    // country_code = ? with "FR" bound.
    const QString countries = codes.isNull() ? QStringLiteral("country_code = ?") : QStringLiteral("country_code IN (%1)").arg(codes);
    const QStringList country = codes.isNull() ? QStringList{region} : QStringList{};
    const QStringList range = {dbText(from), dbText(to)};
    // Here the country condition follows the subquery, so its parameter comes after the range
    // parameters. In the `sales` statement the order is product, then country, then dates.
    if (!product && readsSummaries()) {
        QStringList parameters;
        const QString rows = countryRowsOver(from, to, &parameters);
        // IFNULL turns the SUM of no rows into 0. The column summed is the display currency's
        // column with the group_ prefix.
        return singleAmount(db(), QStringLiteral("SELECT IFNULL(SUM(group_%1), 0) FROM %2 WHERE %3").arg(MDCurrency::display().column(), rows, countries),
                            From::Summaries, parameters + country);
    }
    const ProductFilter filter = productFilter(product);
    return singleAmount(db(), QStringLiteral("SELECT TOTAL(units * %1) FROM sales WHERE %2%3 AND (date >= ? AND date <= ?) AND type_id IN %4")
                                  .arg(MDCurrency::display().column(), filter.sql, countries, revenueTypes()),
                        From::Rows, filter.parameters + country + range);
}

double MDSalesFigures::revenueFromDate(const QDateTime &from, const QDateTime &to, Product product) const
{
    const QStringList range = {dbText(from), dbText(to)};
    // Without a product, the group_ column of kDay is summed over the range. With one, `sales` is
    // read, restricted to revenue types.
    if (!product && readsSummaries())
        return singleAmount(db(), QStringLiteral("SELECT IFNULL(SUM(group_%1), 0) FROM %2 WHERE date >= ? AND date <= ?")
                                      .arg(MDCurrency::display().column(), QLatin1String(kDay)),
                            From::Summaries, range);
    const ProductFilter filter = productFilter(product);
    return singleAmount(db(), QStringLiteral("SELECT TOTAL(units * %1) FROM sales WHERE %2(date >= ? AND date <= ?) AND type_id IN %3")
                                  .arg(MDCurrency::display().column(), filter.sql, revenueTypes()),
                        From::Rows, filter.parameters + range);
}

QDateTime MDSalesFigures::minSaleDate(Product product) const
{
    // A key of rows without a day is '': never a bound.
    QString sql;
    if (readsSummaries())
        sql = QStringLiteral("SELECT MIN(date) FROM %1 WHERE %2date > ''")
                  .arg(QLatin1String(!product ? kDay : kDayProduct), productFilter(product).sql);
    else
        sql = !product ? QStringLiteral("SELECT MIN(date) FROM sales") : QStringLiteral("SELECT MIN(date) FROM sales WHERE apple_id = ?");
    SqlStatement s(db(), sql);
    // The same filter parameters serve both statements: none without a product, and the product id
    // alone with one.
    bindTexts(s, productFilter(product).parameters);
    // An empty table gives a NULL MIN and so answers now, without a report.
    return MDQueryStatus::dateOrNow(s);
}

QDateTime MDSalesFigures::maxSaleDate(Product product) const
{
    QString sql;
    if (readsSummaries())
        sql = QStringLiteral("SELECT MAX(date) FROM %1 WHERE %2date > ''")
                  .arg(QLatin1String(!product ? kDay : kDayProduct), productFilter(product).sql);
    else
        sql = !product ? QStringLiteral("SELECT MAX(date) FROM sales") : QStringLiteral("SELECT MAX(date) FROM sales WHERE apple_id = ?");
    SqlStatement s(db(), sql);
    bindTexts(s, productFilter(product).parameters);
    return MDQueryStatus::dateOrNow(s);
}

qint64 MDSalesFigures::totalDownloads() const
{
    if (readsSummaries()) {
        // The signed sum: every unit counted once, the refunded ones taken away twice.
        SqlStatement s(db(), QStringLiteral("SELECT IFNULL(SUM(total), 0) - 2 * IFNULL(SUM(refunds), 0) FROM %1").arg(QLatin1String(kDay)));
        if (s.next())
            return summedInteger(s, 0) ? s.columnInt64(0) : 0;
        failed(s);
        return 0;
    }
    // TOTAL() cannot overflow; a sum beyond what the bounded units can reach is refused here.
    SqlStatement s(db(), "SELECT TOTAL(units) FROM sales");
    if (!s.next()) {
        failed(s);
        return 0;
    }
    // TOTAL always returns a real, 0.0 on an empty table.
    const double total = s.columnDouble(0);
    // The negated comparison also refuses NaN. Anything kept is below 9.0e18 in magnitude, inside
    // qint64's range, so the cast is defined.
    if (!(std::fabs(total) < 9.0e18)) {
        MDQueryStatus::report(QStringLiteral("integer overflow"));
        return 0;
    }
    return qint64(total);
}

QList<MDSale> MDSalesFigures::dailySeries(const QDateTime &from, const QDateTime &to, Product product) const
{
    // Both ends are cut to their day before the range is checked. An invalid end, or `from` after
    // `to`, answers empty with nothing reported.
    const QDateTime first = MDDate::truncate(from);
    const QDateTime last = MDDate::truncate(to);
    if (!first.isValid() || !last.isValid() || first > last)
        return {};
    // One grouped statement; the days are then walked in the calendar and matched by text.
    MDQueryStatus status;
    // salesFromDate answers empty both for no sales and for a failed query; only the status opened
    // above tells the two apart.
    QHash<QString, MDSale> present;
    for (const MDSale &sale : salesFromDate(first, last, product))
        present.insert(dbText(sale.date()), sale);
    // Days of zeros would read as a quiet business.
    if (!status.ok())
        return {};
    // Worked: days 03-01 to 03-03 with sales on 03-02 only give three entries, the first and the
    // last at zero.
    return everyDay(first, last, present);
}

QHash<QString, QHash<qint64, MDSale>> MDSalesFigures::productSalesByDay(const QDateTime &from, const QDateTime &to) const
{
    if (readsSummaries()) {
        // The table holds one row per day and product already.
        SqlStatement s(db(), QStringLiteral("SELECT date, apple_id, total, %1, updates, refunds, sales FROM %2 WHERE date >= ? AND date <= ?")
                                 .arg(MDCurrency::display().column(), QLatin1String(kDayProduct)));
        s.bind(1, dbText(from));
        s.bind(2, dbText(to));
        QHash<QString, QHash<qint64, MDSale>> result;
        QString dayText;
        QDateTime date;
        QHash<qint64, MDSale> *products = nullptr;
        while (s.next()) {
            // A view of the day's bytes, compared with the current day before any QString is made.
            const std::string_view text = s.columnView(0);
            // Rows come day after day: parse a day once.
            if (!products || dayText.size() != qsizetype(text.size()) || dayText != QLatin1String(text.data(), qsizetype(text.size()))) {
                dayText = QString::fromLatin1(text.data(), qsizetype(text.size()));
                date = MDDate::dateFromDbString(dayText);
                // The pointer is refreshed at each change of day, the only time `result` can grow,
                // so it never points into a moved entry. A day met again later finds its earlier
                // hash.
                products = &result[dayText];
            }
            MDSale sale;
            // The columns are date, apple_id and then the five figures, so fillSale starts at
            // column 2.
            if (!fillSale(sale, s, 2, From::Summaries))
                return {};
            sale.setDate(date);
            products->insert(s.columnInt64(1), sale);
        }
        if (failed(s))
            return {};
        return result;
    }

    // One pass over the range, summed here: the same figures the figure columns give per day and
    // product, without the sort a GROUP BY over every sale of the range needs.
    SqlStatement s(db(), QStringLiteral("SELECT date, apple_id, units, type_id, royalty, %1 FROM sales WHERE date >= ? AND date <= ?")
                             .arg(MDCurrency::display().column()));
    s.bind(1, dbText(from));
    s.bind(2, dbText(to));

    // Keyed by the raw day bytes, which are turned into text only once per day at the end.
    QHash<QByteArray, QHash<qint64, FigureSums>> sums;
    QByteArray day;
    QHash<qint64, FigureSums> *products = nullptr;
    while (s.next()) {
        const std::string_view text = s.columnView(0);
        // Rows without a day text are left out of every figure.
        if (text.empty())
            continue;
        // Sales are mostly stored day after day: look the day up only when it changes.
        if (!products || std::string_view(day.constData(), size_t(day.size())) != text) {
            day = QByteArray(text.data(), qsizetype(text.size()));
            products = &sums[day];
        }
        // The product's entry is made before the NULL check below, so a product whose units are
        // all NULL still appears, with zero figures.
        FigureSums &sum = (*products)[s.columnInt64(1)];
        if (s.columnType(2) == SQLITE_NULL)
            continue;
        const qint64 units = s.columnInt64(2);
        // An unknown type_id gives null. Such units count in total, refunds and revenue, but in
        // neither updates nor sales.
        const MDProductTypes::TypeCode *type = MDProductTypes::find(s.columnView(3));
        // As SQLite's SUM and ABS do, a sum or a magnitude beyond 64 bits fails the query.
        if (units == INT64_MIN) {
            // Negating INT64_MIN would overflow, so the check comes before the magnitude is taken.
            MDQueryStatus::report(QStringLiteral("integer overflow"));
            return {};
        }
        const qint64 magnitude = units < 0 ? -units : units;
        if (!addChecked(sum.total, magnitude))
            return {};
        // Revenue sums units times the display amount for every type, as the figure columns do; a
        // NULL amount adds nothing.
        if (s.columnType(5) != SQLITE_NULL)
            sum.revenue += double(units) * s.columnDouble(5);
        // Updates add signed units, as the CASE of the figure columns does.
        if (type && type->update && !addChecked(sum.updates, units))
            return {};
        if (units < 0 && !addChecked(sum.refunds, magnitude))
            return {};
        // A sale needs a sale type, positive units and a royalty above zero. Column 4 is the
        // stored royalty, not the display amount.
        if (units > 0 && type && type->sale && s.columnDouble(4) > 0.0 && !addChecked(sum.sales, units))
            return {};
    }
    if (failed(s))
        return {};

    // Reached only when every row summed without overflow; each product's sums now become an
    // MDSale dated by its day.
    QHash<QString, QHash<qint64, MDSale>> result;
    result.reserve(sums.size());
    for (auto d = sums.cbegin(); d != sums.cend(); ++d) {
        const QString dayText = QString::fromLatin1(d.key());
        const QDateTime date = MDDate::dateFromDbString(dayText);
        QHash<qint64, MDSale> &products = result[dayText];
        products.reserve(d->size());
        for (auto p = d->cbegin(); p != d->cend(); ++p) {
            MDSale sale;
            sale.setTotal(p->total);
            sale.setUpdates(p->updates);
            sale.setRefunds(p->refunds);
            sale.setSales(p->sales);
            sale.setRevenue(checkedRevenue(p->revenue));
            // Revenue is checked once here, after all rows were added, and downloads are derived
            // as fillSale does.
            sale.setDownloads(downloadsOf(p->total, p->sales, p->updates, p->refunds));
            sale.setDate(date);
            products.insert(p.key(), sale);
        }
    }
    return result;
}

MDSalesFigures::MoneySums MDSalesFigures::moneySums(const QDateTime &from, const QDateTime &to, Product product) const
{
    // Three statements each fill their own part of MoneySums, and any failure answers an empty
    // MoneySums.
    if (!product && readsSummaries()) {
        MoneySums result;
        const QStringList range = {dbText(from), dbText(to)};
        const QString column = MDCurrency::display().column();
        // Revenue by day reads kDay's display column as stored, ordered by day.
        SqlStatement days(db(), QStringLiteral("SELECT date, %1 FROM %2 WHERE date >= ? AND date <= ? ORDER BY date")
                                    .arg(column, QLatin1String(kDay)));
        bindTexts(days, range);
        while (days.next())
            result.revenueByDay << qMakePair(days.columnText(0), summedAmount(days, 1));
        if (failed(days))
            return {};
        QStringList countryParameters;
        const QString countryRows = countryRowsOver(from, to, &countryParameters);
        // Countries read the union of days and months over the range, and only rows whose
        // group_rows is above zero.
        SqlStatement countries(db(), QStringLiteral("SELECT country_code, SUM(group_%1) FROM %2 WHERE group_rows > 0 GROUP BY country_code")
                                         .arg(column, countryRows));
        bindTexts(countries, countryParameters);
        while (countries.next())
            result.revenueByCountry.insert(countries.columnText(0), summedAmount(countries, 1));
        if (failed(countries))
            return {};
        // Proceeds per day and report currency come from the day-and-country rows, in the order
        // the raw path sorts them below.
        SqlStatement proceeds(db(), QStringLiteral("SELECT date, currency_code, SUM(group_proceeds) FROM %1 WHERE date >= ? AND date <= ? "
                                                   "AND group_rows > 0 GROUP BY date, currency_code ORDER BY date, currency_code")
                                        .arg(QLatin1String(kDayCountry)));
        bindTexts(proceeds, range);
        while (proceeds.next())
            result.proceedsByCurrencyAndDay << CurrencyDaySum{proceeds.columnText(0), proceeds.columnText(1), summedAmount(proceeds, 2)};
        if (failed(proceeds))
            return {};
        return result;
    }

    // One pass summed here instead of three grouped statements: each would scan the range and
    // sort it for its GROUP BY.
    const ProductFilter filter = productFilter(product);
    // The columns are 0 date, 1 country, 2 currency, 3 type, 4 units, 5 royalty and 6 display
    // amount; the raw sqlite3 calls below rely on this order.
    SqlStatement s(db(), QStringLiteral("SELECT date, country_code, currency_code, type_id, units, royalty, %1 FROM sales WHERE %2(date >= ? AND date <= ?)")
                             .arg(MDCurrency::display().column(), filter.sql));
    bindTexts(s, filter.parameters + QStringList{dbText(from), dbText(to)});

    // Per day: the revenue of every type, and the proceeds of revenue types per currency.
    struct DaySums {
        double revenue = 0.0;
        QHash<QByteArray, double> proceeds;
    };
    QHash<QByteArray, DaySums> days;
    QHash<QByteArray, double> countries;
    QByteArray day;
    DaySums *sums = nullptr;
    sqlite3_stmt *row = s.handle();
    // `bytes` copies a column's text into a key; NULL gives an empty key.
    auto bytes = [row](int column) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        return text ? QByteArray(text, sqlite3_column_bytes(row, column)) : QByteArray();
    };
    while (s.next()) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, 0));
        const int length = sqlite3_column_bytes(row, 0);
        // A NULL day is skipped before any day entry is made.
        if (!text)
            continue;
        // Sales are mostly stored day after day: look the day up only when it changes.
        if (!sums || day.size() != length || std::memcmp(day.constData(), text, size_t(length)) != 0) {
            day = QByteArray(text, length);
            sums = &days[day];
        }
        // NULL units are skipped after the day entry exists, so that day still shows a revenue of
        // zero.
        if (sqlite3_column_type(row, 4) == SQLITE_NULL)
            continue;
        const double units = double(sqlite3_column_int64(row, 4));
        // Units are taken as a double, so these sums cannot overflow; checkedRevenue judges them
        // at the end.
        const bool hasDisplay = sqlite3_column_type(row, 6) != SQLITE_NULL;
        const double display = units * sqlite3_column_double(row, 6);
        if (hasDisplay)
            sums->revenue += display;
        // Country revenue and proceeds count only revenue types, while the day revenue above
        // counted every type.
        const auto *type = sqlite3_column_text(row, 3);
        if (!type
            || !MDProductTypes::isIn(Group::Revenue, std::string_view(reinterpret_cast<const char *>(type),
                                                                      size_t(sqlite3_column_bytes(row, 3)))))
            continue;
        if (hasDisplay)
            countries[bytes(1)] += display;
        // Proceeds are units times the royalty column, keyed by the row's currency code.
        if (sqlite3_column_type(row, 5) != SQLITE_NULL)
            sums->proceeds[bytes(2)] += units * sqlite3_column_double(row, 5);
    }
    if (failed(s))
        return {};

    MoneySums result;
    // Keys sort as bytes, which for day texts of the form yyyy-MM-dd is calendar order. Currencies
    // sort the same way, matching the summary path's ORDER BY date, currency_code.
    QList<QByteArray> dayKeys = days.keys();
    std::sort(dayKeys.begin(), dayKeys.end());
    result.revenueByDay.reserve(dayKeys.size());
    for (const QByteArray &key : std::as_const(dayKeys)) {
        const DaySums &d = days[key];
        const QString dayText = QString::fromLatin1(key);
        result.revenueByDay << qMakePair(dayText, checkedRevenue(d.revenue));
        QList<QByteArray> currencies = d.proceeds.keys();
        std::sort(currencies.begin(), currencies.end());
        for (const QByteArray &currency : std::as_const(currencies))
            result.proceedsByCurrencyAndDay << CurrencyDaySum{dayText, QString::fromUtf8(currency), checkedRevenue(d.proceeds.value(currency))};
    }
    for (auto c = countries.cbegin(); c != countries.cend(); ++c)
        result.revenueByCountry.insert(QString::fromUtf8(c.key()), checkedRevenue(c.value()));
    return result;
}

QHash<qint64, QList<MDSale>> MDSalesFigures::salesByDayText(const QDateTime &from, const QDateTime &to,
                                                             const QList<qint64> &products) const
{
    // The source is chosen once, before the loop, so every product of one call reads the same
    // tables.
    const From source = readsSummaries() ? From::Summaries : From::Rows;
    const QString sql = source == From::Summaries
        ? QStringLiteral("SELECT date, %1FROM %2 WHERE apple_id = ? AND date >= ? AND date <= ? ORDER BY date")
              .arg(storedColumns(), QLatin1String(kDayProduct))
        : QStringLiteral("SELECT date, %1FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) GROUP BY date ORDER BY date")
              .arg(figureColumns());
    QHash<qint64, QList<MDSale>> result;
    // With no product the result is empty, and no statement is prepared.
    if (products.isEmpty())
        return result;
    // A single statement is prepared; reset() and fresh bindings run it once for each product.
    SqlStatement s(db(), sql);
    // A product has at most a row a day.
    const qsizetype days = MDDate::daysCountBetweenDate(from, to) + 1;
    const QString first = dbText(from), last = dbText(to);
    for (const qint64 product : products) {
        // A product listed twice is read once.
        if (result.contains(product))
            continue;
        s.reset();
        bindTexts(s, {productText(product), first, last});
        QList<MDSale> &sales = result[product];
        // Reserved for at most one row per day of the range.
        sales.reserve(days);
        while (s.next()) {
            MDSale sale;
            if (!fillSale(sale, s, 1, source))
                return {};
            // The day goes into the description as its text; no date is set here.
            sale.setDescription(s.columnText(0));
            sales << std::move(sale);
        }
        if (failed(s))
            return {};
    }
    return result;
}
