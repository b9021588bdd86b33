#include "mddatawatcher.h"

#include "storage/sqlstatement.h"

#include <QTimer>

#include <utility>

MDDataWatcher::MDDataWatcher(sqlite3 *db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_timer(new QTimer(this))
{
    m_version = readVersion();
    // Seconds late is fine; the system may batch the wake-ups.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_jobRunning)
            check();
    });
}

void MDDataWatcher::start(int intervalMs)
{
    m_timer->start(intervalMs);
}

void MDDataWatcher::stop()
{
    m_timer->stop();
}

bool MDDataWatcher::isActive() const
{
    return m_timer->isActive();
}

bool MDDataWatcher::check()
{
    const qint64 version = readVersion();
    // A failed read (the file busy for longer than the busy wait) is no news: try again later.
    if (version < 0 || version == m_version)
        return false;
    const bool first = m_version < 0;
    m_version = version;
    if (first)
        return false;
    if (m_jobRunning)
        m_held = true;
    else
        emit changed();
    return true;
}

void MDDataWatcher::setJobRunning(bool running)
{
    m_jobRunning = running;
    if (!running && std::exchange(m_held, false))
        emit changed();
}

qint64 MDDataWatcher::readVersion() const
{
    if (!m_db)
        return -1;
    SqlStatement statement(m_db, "PRAGMA data_version");
    return statement.next() ? statement.columnInt64(0) : -1;
}
