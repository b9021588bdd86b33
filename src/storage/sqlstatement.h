#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <string_view>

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
    // An empty text as NULL: what is not known is stored as NULL, not as an empty text.
    void bindTextOrNull(int index, const QString &value);
    // Binds the bytes without copying them: they must stay unchanged until the statement has
    // been stepped and reset (hot paths that bind fields of a buffer they hold).
    void bindUnowned(int index, std::string_view text);
    void bindUnowned(int index, const QByteArray &text) { bindUnowned(index, std::string_view(text.constData(), size_t(text.size()))); }

    // One step: true while a row is available.
    bool next();
    // Steps to the end; true when the statement completed without an error.
    bool exec();
    void reset();

    // What the statement last did: SQLITE_OK after preparing, SQLITE_ROW or SQLITE_DONE after a
    // step, or the error code of a failed prepare or step.
    int resultCode() const { return m_rc; }
    // The last step reached the end of the statement: every row was read.
    bool isDone() const { return m_rc == SQLITE_DONE; }
    // Preparing or the last step failed (as opposed to a query that has no more rows).
    bool hasFailed() const { return m_rc != SQLITE_OK && m_rc != SQLITE_ROW && m_rc != SQLITE_DONE; }
    // SQLite's message for the failure; empty when nothing failed.
    QString errorMessage() const { return m_error; }

    int columnInt(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;
    int columnType(int column) const;
    // The column's text without a copy; valid until the next step or reset.
    std::string_view columnView(int column) const;

private:
    void noteResult(int rc);

    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
    QString m_error;
};

// Executes one or more statements without results; false when any failed.
bool sqlExec(sqlite3 *db, const char *sql);
bool sqlExec(sqlite3 *db, const QString &sql);
