#pragma once

#include "platform/httpclient.h"
#include "platform/mdworker.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

#include <sqlite3.h>

// What the store downloads (reviews, ranks) share: the connection they write through, one
// HTTP client made on first use (bounded answers, aborted by the job's cancel flag), the clock
// and the desktop notices, both replaceable by tests.
class MDStoreWorker : public MDWorker
{
public:
    // Posts a desktop notification (title, text, notification name).
    using Poster = std::function<void(const QString &title, const QString &text, const QString &name)>;
    using Clock = std::function<QDateTime()>;

    // Largest answer read; a longer one fails its request.
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

    explicit MDStoreWorker(sqlite3 *db);
    ~MDStoreWorker() override;

    sqlite3 *db() const { return m_db; }

    // The whole run, on the calling thread; false when it failed.
    virtual bool parse() = 0;

    // Test seams; the defaults post through the desktop's notification service and read the
    // system clock.
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

protected:
    QDateTime now() const;
    // A "New event" notice.
    void notify(const QString &title, const QString &text) const;
    HttpClient &http();

    sqlite3 *m_db;

private:
    Poster m_poster;
    Clock m_clock;
    std::unique_ptr<HttpClient> m_http;
};
