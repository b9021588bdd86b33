#pragma once

#include <QString>

class QDateTime;
class SqlStatement;

// Whether the data layer's queries made on this thread while it lives could all be computed.
// A query that fails (a sum that overflows, a locked or damaged database) still answers its
// empty result, the shape its callers expect, and reports the failure to every status open on
// its thread. Whoever shows or writes figures opens one before computing them and, when it
// failed, shows its message instead: a failure never reads as zeros.
//
// Statuses nest: an inner one (the summary line) and an outer one (the whole refresh) both see
// the failure. A query made with no status open on its thread reports to nobody.
class MDQueryStatus
{
public:
    MDQueryStatus();
    ~MDQueryStatus();
    MDQueryStatus(const MDQueryStatus &) = delete;
    MDQueryStatus &operator=(const MDQueryStatus &) = delete;

    bool ok() const { return m_reason.isNull(); }
    // SQLite's words for the first failure, "integer overflow"; null while all went well.
    const QString &reason() const { return m_reason; }
    // For the user: "The figures could not be computed: integer overflow"; empty while ok.
    QString message() const;

    // Notes a failure in every status open on the calling thread.
    static void report(const QString &reason);
    static QString messageFor(const QString &reason);
    // Reports a statement that failed to prepare or to run to its end; true when it did. Every
    // query asks this after its last step, so a failure is never taken for "no rows".
    static bool failed(const SqlStatement &statement);
    // The day in the first column of the statement's first row (a MIN or MAX of dates); now when
    // there is none. A failed statement is reported.
    static QDateTime dateOrNow(SqlStatement &statement);

private:
    MDQueryStatus *m_outer = nullptr;
    QString m_reason;
};
