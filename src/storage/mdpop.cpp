/*
 * Loads a pop record by key: the identifier is always set, and the name only when a matching row
 * exists.
 */
#include "mdpop.h"

#include "sqlstatement.h"

MDPop MDPop::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDPop record;
    record.m_identifier = key;
    SqlStatement select(db, "SELECT name FROM pops WHERE id = ?");
    select.bind(1, key);
    if (select.next())
        record.m_name = select.columnText(0);
    return record;
}
