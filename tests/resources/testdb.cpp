/*
 * Wraps one SQLite connection for tests and converts between QVariant values and SQLite parameters
 * and columns. The connection is owned by m_db, which closes it through Closer. empty makes an
 * in-memory database, copyOf fills one from a file through the backup API, and onFile opens a file
 * read-only. rows prepares, binds, steps and collects rows, and value and exec are built on it;
 * execSingle prepares once and rejects leftover text. Each query method clears the mutable m_error
 * first, so error() reports the latest call.
 */
#include "testdb.h"

#include <sqlite3.h>

namespace {

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// List index i binds to SQLite parameter i + 1, because SQLite numbers parameters from 1. Int and
// LongLong share the int64 path, and any other valid type binds as its toString() text.
void bind(sqlite3_stmt *statement, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params.at(i);
        switch (p.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, p.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, i + 1, p.toLongLong());
            break;
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, i + 1);
            break;
        default:
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the QByteArray
            // holding it is a temporary that dies at the end of this statement.
            sqlite3_bind_text(statement, i + 1, p.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
    }
}

// Integers come back as qlonglong even when small, so callers read them with toInt() or
// toLongLong(). The default branch reads both text and blob columns as UTF-8.
QVariant column(sqlite3_stmt *statement, int i)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, i);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
    }
}

} // namespace

void TestDb::Closer::operator()(sqlite3 *db) const
{
    sqlite3_close(db);
}

TestDb TestDb::empty()
{
    TestDb result;
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    result.m_db.reset(db);
    return result;
}

TestDb TestDb::copyOf(const QString &path)
{
    TestDb result = empty();
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The source gets its own owner, so it is closed on every return, including the failed-open
    // one; only the in-memory copy stays in result.
    std::unique_ptr<sqlite3, Closer> source(raw);
    if (rc != SQLITE_OK) {
        result.m_error = path + QStringLiteral(": cannot open");
        result.m_db.reset();
        return result;
    }
    sqlite3_backup *backup = sqlite3_backup_init(result.m_db.get(), "main", source.get(), "main");
    // A page count of -1 asks for every page at once, so SQLITE_DONE after this single step means
    // the whole main schema was copied.
    const bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    // An unreadable or non-database file fails here, not at the open.
    if (!copied || result.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() == 0) {
        result.m_error = path + QStringLiteral(": no database");
        result.m_db.reset();
    }
    return result;
}

TestDb TestDb::onFile(const QString &path)
{
    TestDb result;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle goes to m_db before rc is checked, so a handle SQLite returns together with an
    // error is still closed by the reset below.
    result.m_db.reset(raw);
    if (rc != SQLITE_OK) {
        result.m_error = path + QStringLiteral(": cannot open");
        result.m_db.reset();
    }
    return result;
}

QList<QVariantList> TestDb::rows(const QString &sql, const QVariantList &params) const
{
    QList<QVariantList> result;
    // Rows gathered before a failing step are still returned, with m_error set by the check after
    // the loop.
    m_error.clear();
    sqlite3_stmt *raw = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QStringLiteral("not open");
        return result;
    }
    StatementPtr statement(raw);
    bind(statement.get(), params);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i)
            row << column(statement.get(), i);
        result << row;
    }
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
    return result;
}

QVariant TestDb::value(const QString &sql, const QVariantList &params) const
{
    const QList<QVariantList> result = rows(sql, params);
    // Also invalid for a NULL cell or a failed query; only error() tells a failure apart.
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

bool TestDb::exec(const QString &sql, const QVariantList &params) const
{
    rows(sql, params);
    return m_error.isEmpty();
}

bool TestDb::execSingle(const QByteArray &sql) const
{
    m_error.clear();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.constData(), -1, &raw, &tail) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
        return false;
    }
    StatementPtr statement(raw);
    // A null statement means the text was blank. A non-blank tail means more follows: "INSERT ...;
    // INSERT ..." prepares only the first statement and is rejected before any step, so nothing is
    // written.
    if (!statement || !QByteArray(tail).trimmed().isEmpty()) {
        m_error = QStringLiteral("not exactly one statement");
        return false;
    }
    // Stepped exactly once, and anything other than SQLITE_DONE gives false, including a statement
    // that returns a row.
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
        return false;
    }
    return true;
}
