/*
 * Spaces requests in time: wait() sleeps until m_nextAllowed and then moves it one interval on,
 * holdOff() moves it out by a Retry-After value, and an injected clock or sleeper replaces the
 * real ones.
 */
#include "mdrequestpacer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

MDRequestPacer::MDRequestPacer() = default;

qint64 MDRequestPacer::now() const
{
    // An injected clock wins; otherwise a process-wide timer, started on first use, gives the
    // milliseconds since then.
    if (m_clock)
        return m_clock();
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

void MDRequestPacer::wait()
{
    const qint64 at = now();
    // The first call never waits. E.g. with an interval of 334, a call at 0 sets the next slot to
    // 334, and a call at 100 sleeps 234 ms and sets it to 668.
    if (m_started && at < m_nextAllowed) {
        const qint64 pause = m_nextAllowed - at;
        if (m_sleeper)
            m_sleeper(pause);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    m_started = true;
    // now() is read again after the sleep, so a sleep cut short still sets the next slot from the
    // real time.
    m_nextAllowed = std::max(now(), m_nextAllowed) + m_interval;
}

int MDRequestPacer::holdOff(const QString &retryAfter, const QDateTime &now)
{
    const int seconds = retryAfterSeconds(retryAfter, now);
    m_started = true;
    m_nextAllowed = std::max(m_nextAllowed, this->now() + qint64(seconds) * 1000);
    return seconds;
}

int MDRequestPacer::retryAfterSeconds(const QString &value, const QDateTime &now)
{
    const QString text = value.trimmed();
    bool numeric = false;
    qint64 seconds = text.toLongLong(&numeric);
    if (!numeric) {
        // An HTTP date ("Sat, 09 Mar 2024 12:00:30 GMT"): RFC 2822 with the zone as a name.
        QString date = text;
        if (date.endsWith(QLatin1String(" GMT")))
            date = date.chopped(3) + QStringLiteral("+0000");
        const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
        if (!at.isValid())
            return kDefaultRetryAfterSeconds;
        seconds = now.secsTo(at);
    }
    // E.g. "120" gives 60, "0" or a past date gives 1, and text that is neither a number nor a
    // date gives 5.
    return int(std::clamp<qint64>(seconds, 1, kMaxRetryAfterSeconds));
}
