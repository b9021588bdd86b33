#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// Owner of one prepared statement. A statement that failed to prepare is "invalid": binding and
// stepping it do nothing and every read gives no data, which is how the storage layer treats a
// failing statement (skipped, never reported).
class SqlStatement
{
public:
    SqlStatement() = default;
    SqlStatement(sqlite3 *db, const char *sql);
    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();

    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }

    // Parameters count from 1, as in SQLite.
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString &value);
    void bind(int index, const char *value);
    void bindNull(int index);

    // One step: true while a row is available.
    bool next();
    // Steps to the end; true when the statement completed without an error.
    bool exec();
    void reset();

    int columnInt(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Executes one or more statements without results; false when any failed.
bool sqlExec(sqlite3 *db, const char *sql);
bool sqlExec(sqlite3 *db, const QString &sql);
