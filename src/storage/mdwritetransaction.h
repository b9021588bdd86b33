#pragma once

#include <QString>

#include <functional>

#include <sqlite3.h>

// One write transaction on a connection the whole process shares. Every writer of the process
// (import, schema update, reviews, ranks, merge, the unread mark) goes through this guard: it
// takes the process's one writer lock and runs "BEGIN IMMEDIATE", so two jobs never interleave
// their statements in one transaction, and one job's COMMIT or ROLLBACK never takes another's
// half-done work with it. Another process (mardel-cli beside the application) is kept out by
// SQLite's own file lock and the connection's busy wait.
//
// Hold it only for database work: no network wait happens while it is held.
// Leaving the scope without commit() rolls back.
class MDWriteTransaction
{
public:
    // Whether the constructor waits for another writer of the process to finish.
    enum class Wait { ForWriters, No };
    explicit MDWriteTransaction(sqlite3 *db, Wait wait = Wait::ForWriters);
    ~MDWriteTransaction();

    MDWriteTransaction(const MDWriteTransaction &) = delete;
    MDWriteTransaction &operator=(const MDWriteTransaction &) = delete;

    // The transaction began; when false, nothing may be written and error() says why.
    bool isActive() const { return m_active; }
    // SQLite's message for a failed BEGIN or COMMIT, or the nesting error.
    QString error() const { return m_error; }

    // Commits; false (and rolled back) when COMMIT failed.
    bool commit();
    void rollback();

    // True while the calling thread holds a write transaction (for asserts and nested writers).
    static bool isHeldByCurrentThread();

    // Runs `work` while holding the writer lock but no transaction: for statements that cannot
    // run inside one (VACUUM). Other writers of the process wait meanwhile; false, without
    // running it, when the calling thread holds a write transaction already.
    static bool whileWritersWait(const std::function<void()> &work);

    // Runs `write` (answering whether it succeeded) inside the write transaction the calling
    // thread holds, or, when it holds none, in one of its own that commits only a successful
    // write. A single statement written outside this guard would otherwise join whatever
    // transaction another thread has open on the connection, and go with its rollback.
    template<typename Write>
    static bool within(sqlite3 *db, Write write)
    {
        if (isHeldByCurrentThread())
            return write();
        MDWriteTransaction transaction(db);
        return transaction.isActive() && write() && transaction.commit();
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_locked = false;
    bool m_active = false;
    // Whether its commit sums the days it marked (not when another writer left days marked).
    bool m_settles = false;
    QString m_error;
};
