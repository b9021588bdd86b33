/*
 * Keeps a per-thread stack of the open statuses, linked through m_outer: the constructor pushes
 * and the destructor pops. Statuses on one thread must therefore end in the reverse order of their
 * opening. report() walks the whole stack, and each status keeps only the first reason it was
 * given.
 */
#include "mdquerystatus.h"

#include "storage/mddate.h"
#include "storage/sqlstatement.h"

#include <QDateTime>

namespace {

thread_local MDQueryStatus *innermost = nullptr;

} // namespace

MDQueryStatus::MDQueryStatus()
    : m_outer(innermost)
{
    innermost = this;
}

MDQueryStatus::~MDQueryStatus()
{
    innermost = m_outer;
}

QString MDQueryStatus::message() const
{
    return ok() ? QString() : messageFor(m_reason);
}

void MDQueryStatus::report(const QString &reason)
{
    // An empty reason still marks a failure, under the words "unknown error".
    const QString why = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    // The first failure is the one that explains the others.
    for (MDQueryStatus *status = innermost; status; status = status->m_outer) {
        if (status->m_reason.isNull())
            status->m_reason = why;
    }
}

QString MDQueryStatus::messageFor(const QString &reason)
{
    return QStringLiteral("The figures could not be computed: %1").arg(reason);
}

bool MDQueryStatus::failed(const SqlStatement &statement)
{
    if (!statement.hasFailed())
        return false;
    report(statement.errorMessage());
    return true;
}

QDateTime MDQueryStatus::dateOrNow(SqlStatement &statement)
{
    // No row, a NULL or a text that is not a day all fall back to now. failed() reports only when
    // the statement itself failed, so an empty table gives now in silence.
    if (statement.next() && !statement.columnIsNull(0)) {
        const QDateTime date = MDDate::dateFromDbString(statement.columnText(0));
        if (date.isValid())
            return date;
    }
    failed(statement);
    return QDateTime::currentDateTime();
}
