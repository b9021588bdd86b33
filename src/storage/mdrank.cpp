/*
 * Loads and stores rows of `ranks`, one chart place of a product on a day. Loading reads the row
 * and then builds the store, category, pop and product as separate records, each with its own
 * lookup by key. Saving only ever inserts, inside a write transaction. The two compare methods
 * order ranks by date or by place through MDCompare.
 */
#include "mdrank.h"

#include "mdcompare.h"
#include "mddate.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

MDRank MDRank::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDRank rank;
    rank.m_identifier = key;
    rank.m_db = db;
    SqlStatement select(db, "SELECT store_id, category_id, pop_id, application_id, place, date FROM ranks WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        // Each related record costs one more query, so loading one rank runs five statements.
        rank.m_store = std::make_shared<MDStore>(MDStore::initWithPrimaryKey(select.columnInt64(0), db));
        rank.m_category = std::make_shared<MDCategory>(MDCategory::initWithPrimaryKey(select.columnInt64(1), db));
        rank.m_pop = std::make_shared<MDPop>(MDPop::initWithPrimaryKey(select.columnInt64(2), db));
        rank.m_application = std::make_shared<MDApplication>(MDApplication::initWithPrimaryKey(select.columnInt64(3), db));
        rank.m_place = select.columnInt(4);
        // The stored day becomes local midnight; text not in "yyyy-MM-dd" layout gives an invalid
        // date.
        rank.m_date = MDDate::dateFromDbString(select.columnText(5));
    }
    return rank;
}

void MDRank::save() const
{
    // Any record with a key is left untouched, so a loaded rank is never rewritten.
    if (m_identifier != -1)
        return;
    SqlStatement insert(m_db, "INSERT INTO ranks (store_id, category_id, application_id, pop_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
    // A missing related record is stored with key 0.
    insert.bind(1, m_store ? m_store->identifier() : 0);
    insert.bind(2, m_category ? m_category->identifier() : 0);
    // The INSERT lists application_id before pop_id, the reverse of the SELECT in
    // initWithPrimaryKey, so parameters 3 and 4 follow this statement's order.
    insert.bind(3, m_application ? m_application->identifier() : 0);
    insert.bind(4, m_pop ? m_pop->identifier() : 0);
    insert.bind(5, m_place);
    insert.bind(6, MDDate::dbDateRepresentation(m_date));
    // save is const and does not store the new rowid, so the record keeps identifier -1 and each
    // further call inserts another row.
    MDWriteTransaction::within(m_db, [&insert] { return insert.exec(); });
}

int MDRank::compareDate(const MDRank &other) const { return MDCompare::dates(m_date, other.m_date); }
int MDRank::compareRanks(const MDRank &other) const { return MDCompare::values(m_place, other.m_place); }
