#pragma once

#include "mdrequestpacer.h"

#include "platform/httpclient.h"
#include "platform/mdworker.h"
#include "reports/mdapikeyaccounts.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

#include <sqlite3.h>

// What the store downloads (reviews, ranks, replies) share: the connection they write through,
// one HTTP client made on first use (bounded answers, aborted by the job's cancel flag), the
// pacing of today's services, the clock and the desktop notices, all replaceable by tests.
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

    // A request to today's services and how it ended.
    struct Fetch
    {
        enum class Outcome {
            Answered,  // an HTTP answer other than the two below
            Throttled, // 429, or 403 with an empty body (the lookup service's way): a failed request
            Failed,    // no answer: connection, time-out, TLS, an answer too large
            Canceled,
        };
        Outcome outcome = Outcome::Failed;
        HttpClient::Response response;
        bool isSuccess() const
        {
            return outcome == Outcome::Answered && response.status >= 200 && response.status <= 299;
        }
    };

    // Test seams; the defaults post through the desktop's notification service and read the
    // system clock.
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The pacing of today's services; tests and benchmarks shorten its interval.
    MDRequestPacer &pacer() { return m_pacer; }

protected:
    QDateTime now() const;
    // A "New event" notice.
    void notify(const QString &title, const QString &text) const;
    HttpClient &http();
    // One paced request. A "too many requests" answer makes the next request wait as it asks.
    Fetch fetch(HttpClient::Method method, const QString &url, const HttpClient::Headers &headers = {},
                const QByteArray &body = QByteArray());
    // The "Authorization" header for App Store Connect: a token signed with the account's key
    // from the keyring, made afresh well before it runs out. Empty with error set when the key
    // is missing or cannot sign.
    QString connectAuthorization(const MDApiKeyAccount &account, QString *error);

    sqlite3 *m_db;

private:
    Poster m_poster;
    Clock m_clock;
    std::unique_ptr<HttpClient> m_http;
    MDRequestPacer m_pacer;
    QString m_tokenKeyId;
    QByteArray m_token;
    QDateTime m_tokenIssued;
};
