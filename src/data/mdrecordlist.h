#pragma once

#include "mdquerystatus.h"

#include "storage/sqlstatement.h"

#include <QList>

#include <sqlite3.h>

// The records whose keys a statement answers in its first column, each read by its key, in the
// statement's order. A failed statement is reported to the open MDQueryStatus.
template<typename Record>
QList<Record> mdLoadRecords(SqlStatement &statement, sqlite3 *db)
{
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
