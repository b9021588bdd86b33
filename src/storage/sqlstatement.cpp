/*
 * Wraps one SQLite prepared statement and its last result code and error message. Binding,
 * stepping and reading go through members that do nothing on an invalid statement, so callers can
 * run a failed statement without checking. Each step records its result in noteResult, which also
 * reads the connection's message on failure. A failure blocks further steps until reset() clears
 * it. The free sqlExec functions run SQL that returns no rows.
 */
#include "sqlstatement.h"

#include <utility>

SqlStatement::SqlStatement(sqlite3 *db, const char *sql)
{
    if (!db) {
        // A null connection is reported as misuse, leaving the statement invalid.
        m_rc = SQLITE_MISUSE;
        m_error = QStringLiteral("the database is not open");
        return;
    }
    const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK || !m_stmt) {
        // An empty text prepares to no statement: nothing to run, which counts as a failure here.
        m_rc = rc != SQLITE_OK ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
        m_error = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no statement");
        // A partly prepared handle is finalized, so an invalid statement never holds one.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql)
    : SqlStatement(db, sql.toUtf8().constData())
{
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_rc(other.m_rc)
    , m_error(std::move(other.m_error))
{
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    // Checked first so that self-assignment does not finalize the statement it keeps.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_rc = other.m_rc;
        m_error = std::move(other.m_error);
    }
    return *this;
}

void SqlStatement::bind(int index, int value)
{
    if (m_stmt)
        sqlite3_bind_int(m_stmt, index, value);
}

void SqlStatement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

void SqlStatement::bind(int index, double value)
{
    if (m_stmt)
        sqlite3_bind_double(m_stmt, index, value);
}

void SqlStatement::bind(int index, const QString &value)
{
    if (!m_stmt)
        return;
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local buffer may go away after this
    // call.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqlStatement::bind(int index, const char *value)
{
    // A length of -1 binds the text up to its terminating NUL.
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, value, -1, SQLITE_TRANSIENT);
}

void SqlStatement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
}

void SqlStatement::bindTextOrNull(int index, const QString &value)
{
    if (value.isEmpty())
        bindNull(index);
    else
        bind(index, value);
}

void SqlStatement::bindUnowned(int index, std::string_view text)
{
    // SQLITE_STATIC tells SQLite not to copy, which is why the caller must keep the bytes alive.
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void SqlStatement::noteResult(int rc)
{
    m_rc = rc;
    // The message is read from the statement's own connection, while it still describes this
    // failure.
    if (hasFailed())
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
}

bool SqlStatement::next()
{
    if (!m_stmt)
        return false;
    // A statement that failed keeps its error until it is reset.
    if (hasFailed())
        return false;
    noteResult(sqlite3_step(m_stmt));
    return m_rc == SQLITE_ROW;
}

bool SqlStatement::exec()
{
    if (!m_stmt || hasFailed())
        return false;
    // Rows are stepped over and dropped, so a query works here too; only reaching SQLITE_DONE
    // counts as success.
    do {
        noteResult(sqlite3_step(m_stmt));
    } while (m_rc == SQLITE_ROW);
    return m_rc == SQLITE_DONE;
}

void SqlStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Bindings are cleared too: a reused statement must be bound again, and unbound parameters
        // read as NULL.
        sqlite3_clear_bindings(m_stmt);
        // Resetting also forgets an earlier failure, so the statement may be stepped again.
        m_rc = SQLITE_OK;
        m_error.clear();
    }
}

int SqlStatement::columnInt(int column) const
{
    return m_stmt ? sqlite3_column_int(m_stmt, column) : 0;
}

qint64 SqlStatement::columnInt64(int column) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

double SqlStatement::columnDouble(int column) const
{
    return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0;
}

QString SqlStatement::columnText(int column) const
{
    if (!m_stmt)
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return QString();
    // The byte count is taken after sqlite3_column_text, so it measures the UTF-8 form just
    // fetched.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

bool SqlStatement::columnIsNull(int column) const
{
    // An invalid statement reports every column as NULL, in line with columnType.
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int SqlStatement::columnType(int column) const
{
    return m_stmt ? sqlite3_column_type(m_stmt, column) : SQLITE_NULL;
}

std::string_view SqlStatement::columnView(int column) const
{
    if (!m_stmt)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    return std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column)));
}

bool sqlExec(sqlite3 *db, const char *sql)
{
    // sqlite3_exec runs each statement in the text in order and stops at the first failure.
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool sqlExec(sqlite3 *db, const QString &sql)
{
    return sqlExec(db, sql.toUtf8().constData());
}
