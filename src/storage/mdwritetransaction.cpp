#include "mdwritetransaction.h"

#include "mdsummarytables.h"

#include <mutex>

namespace {

std::mutex &writerLock()
{
    static std::mutex lock;
    return lock;
}

thread_local bool t_holdsWriter = false;

} // namespace

MDWriteTransaction::MDWriteTransaction(sqlite3 *db, Wait wait)
    : m_db(db)
{
    if (!m_db) {
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    // A second writer on the same thread would deadlock on the lock, and a second BEGIN on the
    // connection would fail and leave its statements inside the first transaction.
    if (t_holdsWriter) {
        m_error = QStringLiteral("A write transaction is already open on this thread.");
        return;
    }
    if (wait == Wait::ForWriters) {
        writerLock().lock();
    } else if (!writerLock().try_lock()) {
        m_error = QStringLiteral("Another write is in progress.");
        return;
    }
    m_locked = true;
    t_holdsWriter = true;
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_active = true;
        // Days another writer left marked are the catch-up job's: a maintenance slice or a small
        // write must not take on summing them.
        m_settles = !MDSummaryTables::hasMarkedDays(m_db);
    } else {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        t_holdsWriter = false;
        m_locked = false;
        writerLock().unlock();
    }
}

MDWriteTransaction::~MDWriteTransaction()
{
    rollback();
}

bool MDWriteTransaction::commit()
{
    if (!m_active)
        return false;
    // The summaries of the days this transaction touched are summed again before it ends. Should
    // that fail, the rows are committed all the same: the days stay marked and the figures read
    // the rows until the catch-up job sums them.
    if (m_settles)
        MDSummaryTables::settle(m_db);
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return false;
    }
    m_active = false;
    t_holdsWriter = false;
    m_locked = false;
    writerLock().unlock();
    return true;
}

void MDWriteTransaction::rollback()
{
    if (m_active) {
        // A failed COMMIT may already have ended the transaction.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_active = false;
    }
    if (m_locked) {
        t_holdsWriter = false;
        m_locked = false;
        writerLock().unlock();
    }
}

bool MDWriteTransaction::isHeldByCurrentThread()
{
    return t_holdsWriter;
}

bool MDWriteTransaction::whileWritersWait(const std::function<void()> &work)
{
    if (t_holdsWriter)
        return false;
    const std::lock_guard<std::mutex> lock(writerLock());
    t_holdsWriter = true;
    work();
    t_holdsWriter = false;
    return true;
}
