/*
 * Holds the single data-layer object: the in-memory reference lists of products, stores, chart
 * kinds, countries and categories, and the queries that views and commands run on the shared
 * SQLite connection. reloadReferences builds a complete References set apart and swaps the pointer
 * in under m_lock, and readers take a snapshot through references(), so a list is never seen
 * half-built. Figure queries go to a fresh MDSalesFigures per call. The rank, review and rating
 * readers build their records from one statement each, sharing store, category and chart-kind
 * objects through SharedRecords.
 */
#include "mddata.h"

#include "storage/mdcurrency.h"
#include "mdquerystatus.h"
#include "mdregions.h"
#include "mdsalesfigures.h"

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

// Checks how the statement ended, which also reports a failure; callers that ignore the answer
// still call it so the failure is reported.
bool failed(const SqlStatement &statement)
{
    return MDQueryStatus::failed(statement);
}

QString dbText(const QDateTime &date)
{
    return MDDate::dbDateRepresentation(date);
}

// The views' older convention: a product < 0 means all products.
MDSalesFigures::Product allOrOne(qint64 product)
{
    return product < 0 ? MDSalesFigures::Product() : MDSalesFigures::Product(product);
}

// Reads the key column to the end first, then builds one record per key with initWithPrimaryKey,
// in the statement's order.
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

} // namespace

// Created lazily on the first call, under a function-local mutex so two threads racing here still
// get one instance; the instance is never deleted.
MDData *MDData::sharedData()
{
    static QMutex creation;
    static MDData *instance = nullptr;
    QMutexLocker lock(&creation);
    if (!instance)
        instance = new MDData();
    return instance;
}

// m_references starts as an empty References, so getters called before the first reload answer
// empty lists instead of dereferencing a null pointer. The type groups and region lists are
// computed once here and never change afterwards.
MDData::MDData()
    : m_references(std::make_shared<References>())
{
    m_saleTypes = MDProductTypes::codes(MDProductTypes::Group::Sale);
    m_updateTypes = MDProductTypes::codes(MDProductTypes::Group::Update);
    m_appTypes = MDProductTypes::codes(MDProductTypes::Group::AppDownload);
    m_graphTypes = {"Total", "Downloads", "Sales", "Updates", "Revenue"};
    m_euroZoneCodes = MDRegions::sqlList(QStringLiteral("EUROPE"));
    m_americasCodes = MDRegions::sqlList(QStringLiteral("AMERICAS"));
}

sqlite3 *MDData::db() const
{
    return Database::sharedDatabase();
}

// Only the reference lists are held in memory; figures are queried afresh at each call, so
// reloading means rebuilding the references alone.
void MDData::reloadData()
{
    reloadReferences();
}

// Runs every query without the lock, so readers keep using the old snapshot meanwhile and only the
// final pointer swap is guarded.
void MDData::reloadReferences()
{
    auto fresh = std::make_shared<References>();
    sqlite3 *conn = db();

    SqlStatement products(conn, "SELECT id FROM applications ORDER BY name");
    for (const MDApplication &app : loadRecords<MDApplication>(products, conn)) {
        // A product whose type maps to KindList::None is skipped entirely: the continue also keeps
        // it out of allSaleItems.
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
    // countries keeps every row, while the dictionary keeps the last name read for a repeated
    // code, so the two can differ on duplicate codes.
    while (countries.next()) {
        const MDCountry country(countries.columnText(0), countries.columnText(1));
        fresh->countriesDictionary.insert(country.code(), country.name());
        fresh->countries << country;
    }
    failed(countries);
    SqlStatement categories(conn, "SELECT id FROM categories ORDER BY type_id, genre_id");
    fresh->categories = loadRecords<MDCategory>(categories, conn);

    // The old References stays alive for as long as any reader still holds its snapshot; it is
    // freed when the last one lets go.
    QMutexLocker lock(&m_lock);
    m_references = std::move(fresh);
}

// Returns a copy of the shared pointer taken under the lock. A caller reading several lists should
// keep one snapshot, so all of them come from the same reload.
std::shared_ptr<const MDData::References> MDData::references() const
{
    QMutexLocker lock(&m_lock);
    return m_references;
}

// Each getter takes its own snapshot, so two getter calls can straddle a reload and come from
// different sets.
QList<MDApplication> MDData::applications() const { return references()->applications; }
QList<MDApplication> MDData::purchases() const { return references()->purchases; }
QList<MDApplication> MDData::subscriptions() const { return references()->subscriptions; }
QList<MDApplication> MDData::allSaleItems() const { return references()->allSaleItems; }
QList<MDStore> MDData::stores() const { return references()->stores; }
QList<MDPop> MDData::pops() const { return references()->pops; }
QList<MDCountry> MDData::countries() const { return references()->countries; }
QList<MDCategory> MDData::categories() const { return references()->categories; }

// QHash::value answers a default-constructed, null QString for a code that is not in the
// dictionary.
QString MDData::countryNameByCode(const QString &code) const
{
    return references()->countriesDictionary.value(code);
}

// Asks MDCurrency at every call, so a change of the display currency applies to the next query
// without a reload.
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
    return MDSalesFigures::figureColumns();
}

// Every figure method forwards to a new MDSalesFigures object.
QList<MDSale> MDData::salesFromDate(const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().salesFromDate(from, to); }
QList<MDSale> MDData::salesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().salesFromDate(from, to, product); }
MDSale MDData::saleForDate(const QDateTime &day) const { return MDSalesFigures().saleForDate(day); }
MDSale MDData::saleForDate(const QDateTime &day, qint64 product) const { return MDSalesFigures().saleForDate(day, product); }
MDSale MDData::totalSaleFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().totalSaleFromDate(from, to, product); }
MDSale MDData::totalSaleForApplication(qint64 product) const { return MDSalesFigures().totalSale(product); }
MDSale MDData::totalSale() const { return MDSalesFigures().totalSale(); }
QList<MDCountrySale> MDData::salesByCountriesFromDate(const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().salesByCountriesFromDate(from, to); }
QList<MDCountrySale> MDData::salesByCountriesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().salesByCountriesFromDate(from, to, product); }
QMap<QString, double> MDData::revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().revenueByCurrenciesFromDate(from, to); }
QMap<QString, double> MDData::revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().revenueByCurrenciesFromDate(from, to, product); }
double MDData::revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().revenueForRegion(region, from, to); }
double MDData::revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().revenueForRegion(region, from, to, product); }
double MDData::revenueFromDate(const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().revenueFromDate(from, to); }
double MDData::revenueFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().revenueFromDate(from, to, product); }
QDateTime MDData::minSaleDate() const { return MDSalesFigures().minSaleDate(); }
QDateTime MDData::maxSaleDate() const { return MDSalesFigures().maxSaleDate(); }
QDateTime MDData::minSaleDateForApplication(qint64 product) const { return MDSalesFigures().minSaleDate(product); }
QDateTime MDData::maxSaleDateForApplication(qint64 product) const { return MDSalesFigures().maxSaleDate(product); }
qint64 MDData::totalDownloads() const { return MDSalesFigures().totalDownloads(); }
// allOrOne maps the views' negative product to an empty Product(). For example, -1 gives all
// products and 42 gives only product 42.
QList<MDSale> MDData::dailySeries(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().dailySeries(from, to, allOrOne(product)); }
QHash<QString, QHash<qint64, MDSale>> MDData::productSalesByDay(const QDateTime &from, const QDateTime &to) const { return MDSalesFigures().productSalesByDay(from, to); }
QList<MDSale> MDData::dailySeriesWithProducts(const QDateTime &from, const QDateTime &to, QHash<QString, QHash<qint64, MDSale>> *productsByDay) const { return MDSalesFigures().dailySeriesWithProducts(from, to, productsByDay); }
MDData::MoneySums MDData::moneySums(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().moneySums(from, to, allOrOne(product)); }
QList<MDSale> MDData::salesByDayText(const QDateTime &from, const QDateTime &to, qint64 product) const { return MDSalesFigures().salesByDayText(from, to, product); }

namespace {

// The bind order matches the placeholders of the min and max date queries: store, category,
// application, chart kind. A missing part of the chart binds 0.
void bindTop(SqlStatement &s, const MDTop &top, qint64 product)
{
    s.bind(1, top.store() ? top.store()->identifier() : 0);
    s.bind(2, top.category() ? top.category()->identifier() : 0);
    s.bind(3, product);
    s.bind(4, top.pop() ? top.pop()->identifier() : 0);
}

} // namespace

// MIN over zero matching rows yields NULL; dateOrNow turns that, or a failure, into the current
// moment.
QDateTime MDData::minDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MIN(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    return MDQueryStatus::dateOrNow(s);
}

QDateTime MDData::maxDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MAX(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    return MDQueryStatus::dateOrNow(s);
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

// This statement puts application_id first, so its binds cannot reuse bindTop. Both bounds compare
// as database date text and are inclusive.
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

// COUNT(*) always yields one row, so a missing row can only come from a failed statement; that
// failure is reported and 0 returned.
int MDData::newReviewsCount() const
{
    SqlStatement s(db(), "SELECT COUNT(*) FROM reviews WHERE is_new = 1");
    if (s.next())
        return s.columnInt(0);
    failed(s);
    return 0;
}

QList<MDData::CurrencyMapping> MDData::currencyMappings() const
{
    // ORDER BY rowid returns the mappings in insertion order, since the table gives no other sort
    // key.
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
    // Keeps NULL apart from an empty text. A NULL column gives a null QString, while a stored ''
    // gives an empty but non-null one, so bindStoredText can later write back exactly NULL or ''.
    if (row.columnIsNull(column))
        return QString();
    const QString text = row.columnText(column);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

void bindStoredText(SqlStatement &statement, int index, const QString &text)
{
    // A null text binds SQL NULL, which `IS ?` matches against NULL columns. For example, a NULL
    // title read by storedText compares as `title IS NULL` and matches, where `=` never would.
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
    // Indexes the reference list by identifier once per query, so each lookup in get is a hash
    // search.
    SharedRecords(const QList<Record> &cache, sqlite3 *db)
        : m_db(db)
    {
        for (const Record &record : cache)
            m_cache.insert(record.identifier(), record);
    }
    // Repeated ids answer the same shared object, so every record in one result points at one
    // instance per store, category or chart kind. An id absent from the reference list is read
    // from the database once and then reused; its identifier is always set to the requested id.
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
    // Used only for ids missing from the reference list.
    sqlite3 *m_db;
    QHash<qint64, Record> m_cache;
    // One shared object per id already handed out; it keeps later calls from making a second copy.
    QHash<qint64, std::shared_ptr<Record>> m_made;
};

// Searches only the applications list. A product not found there, such as a purchase, gets a blank
// record carrying just its identifier, so callers always receive a non-null pointer.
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
    // DISTINCT gives one row per chart the product appears in. get never returns null, so the name
    // can dereference all three parts.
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
    // A failure drops the charts collected so far, so a view never shows a partial list.
    if (failed(s))
        return {};
    // stable_sort keeps the statement's order among charts whose names compare equal.
    std::stable_sort(tops.begin(), tops.end(), [](const MDTop &a, const MDTop &b) { return a.compareName(b) < 0; });
    return tops;
}

QList<MDRank> MDData::rankHistory(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const
{
    sqlite3 *conn = db();
    // One application object shared by every rank of the result.
    const auto application = productRecord(product, references()->applications);
    QList<MDRank> ranks;
    SqlStatement s(conn, "SELECT id, place, date FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? "
                         "AND pop_id = ? AND date >= ? AND date <= ? ORDER BY date, id");
    // The 0 fallbacks are cast to qint64 so every id binds through the same 64-bit overload.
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
        // The ranks share the chart's own store, category and chart-kind pointers instead of
        // loading them per row.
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
        // Title and name go through storedText so markReviewRead can match them again with IS,
        // NULL or empty as stored.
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
        // stars_5 being NULL marks a rating without star counts; the star setters above then
        // received whatever columnInt gives for NULL.
        rating.setHasStarCounts(!s.columnIsNull(2));
        // -1 keeps "no count stored" apart from a real count of 0.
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
    // GROUP BY yields no row for a product without unread reviews, which is why such products are
    // absent from the hash.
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
    // A negative identifier means the review was never read from a row, so there is nothing to
    // update.
    if (!conn || review.identifier() < 0)
        return false;
    MDWriteTransaction transaction(conn);
    if (!transaction.isActive())
        return false;
    // Besides the id, the row must still hold the same store, product, title and name; a row that
    // now holds another review under a reused id is left unchanged, and the call answers false.
    SqlStatement s(conn, "UPDATE reviews SET is_new = 0 WHERE id = ? AND store_id = ? AND application_id = ? "
                         "AND title IS ? AND name IS ?");
    s.bind(1, review.identifier());
    s.bind(2, review.store() ? review.store()->identifier() : qint64(0));
    s.bind(3, review.application() ? review.application()->identifier() : qint64(0));
    bindStoredText(s, 4, review.title());
    bindStoredText(s, 5, review.name());
    if (!s.exec())
        return false;
    // Read right after the UPDATE, while it is still the connection's most recent change. Zero
    // rows means the review no longer matches.
    const bool changed = sqlite3_changes(conn) > 0;
    // The commit runs even when no row changed; true needs both a successful commit and a changed
    // row.
    return transaction.commit() && changed;
}
