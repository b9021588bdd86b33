/*
 * Loads the reference lists from the database and serves copies of them to any thread. reload()
 * runs each list's statement on the connection db() picks, builds a fresh Lists beside the current
 * one, and swaps the whole set in under m_lock. Each getter takes the same lock only to copy the
 * shared pointer, so a reader keeps the set it got while a reload replaces it. Currency mappings
 * are not kept and are read at each call.
 */
#include "mdreferencedata.h"

#include "mdquerystatus.h"

#include "storage/database.h"
#include "storage/mdproducttypes.h"
#include "storage/sqlstatement.h"

#include <QMutexLocker>

namespace {

// The records whose keys the statement answers in its first column, each read by its key, in
// the statement's order.
template<typename Record>
QList<Record> loadRecords(SqlStatement &statement, sqlite3 *db)
{
    // Every key is read and the statement checked before any record is loaded by its key.
    QList<qint64> keys;
    while (statement.next())
        keys << statement.columnInt64(0);
    MDQueryStatus::failed(statement);
    QList<Record> records;
    records.reserve(keys.size());
    for (qint64 key : keys)
        records << Record::initWithPrimaryKey(key, db);
    return records;
}

} // namespace

MDReferenceData::MDReferenceData(sqlite3 *db)
    : m_db(db)
    , m_lists(std::make_shared<Lists>())
{
}

sqlite3 *MDReferenceData::db() const
{
    // A null m_db means the shared connection, asked again at each call.
    return m_db ? m_db : Database::sharedDatabase();
}

void MDReferenceData::reload()
{
    auto fresh = std::make_shared<Lists>();
    // One connection serves every statement of a single reload.
    sqlite3 *conn = db();

    SqlStatement products(conn, "SELECT id FROM applications ORDER BY name");
    for (const MDApplication &app : loadRecords<MDApplication>(products, conn)) {
        // A product goes into the list of its kind and also into allSaleItems; a kind of None is
        // left out of both, through the continue.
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
        // A code met twice keeps the last name in the dictionary, while the list keeps both rows.
        fresh->countriesDictionary.insert(country.code(), country.name());
        fresh->countries << country;
    }
    // A failed statement leaves its list short or empty. The failure goes only to the open
    // MDQueryStatus, and the swap below still happens.
    MDQueryStatus::failed(countries);
    SqlStatement categories(conn, "SELECT id FROM categories ORDER BY type_id, genre_id");
    fresh->categories = loadRecords<MDCategory>(categories, conn);

    // The lock is held only for the swap; every query has already run.
    QMutexLocker lock(&m_lock);
    m_lists = std::move(fresh);
}

std::shared_ptr<const MDReferenceData::Lists> MDReferenceData::lists() const
{
    QMutexLocker lock(&m_lock);
    // Copying the pointer under the lock keeps the set alive for the caller, even after a later
    // swap.
    return m_lists;
}

QList<MDApplication> MDReferenceData::applications() const { return lists()->applications; }
QList<MDApplication> MDReferenceData::purchases() const { return lists()->purchases; }
QList<MDApplication> MDReferenceData::subscriptions() const { return lists()->subscriptions; }
QList<MDApplication> MDReferenceData::allSaleItems() const { return lists()->allSaleItems; }
QList<MDStore> MDReferenceData::stores() const { return lists()->stores; }
QList<MDPop> MDReferenceData::pops() const { return lists()->pops; }
QList<MDCountry> MDReferenceData::countries() const { return lists()->countries; }
QList<MDCategory> MDReferenceData::categories() const { return lists()->categories; }

QString MDReferenceData::countryNameByCode(const QString &code) const
{
    return lists()->countriesDictionary.value(code);
}

QList<MDReferenceData::CurrencyMapping> MDReferenceData::currencyMappings() const
{
    // Read afresh at each call and never kept, so it follows the table as it stands.
    SqlStatement s(db(), "SELECT currency_code, tier_currency_code, version FROM currencies ORDER BY rowid");
    QList<CurrencyMapping> result;
    while (s.next())
        result << CurrencyMapping{s.columnText(0), s.columnText(1), s.columnInt(2)};
    MDQueryStatus::failed(s);
    return result;
}
