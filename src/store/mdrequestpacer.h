#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Keeps the requests of one run to the store's services apart: at least an interval between two
// requests (the public services get a few per second at most), and after a service asked to
// slow down, nothing before the time it named in "Retry-After" (bounded), or a default pause.
class MDRequestPacer
{
public:
    // Milliseconds of a monotonic clock; waits of milliseconds (a cancel may end one early).
    using Clock = std::function<qint64()>;
    using Sleeper = std::function<void(qint64 milliseconds)>;

    // Three requests per second.
    static constexpr qint64 kDefaultIntervalMs = 334;
    // Longest wait a "Retry-After" may ask, and the wait when it names none.
    static constexpr int kMaxRetryAfterSeconds = 60;
    static constexpr int kDefaultRetryAfterSeconds = 5;

    MDRequestPacer();

    void setInterval(qint64 milliseconds) { m_interval = milliseconds < 0 ? 0 : milliseconds; }
    qint64 interval() const { return m_interval; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    // Waits until the next request may go, and counts it as gone.
    void wait();
    // The service answered "too many requests": the next request waits the seconds answered.
    // Answers those seconds.
    int holdOff(const QString &retryAfter, const QDateTime &now = QDateTime::currentDateTimeUtc());

    // A "Retry-After" value (seconds, or an HTTP date) as seconds from now, within 1 and
    // kMaxRetryAfterSeconds; kDefaultRetryAfterSeconds when it is neither.
    static int retryAfterSeconds(const QString &value, const QDateTime &now);

private:
    qint64 now() const;

    qint64 m_interval = kDefaultIntervalMs;
    qint64 m_nextAllowed = 0;
    bool m_started = false;
    Clock m_clock;
    Sleeper m_sleeper;
};
