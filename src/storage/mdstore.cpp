/*
 * Loads a storefront record by its id. If no row matches, the record keeps the key with an empty
 * name.
 */
#include "mdstore.h"

#include "sqlstatement.h"

MDStore MDStore::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDStore record;
    record.m_identifier = key;
    SqlStatement select(db, "SELECT name FROM stores WHERE id = ?");
    select.bind(1, key);
    if (select.next())
        record.m_name = select.columnText(0);
    return record;
}
