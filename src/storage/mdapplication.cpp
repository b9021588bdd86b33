/*
 * Fills an MDApplication from its applications row; the key and connection are kept even when no
 * row matches, which leaves the text fields empty.
 */
#include "mdapplication.h"

#include "sqlstatement.h"

MDApplication MDApplication::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDApplication app;
    app.m_identifier = key;
    app.m_db = db;
    SqlStatement select(db, "SELECT name, type, account FROM applications WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        app.m_name = select.columnText(0);
        app.m_type = select.columnText(1);
        app.m_account = select.columnText(2);
    }
    return app;
}
