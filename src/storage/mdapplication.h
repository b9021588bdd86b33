#pragma once

#include <QString>

#include <sqlite3.h>

// A product: application, in-app purchase or subscription.
class MDApplication
{
public:
    MDApplication() = default;
    // Loads the row with this key; a key without a row (such as -1) gives empty fields.
    static MDApplication initWithPrimaryKey(qint64 key, sqlite3 *db);

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // "iphone", "ipad", "universal", "mac", "in-app", "subscription" or empty.
    const QString &type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    const QString &account() const { return m_account; }
    void setAccount(const QString &account) { m_account = account; }
    sqlite3 *db() const { return m_db; }

private:
    qint64 m_identifier = -1;
    QString m_name;
    QString m_type;
    QString m_account;
    sqlite3 *m_db = nullptr;
};
