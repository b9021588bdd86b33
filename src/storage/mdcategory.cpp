/*
 * Loads a chart category's name, genre and type from the categories row with the given key; a
 * missing row leaves the defaults, with the key kept.
 */
#include "mdcategory.h"

#include "sqlstatement.h"

MDCategory MDCategory::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDCategory record;
    record.m_identifier = key;
    SqlStatement select(db, "SELECT name, genre_id, type_id FROM categories WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        record.m_name = select.columnText(0);
        record.m_genre = select.columnInt(1);
        record.m_type = select.columnInt(2);
    }
    return record;
}
