#include "mddata.h"

#include "mdquerystatus.h"

#include "storage/database.h"
#include "storage/mdcurrency.h"
#include "storage/mdwritetransaction.h"
#include "storage/mddate.h"
#include "storage/mdproducttypes.h"
#include "storage/sqlstatement.h"

#include <QMutexLocker>
#include <QSet>

#include <string_view>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Group = MDProductTypes::Group;

// The revenue group as an SQL list, built once from the type-code table.
const QString &revenueTypes()
{
    static const QString list = MDProductTypes::sqlList(Group::Revenue);
    return list;
}

// Reports a statement that failed to prepare or to run to its end; true when it did. Every
// query asks this after its last step, so a failure is never taken for "no rows".
bool failed(const SqlStatement &statement)
{
    if (!statement.hasFailed())
        return false;
    MDQueryStatus::report(statement.errorMessage());
    return true;
}

// Sums in memory fail as SQLite's own do when they leave the 64-bit range.
bool addChecked(qint64 &sum, qint64 value)
{
    if (!__builtin_add_overflow(sum, value, &sum))
        return true;
    MDQueryStatus::report(QStringLiteral("integer overflow"));
    return false;
}

// A revenue that is not a finite number comes from amounts no import or merge lets in.
double checkedRevenue(double revenue)
{
    if (std::isfinite(revenue))
        return revenue;
    MDQueryStatus::report(QStringLiteral("a sum is out of range"));
    return 0.0;
}

// Whatever moved that was no sale, update or refund.
qint64 downloadsOf(qint64 total, qint64 sales, qint64 updates, qint64 refunds)
{
    qint64 downloads = 0;
    if (__builtin_sub_overflow(total, sales, &downloads) || __builtin_sub_overflow(downloads, updates, &downloads)
        || __builtin_sub_overflow(downloads, refunds, &downloads)) {
        MDQueryStatus::report(QStringLiteral("integer overflow"));
        return 0;
    }
    return downloads;
}

// Fills the six figures from the five aggregate columns starting at `first`.
template<typename Sale>
void fillSale(Sale &sale, const SqlStatement &row, int first)
{
    const qint64 total = row.columnInt64(first);
    const double revenue = checkedRevenue(row.columnDouble(first + 1));
    const qint64 updates = row.columnInt64(first + 2);
    const qint64 refunds = row.columnInt64(first + 3);
    const qint64 sales = row.columnInt64(first + 4);
    sale.setTotal(total);
    sale.setRevenue(revenue);
    sale.setUpdates(updates);
    sale.setRefunds(refunds);
    sale.setSales(sales);
    sale.setDownloads(downloadsOf(total, sales, updates, refunds));
}

QString dbText(const QDateTime &date)
{
    return MDDate::dbDateRepresentation(date);
}

QString productText(qint64 product)
{
    return QString::number(product);
}

QDateTime dateOrNow(SqlStatement &statement)
{
    if (statement.next() && !statement.columnIsNull(0)) {
        const QDateTime date = MDDate::dateFromDbString(statement.columnText(0));
        if (date.isValid())
            return date;
    }
    failed(statement);
    return QDateTime::currentDateTime();
}

template<typename Record>
QList<Record> loadRecords(SqlStatement &statement, sqlite3 *db)
{
    QList<qint64> keys;
    while (statement.next())
        keys << statement.columnInt64(0);
    failed(statement);
    QList<Record> records;
    records.reserve(keys.size());
    for (qint64 key : keys)
        records << Record::initWithPrimaryKey(key, db);
    return records;
}

QString quotedList(const QStringList &codes)
{
    QStringList quoted;
    for (const QString &code : codes)
        quoted << QLatin1Char('\'') + code + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

MDData *MDData::sharedData()
{
    static QMutex creation;
    static MDData *instance = nullptr;
    QMutexLocker lock(&creation);
    if (!instance)
        instance = new MDData();
    return instance;
}

MDData::MDData()
    : m_references(std::make_shared<References>())
{
    m_saleTypes = MDProductTypes::codes(Group::Sale);
    m_updateTypes = MDProductTypes::codes(Group::Update);
    m_appTypes = MDProductTypes::codes(Group::AppDownload);
    m_graphTypes = {"Total", "Downloads", "Sales", "Updates", "Revenue"};
    m_euroZoneCodes = quotedList({"AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
                                  "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE"});
    m_americasCodes = quotedList({"AI", "AG", "AR", "BS", "BB", "BZ", "BM", "BO", "BR", "IO", "KY", "CL", "CO",
                                  "CR", "DM", "DO", "EC", "SV", "GD", "GT", "GY", "HN", "JM", "MS", "NI", "PA",
                                  "PY", "PE", "KN", "LC", "VC", "SR", "TT", "TC", "US", "UY", "VE"});
}

sqlite3 *MDData::db() const
{
    return Database::sharedDatabase();
}

void MDData::reloadData()
{
    reloadReferences();
}

void MDData::reloadReferences()
{
    auto fresh = std::make_shared<References>();
    sqlite3 *conn = db();

    SqlStatement products(conn, "SELECT id FROM applications ORDER BY name");
    for (const MDApplication &app : loadRecords<MDApplication>(products, conn)) {
        switch (MDProductTypes::listOfKind(app.type())) {
        case MDProductTypes::KindList::Applications: fresh->applications << app; break;
        case MDProductTypes::KindList::Purchases: fresh->purchases << app; break;
        case MDProductTypes::KindList::Subscriptions: fresh->subscriptions << app; break;
        case MDProductTypes::KindList::None: continue;
        }
        fresh->allSaleItems << app;
    }

    SqlStatement stores(conn, "SELECT id FROM stores ORDER BY name");
    fresh->stores = loadRecords<MDStore>(stores, conn);
    SqlStatement pops(conn, "SELECT id FROM pops ORDER BY name");
    fresh->pops = loadRecords<MDPop>(pops, conn);
    SqlStatement countries(conn, "SELECT code, name FROM countries ORDER BY name");
    while (countries.next()) {
        const MDCountry country(countries.columnText(0), countries.columnText(1));
        fresh->countriesDictionary.insert(country.code(), country.name());
        fresh->countries << country;
    }
    failed(countries);
    SqlStatement categories(conn, "SELECT id FROM categories ORDER BY type_id, genre_id");
    fresh->categories = loadRecords<MDCategory>(categories, conn);

    QMutexLocker lock(&m_lock);
    m_references = std::move(fresh);
}

std::shared_ptr<const MDData::References> MDData::references() const
{
    QMutexLocker lock(&m_lock);
    return m_references;
}

QList<MDApplication> MDData::applications() const { return references()->applications; }
QList<MDApplication> MDData::purchases() const { return references()->purchases; }
QList<MDApplication> MDData::subscriptions() const { return references()->subscriptions; }
QList<MDApplication> MDData::allSaleItems() const { return references()->allSaleItems; }
QList<MDStore> MDData::stores() const { return references()->stores; }
QList<MDPop> MDData::pops() const { return references()->pops; }
QList<MDCountry> MDData::countries() const { return references()->countries; }
QList<MDCategory> MDData::categories() const { return references()->categories; }

QString MDData::countryNameByCode(const QString &code) const
{
    return references()->countriesDictionary.value(code);
}

QString MDData::currencyColumn()
{
    return MDCurrency::display().column();
}

QString MDData::currencySymbol()
{
    return MDCurrency::display().symbol();
}

QString MDData::figureColumns()
{
    static const QString updates = MDProductTypes::sqlList(Group::Update);
    static const QString sales = MDProductTypes::sqlList(Group::Sale);
    return QStringLiteral(
               "SUM(ABS(units)) AS total, "
               "SUM(units * %1) AS royalty, "
               "SUM(CASE WHEN type_id IN %2 THEN units ELSE 0 END) AS updates, "
               "SUM(CASE WHEN units < 0 THEN ABS(units) ELSE 0 END) AS refunds, "
               "SUM(CASE WHEN (type_id IN %3 AND royalty > 0.0 AND units > 0) THEN units ELSE 0 END) AS sales ")
        .arg(currencyColumn(), updates, sales);
}

namespace {

void bindTexts(SqlStatement &statement, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
}

// A figure-set statement with a leading column ("date" or "country_code"): one record per row,
// the leading value handed to `lead`.
template<typename Sale, typename Lead>
QList<Sale> figureRows(sqlite3 *db, const char *leading, const char *tail, const QStringList &parameters, Lead lead)
{
    SqlStatement s(db, QStringLiteral("SELECT %1, ").arg(QLatin1String(leading)) + MDData::figureColumns()
                           + QLatin1String(tail));
    bindTexts(s, parameters);
    QList<Sale> result;
    while (s.next()) {
        Sale sale;
        fillSale(sale, s, 1);
        lead(sale, s.columnText(0));
        result << sale;
    }
    if (failed(s))
        return {};
    return result;
}

// A figure-set statement without a leading column: its one row, zeros when nothing matches.
MDSale singleSale(sqlite3 *db, const char *tail, const QStringList &parameters)
{
    SqlStatement s(db, QStringLiteral("SELECT ") + MDData::figureColumns() + QLatin1String(tail));
    bindTexts(s, parameters);
    MDSale sale;
    if (s.next())
        fillSale(sale, s, 0);
    else
        failed(s);
    return sale;
}

// A revenue total over the revenue group: `statement` holds %1 for the currency column, %2 for
// a region's country list (when `codes` is given) and %3 for the type codes.
double revenueTotal(sqlite3 *db, const char *statement, const QString &codes, const QStringList &parameters)
{
    QString sql = QString::fromLatin1(statement).arg(MDData::currencyColumn());
    if (!codes.isNull())
        sql = sql.arg(codes);
    SqlStatement s(db, sql.arg(revenueTypes()));
    bindTexts(s, parameters);
    if (s.next())
        return checkedRevenue(s.columnDouble(0));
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

QMap<QString, double> currencyMap(sqlite3 *db, const QString &where, const QStringList &parameters)
{
    SqlStatement s(db, QStringLiteral("SELECT c.tier_currency_code, TOTAL(s.units * s.royalty) FROM currencies c, sales s ")
                           + where.arg(revenueTypes())
                           + QStringLiteral(" GROUP BY c.tier_currency_code ORDER BY c.tier_currency_code"));
    bindTexts(s, parameters);
    QMap<QString, double> result;
    while (s.next())
        result.insert(s.columnText(0), checkedRevenue(s.columnDouble(1)));
    if (failed(s))
        return {};
    return result;
}

} // namespace

QList<MDSale> MDData::salesFromDate(const QDateTime &from, const QDateTime &to) const
{
    return figureRows<MDSale>(db(), "date", "FROM sales WHERE date >= ? AND date <= ? GROUP BY date ORDER BY date",
                              {dbText(from), dbText(to)}, setDay);
}

QList<MDSale> MDData::salesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return figureRows<MDSale>(db(), "date", "FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) GROUP BY date ORDER BY date",
                              {productText(product), dbText(from), dbText(to)}, setDay);
}

MDSale MDData::saleForDate(const QDateTime &day) const
{
    MDSale sale = singleSale(db(), "FROM sales WHERE date = ?", {dbText(day)});
    sale.setDate(day);
    return sale;
}

MDSale MDData::saleForDate(const QDateTime &day, qint64 product) const
{
    MDSale sale = singleSale(db(), "FROM sales WHERE apple_id = ? AND date = ?", {productText(product), dbText(day)});
    sale.setDate(day);
    return sale;
}

MDSale MDData::totalSaleFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return singleSale(db(), "FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?)",
                      {productText(product), dbText(from), dbText(to)});
}

MDSale MDData::totalSaleForApplication(qint64 product) const
{
    return singleSale(db(), "FROM sales WHERE apple_id = ?", {productText(product)});
}

MDSale MDData::totalSale() const
{
    return singleSale(db(), "FROM sales", {});
}

QList<MDCountrySale> MDData::salesByCountriesFromDate(const QDateTime &from, const QDateTime &to) const
{
    return figureRows<MDCountrySale>(db(), "country_code", "FROM sales WHERE date >= ? AND date <= ? GROUP BY country_code",
                                     {dbText(from), dbText(to)}, setCode);
}

QList<MDCountrySale> MDData::salesByCountriesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return figureRows<MDCountrySale>(db(), "country_code",
                                     "FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) GROUP BY country_code",
                                     {productText(product), dbText(from), dbText(to)}, setCode);
}

QMap<QString, double> MDData::revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to) const
{
    return currencyMap(db(), QStringLiteral("WHERE c.currency_code = s.currency_code AND c.version = 2 AND s.date >= ? AND s.date <= ? AND s.type_id IN %1"),
                       {dbText(from), dbText(to)});
}

QMap<QString, double> MDData::revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return currencyMap(db(), QStringLiteral("WHERE s.apple_id = ? AND (s.date >= ? AND s.date <= ?) AND c.currency_code = s.currency_code AND c.version = 2 AND s.type_id IN %1"),
                       {productText(product), dbText(from), dbText(to)});
}

QString MDData::regionCodes(const QString &region) const
{
    if (region == QLatin1String("EUROPE"))
        return m_euroZoneCodes;
    if (region == QLatin1String("AMERICAS"))
        return m_americasCodes;
    return QString();
}

double MDData::revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to) const
{
    const QString codes = regionCodes(region);
    if (!codes.isNull())
        return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE country_code IN (%2) AND (date >= ? AND date <= ?) AND type_id IN %3",
                            codes, {dbText(from), dbText(to)});
    return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE country_code = ? AND (date >= ? AND date <= ?) AND type_id IN %2",
                        QString(), {region, dbText(from), dbText(to)});
}

double MDData::revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to, qint64 product) const
{
    const QString codes = regionCodes(region);
    if (!codes.isNull())
        return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE apple_id = ? AND country_code IN (%2) AND (date >= ? AND date <= ?) AND type_id IN %3",
                            codes, {productText(product), dbText(from), dbText(to)});
    return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE apple_id = ? AND country_code = ? AND (date >= ? AND date <= ?) AND type_id IN %2",
                        QString(), {productText(product), region, dbText(from), dbText(to)});
}

double MDData::revenueFromDate(const QDateTime &from, const QDateTime &to) const
{
    return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE (date >= ? AND date <= ?) AND type_id IN %2",
                        QString(), {dbText(from), dbText(to)});
}

double MDData::revenueFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return revenueTotal(db(), "SELECT TOTAL(units * %1) FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) AND type_id IN %2",
                        QString(), {productText(product), dbText(from), dbText(to)});
}

MDData::SaleDays MDData::saleDays() const
{
    sqlite3 *conn = db();
    const quint64 opening = Database::openingCount();
    QMutexLocker locker(&m_saleDaysLock);
    SqlStatement version(conn, "PRAGMA data_version");
    const qint64 dataVersion = version.next() ? version.columnInt64(0) : -1;
    const qint64 totalChanges = sqlite3_total_changes64(conn);
    if (m_saleDays.db == conn && m_saleDays.opening == opening && m_saleDays.dataVersion == dataVersion && dataVersion >= 0
        && m_saleDays.totalChanges == totalChanges)
        return m_saleDays;

    SaleDays days;
    days.db = conn;
    days.opening = opening;
    days.dataVersion = dataVersion;
    days.totalChanges = totalChanges;
    // One pass gives both ends.
    SqlStatement s(conn, "SELECT MIN(date), MAX(date) FROM sales");
    if (s.next()) {
        if (!s.columnIsNull(0))
            days.first = MDDate::dateFromDbString(s.columnText(0));
        if (!s.columnIsNull(1))
            days.last = MDDate::dateFromDbString(s.columnText(1));
    }
    // A failure is asked again next time, not kept.
    if (!failed(s))
        m_saleDays = days;
    return days;
}

QDateTime MDData::minSaleDate() const
{
    const QDateTime first = saleDays().first;
    return first.isValid() ? first : QDateTime::currentDateTime();
}

QDateTime MDData::maxSaleDate() const
{
    const QDateTime last = saleDays().last;
    return last.isValid() ? last : QDateTime::currentDateTime();
}

QDateTime MDData::minSaleDateForApplication(qint64 product) const
{
    SqlStatement s(db(), "SELECT MIN(date) FROM sales WHERE apple_id = ?");
    s.bind(1, productText(product));
    return dateOrNow(s);
}

QDateTime MDData::maxSaleDateForApplication(qint64 product) const
{
    SqlStatement s(db(), "SELECT MAX(date) FROM sales WHERE apple_id = ?");
    s.bind(1, productText(product));
    return dateOrNow(s);
}

namespace {

void bindTop(SqlStatement &s, const MDTop &top, qint64 product)
{
    s.bind(1, top.store() ? top.store()->identifier() : 0);
    s.bind(2, top.category() ? top.category()->identifier() : 0);
    s.bind(3, product);
    s.bind(4, top.pop() ? top.pop()->identifier() : 0);
}

} // namespace

QDateTime MDData::minDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MIN(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    return dateOrNow(s);
}

QDateTime MDData::maxDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MAX(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    return dateOrNow(s);
}

QList<MDReview> MDData::reviewsForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SqlStatement s(conn, "SELECT id FROM reviews WHERE application_id = ?");
    s.bind(1, product);
    return loadRecords<MDReview>(s, conn);
}

QList<MDRating> MDData::ratingsForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SqlStatement s(conn, "SELECT id FROM ratings WHERE application_id = ?");
    s.bind(1, product);
    return loadRecords<MDRating>(s, conn);
}

QList<MDRank> MDData::ranksForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SqlStatement s(conn, "SELECT id FROM ranks WHERE application_id = ?");
    s.bind(1, product);
    return loadRecords<MDRank>(s, conn);
}

QList<MDRank> MDData::ranksFromDate(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const
{
    sqlite3 *conn = db();
    SqlStatement s(conn, "SELECT id FROM ranks WHERE application_id = ? AND store_id = ? AND category_id = ? AND pop_id = ? AND date >= ? AND date <= ?");
    s.bind(1, product);
    s.bind(2, top.store() ? top.store()->identifier() : 0);
    s.bind(3, top.category() ? top.category()->identifier() : 0);
    s.bind(4, top.pop() ? top.pop()->identifier() : 0);
    s.bind(5, dbText(from));
    s.bind(6, dbText(to));
    return loadRecords<MDRank>(s, conn);
}

int MDData::newReviewsCount() const
{
    SqlStatement s(db(), "SELECT COUNT(*) FROM reviews WHERE is_new = 1");
    if (s.next())
        return s.columnInt(0);
    failed(s);
    return 0;
}

qint64 MDData::totalDownloads() const
{
    // TOTAL() cannot overflow; a sum beyond what the bounded units can reach is refused here.
    SqlStatement s(db(), "SELECT TOTAL(units) FROM sales");
    if (!s.next()) {
        failed(s);
        return 0;
    }
    const double total = s.columnDouble(0);
    if (!(std::fabs(total) < 9.0e18)) {
        MDQueryStatus::report(QStringLiteral("integer overflow"));
        return 0;
    }
    return qint64(total);
}

namespace {

// Every day of [first, last] in the calendar, with the figures of the days present (keyed by
// their "yyyy-MM-dd" text) and zeros for the others.
QList<MDSale> everyDay(const QDateTime &first, const QDateTime &last, const QHash<QString, MDSale> &present)
{
    const int days = MDDate::daysCountBetweenDate(first, last);
    QList<MDSale> series;
    series.reserve(days + 1);
    QDateTime day = first;
    for (int i = 0; i <= days; ++i) {
        series << present.value(dbText(day));
        series.last().setDate(day);
        day = MDDate::dateByAddingDays(day, 1);
    }
    return series;
}

} // namespace

QList<MDSale> MDData::dailySeries(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    const QDateTime first = MDDate::truncate(from);
    const QDateTime last = MDDate::truncate(to);
    if (!first.isValid() || !last.isValid() || first > last)
        return {};
    // One grouped statement; the days are then walked in the calendar and matched by text.
    MDQueryStatus status;
    QHash<QString, MDSale> present;
    for (const MDSale &sale : product < 0 ? salesFromDate(first, last) : salesFromDate(first, last, product))
        present.insert(dbText(sale.date()), sale);
    // Days of zeros would read as a quiet business.
    if (!status.ok())
        return {};
    return everyDay(first, last, present);
}

QList<MDSale> MDData::dailySeriesWithProducts(const QDateTime &from, const QDateTime &to,
                                              QHash<QString, QHash<qint64, MDSale>> *productsByDay) const
{
    const QDateTime first = MDDate::truncate(from);
    const QDateTime last = MDDate::truncate(to);
    if (!first.isValid() || !last.isValid() || first > last)
        return {};
    MDQueryStatus status;
    QHash<QString, QHash<qint64, MDSale>> byDay = productSalesByDay(first, last);
    if (!status.ok())
        return {};
    QHash<QString, MDSale> present;
    present.reserve(byDay.size());
    for (auto d = byDay.cbegin(); d != byDay.cend(); ++d) {
        MDSale &sum = present[d.key()];
        for (const MDSale &sale : *d) {
            qint64 counts[5] = {sum.total(), sum.downloads(), sum.sales(), sum.updates(), sum.refunds()};
            const qint64 adds[5] = {sale.total(), sale.downloads(), sale.sales(), sale.updates(), sale.refunds()};
            for (int i = 0; i < 5; ++i)
                if (!addChecked(counts[i], adds[i]))
                    return {};
            sum.add(sale);
        }
    }
    if (productsByDay)
        *productsByDay = std::move(byDay);
    return everyDay(first, last, present);
}

namespace {


// Running sums of one product and day, the same terms as the figure columns.
struct FigureSums {
    qint64 total = 0;
    qint64 updates = 0;
    qint64 refunds = 0;
    qint64 sales = 0;
    double revenue = 0.0;
};

} // namespace

QHash<QString, QHash<qint64, MDSale>> MDData::productSalesByDay(const QDateTime &from, const QDateTime &to) const
{
    // One pass over the range, summed here: the same figures the figure columns give per day and
    // product, without the sort a GROUP BY over every sale of the range needs (about twice as fast
    // on a few million rows).
    SqlStatement s(db(), QStringLiteral("SELECT date, apple_id, units, type_id, royalty, %1 FROM sales WHERE date >= ? AND date <= ?")
                             .arg(currencyColumn()));
    s.bind(1, dbText(from));
    s.bind(2, dbText(to));

    QHash<QByteArray, QHash<qint64, FigureSums>> sums;
    QByteArray day;
    QHash<qint64, FigureSums> *products = nullptr;
    while (s.next()) {
        const std::string_view text = s.columnView(0);
        if (text.empty())
            continue;
        // Sales are mostly stored day after day: look the day up only when it changes.
        if (!products || std::string_view(day.constData(), size_t(day.size())) != text) {
            day = QByteArray(text.data(), qsizetype(text.size()));
            products = &sums[day];
        }
        FigureSums &sum = (*products)[s.columnInt64(1)];
        if (s.columnType(2) == SQLITE_NULL)
            continue;
        const qint64 units = s.columnInt64(2);
        const MDProductTypes::TypeCode *type = MDProductTypes::find(s.columnView(3));
        // As SQLite's SUM and ABS do, a sum or a magnitude beyond 64 bits fails the query.
        if (units == INT64_MIN) {
            MDQueryStatus::report(QStringLiteral("integer overflow"));
            return {};
        }
        const qint64 magnitude = units < 0 ? -units : units;
        if (!addChecked(sum.total, magnitude))
            return {};
        if (s.columnType(5) != SQLITE_NULL)
            sum.revenue += double(units) * s.columnDouble(5);
        if (type && type->update && !addChecked(sum.updates, units))
            return {};
        if (units < 0 && !addChecked(sum.refunds, magnitude))
            return {};
        if (units > 0 && type && type->sale && s.columnDouble(4) > 0.0 && !addChecked(sum.sales, units))
            return {};
    }
    if (failed(s))
        return {};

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
            sale.setDownloads(downloadsOf(p->total, p->sales, p->updates, p->refunds));
            sale.setDate(date);
            products.insert(p.key(), sale);
        }
    }
    return result;
}

MDData::MoneySums MDData::moneySums(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    // One pass summed here instead of three grouped statements: each would scan the range and
    // sort it for its GROUP BY.
    QString sql = QStringLiteral("SELECT date, country_code, currency_code, type_id, units, royalty, %1 FROM sales WHERE ")
                      .arg(currencyColumn());
    if (product >= 0)
        sql += QLatin1String("apple_id = ? AND ");
    sql += QLatin1String("(date >= ? AND date <= ?)");
    SqlStatement s(db(), sql);
    QStringList parameters;
    if (product >= 0)
        parameters << productText(product);
    parameters << dbText(from) << dbText(to);
    bindTexts(s, parameters);

    struct DaySums {
        double revenue = 0.0;
        QHash<QByteArray, double> proceeds;
    };
    QHash<QByteArray, DaySums> days;
    QHash<QByteArray, double> countries;
    QByteArray day;
    DaySums *sums = nullptr;
    sqlite3_stmt *row = s.handle();
    auto bytes = [row](int column) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        return text ? QByteArray(text, sqlite3_column_bytes(row, column)) : QByteArray();
    };
    while (s.next()) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, 0));
        const int length = sqlite3_column_bytes(row, 0);
        if (!text)
            continue;
        // Sales are mostly stored day after day: look the day up only when it changes.
        if (!sums || day.size() != length || std::memcmp(day.constData(), text, size_t(length)) != 0) {
            day = QByteArray(text, length);
            sums = &days[day];
        }
        if (sqlite3_column_type(row, 4) == SQLITE_NULL)
            continue;
        const double units = double(sqlite3_column_int64(row, 4));
        const bool hasDisplay = sqlite3_column_type(row, 6) != SQLITE_NULL;
        const double display = units * sqlite3_column_double(row, 6);
        if (hasDisplay)
            sums->revenue += display;
        const auto *type = sqlite3_column_text(row, 3);
        if (!type
            || !MDProductTypes::isIn(Group::Revenue, std::string_view(reinterpret_cast<const char *>(type),
                                                                      size_t(sqlite3_column_bytes(row, 3)))))
            continue;
        if (hasDisplay)
            countries[bytes(1)] += display;
        if (sqlite3_column_type(row, 5) != SQLITE_NULL)
            sums->proceeds[bytes(2)] += units * sqlite3_column_double(row, 5);
    }
    if (failed(s))
        return {};

    MoneySums result;
    QList<QByteArray> dayKeys = days.keys();
    std::sort(dayKeys.begin(), dayKeys.end());
    result.revenueByDay.reserve(dayKeys.size());
    for (const QByteArray &key : std::as_const(dayKeys)) {
        const DaySums &d = days[key];
        const QString dayText = QString::fromLatin1(key);
        result.revenueByDay << qMakePair(dayText, checkedRevenue(d.revenue));
        for (auto p = d.proceeds.cbegin(); p != d.proceeds.cend(); ++p)
            result.proceedsByCurrencyAndDay << CurrencyDaySum{dayText, QString::fromUtf8(p.key()), checkedRevenue(p.value())};
    }
    for (auto c = countries.cbegin(); c != countries.cend(); ++c)
        result.revenueByCountry.insert(QString::fromUtf8(c.key()), checkedRevenue(c.value()));
    return result;
}

QList<MDSale> MDData::salesByDayText(const QDateTime &from, const QDateTime &to, qint64 product) const
{
    return figureRows<MDSale>(db(), "date", "FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) GROUP BY date ORDER BY date",
                              {productText(product), dbText(from), dbText(to)},
                              [](MDSale &sale, const QString &text) { sale.setDescription(text); });
}

QList<MDData::CurrencyMapping> MDData::currencyMappings() const
{
    SqlStatement s(db(), "SELECT currency_code, tier_currency_code, version FROM currencies ORDER BY rowid");
    QList<CurrencyMapping> result;
    while (s.next())
        result << CurrencyMapping{s.columnText(0), s.columnText(1), s.columnInt(2)};
    failed(s);
    return result;
}

// --- Store data for the ranks and reviews views ----------------------------------------------

namespace {

// A text column as stored: NULL stays a null text, so it can be matched again with IS.
QString storedText(const SqlStatement &row, int column)
{
    if (row.columnIsNull(column))
        return QString();
    const QString text = row.columnText(column);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

void bindStoredText(SqlStatement &statement, int index, const QString &text)
{
    if (text.isNull())
        statement.bindNull(index);
    else
        statement.bind(index, text);
}

// Records of one list share one object per store (category, chart kind), taken from the reference
// list; one missing there (the lists not loaded yet, or older than the rows) is read once.
template<typename Record>
class SharedRecords
{
public:
    SharedRecords(const QList<Record> &cache, sqlite3 *db)
        : m_db(db)
    {
        for (const Record &record : cache)
            m_cache.insert(record.identifier(), record);
    }
    std::shared_ptr<Record> get(qint64 id)
    {
        auto found = m_made.constFind(id);
        if (found != m_made.constEnd())
            return *found;
        auto cached = m_cache.constFind(id);
        Record record = cached != m_cache.constEnd() ? *cached : Record::initWithPrimaryKey(id, m_db);
        record.setIdentifier(id);
        auto made = std::make_shared<Record>(record);
        m_made.insert(id, made);
        return made;
    }

private:
    sqlite3 *m_db;
    QHash<qint64, Record> m_cache;
    QHash<qint64, std::shared_ptr<Record>> m_made;
};

std::shared_ptr<MDApplication> productRecord(qint64 product,
                                             const QList<MDApplication> &products)
{
    for (const MDApplication &app : products)
        if (app.identifier() == product)
            return std::make_shared<MDApplication>(app);
    MDApplication app;
    app.setIdentifier(product);
    return std::make_shared<MDApplication>(app);
}

} // namespace

QList<MDTop> MDData::topsForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    const auto refs = references();
    SharedRecords<MDStore> stores(refs->stores, conn);
    SharedRecords<MDCategory> categories(refs->categories, conn);
    SharedRecords<MDPop> pops(refs->pops, conn);
    QList<MDTop> tops;
    SqlStatement s(conn, "SELECT DISTINCT store_id, category_id, pop_id FROM ranks WHERE application_id = ?");
    s.bind(1, product);
    while (s.next()) {
        MDTop top;
        top.setStore(stores.get(s.columnInt64(0)));
        top.setCategory(categories.get(s.columnInt64(1)));
        top.setPop(pops.get(s.columnInt64(2)));
        top.setName(QStringLiteral("%1 (%2 - %3)").arg(top.store()->name(), top.category()->name(), top.pop()->name()));
        tops << top;
    }
    if (failed(s))
        return {};
    std::stable_sort(tops.begin(), tops.end(), [](const MDTop &a, const MDTop &b) { return a.compareName(b) < 0; });
    return tops;
}

QList<MDRank> MDData::rankHistory(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const
{
    sqlite3 *conn = db();
    const auto application = productRecord(product, references()->applications);
    QList<MDRank> ranks;
    SqlStatement s(conn, "SELECT id, place, date FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? "
                         "AND pop_id = ? AND date >= ? AND date <= ? ORDER BY date, id");
    s.bind(1, top.store() ? top.store()->identifier() : qint64(0));
    s.bind(2, top.category() ? top.category()->identifier() : qint64(0));
    s.bind(3, product);
    s.bind(4, top.pop() ? top.pop()->identifier() : qint64(0));
    s.bind(5, dbText(from));
    s.bind(6, dbText(to));
    while (s.next()) {
        MDRank rank;
        rank.setIdentifier(s.columnInt64(0));
        rank.setPlace(s.columnInt(1));
        rank.setDate(MDDate::dateFromDbString(s.columnText(2)));
        rank.setStore(top.store());
        rank.setCategory(top.category());
        rank.setPop(top.pop());
        rank.setApplication(application);
        rank.setDb(conn);
        ranks << rank;
    }
    if (failed(s))
        return {};
    return ranks;
}

QList<MDReview> MDData::reviewListForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    const auto refs = references();
    SharedRecords<MDStore> stores(refs->stores, conn);
    const auto application = productRecord(product, refs->applications);
    QList<MDReview> reviews;
    SqlStatement s(conn, "SELECT id, title, name, text, rating, version, date, is_new, store_id, review_id, source, "
                         "reply_id, reply_text, reply_date, reply_state FROM reviews WHERE application_id = ? ORDER BY id");
    s.bind(1, product);
    while (s.next()) {
        MDReview review;
        review.setIdentifier(s.columnInt64(0));
        review.setTitle(storedText(s, 1));
        review.setName(storedText(s, 2));
        review.setText(s.columnText(3));
        review.setRating(s.columnInt(4));
        review.setVersion(s.columnText(5));
        review.setDate(MDDate::dateFromDbString(s.columnText(6)));
        review.setIsNew(s.columnInt(7) != 0);
        review.setStore(stores.get(s.columnInt64(8)));
        review.setReviewId(s.columnText(9));
        review.setSource(MDReview::sourceFromStored(s.columnInt(10)));
        review.setReplyId(s.columnText(11));
        review.setReplyText(s.columnText(12));
        review.setReplyDate(MDReview::replyDateFromText(s.columnText(13)));
        review.setReplyState(s.columnText(14));
        review.setApplication(application);
        review.setDb(conn);
        reviews << review;
    }
    if (failed(s))
        return {};
    return reviews;
}

QList<MDRating> MDData::ratingListForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    const auto refs = references();
    SharedRecords<MDStore> stores(refs->stores, conn);
    const auto application = productRecord(product, refs->applications);
    QList<MDRating> ratings;
    SqlStatement s(conn, "SELECT id, store_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date, rating_count "
                         "FROM ratings WHERE application_id = ? ORDER BY id");
    s.bind(1, product);
    while (s.next()) {
        MDRating rating;
        rating.setIdentifier(s.columnInt64(0));
        rating.setStore(stores.get(s.columnInt64(1)));
        rating.setStars5(s.columnInt(2));
        rating.setStars4(s.columnInt(3));
        rating.setStars3(s.columnInt(4));
        rating.setStars2(s.columnInt(5));
        rating.setStars1(s.columnInt(6));
        rating.setHasStarCounts(!s.columnIsNull(2));
        rating.setCount(s.columnIsNull(9) ? -1 : s.columnInt(9));
        rating.setAverage(s.columnDouble(7));
        rating.setDate(MDDate::dateFromDbString(s.columnText(8)));
        rating.setApplication(application);
        rating.setDb(conn);
        ratings << rating;
    }
    if (failed(s))
        return {};
    return ratings;
}

QHash<qint64, int> MDData::newReviewsCountByApplication() const
{
    QHash<qint64, int> counts;
    SqlStatement s(db(), "SELECT application_id, COUNT(*) FROM reviews WHERE is_new = 1 GROUP BY application_id");
    while (s.next())
        counts.insert(s.columnInt64(0), s.columnInt(1));
    if (failed(s))
        return {};
    return counts;
}

bool MDData::markReviewRead(const MDReview &review) const
{
    sqlite3 *conn = db();
    if (!conn || review.identifier() < 0)
        return false;
    MDWriteTransaction transaction(conn);
    if (!transaction.isActive())
        return false;
    SqlStatement s(conn, "UPDATE reviews SET is_new = 0 WHERE id = ? AND store_id = ? AND application_id = ? "
                         "AND title IS ? AND name IS ?");
    s.bind(1, review.identifier());
    s.bind(2, review.store() ? review.store()->identifier() : qint64(0));
    s.bind(3, review.application() ? review.application()->identifier() : qint64(0));
    bindStoredText(s, 4, review.title());
    bindStoredText(s, 5, review.name());
    if (!s.exec())
        return false;
    const bool changed = sqlite3_changes(conn) > 0;
    return transaction.commit() && changed;
}
