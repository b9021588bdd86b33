/*
 * Declares MDStore, a plain value holding a storefront's id and name.
 */
#pragma once

#include <QString>

#include <sqlite3.h>

// One row of the `stores` (storefronts) reference table.
class MDStore
{
public:
    MDStore() = default;
    static MDStore initWithPrimaryKey(qint64 key, sqlite3 *db);

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    // -1 in a default-constructed record; initWithPrimaryKey always overwrites it with the key.
    qint64 m_identifier = -1;
    QString m_name;
};
