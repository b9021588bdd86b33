/*
 * Shared base for the store downloads. It holds the SQLite connection, an HTTP client made on
 * first use, a request pacer whose waits end early on cancel, a clock and a notification poster
 * that tests can replace, and one cached signing token. Every request goes through fetch(), which
 * waits on the pacer, sends, sorts the answer into an outcome and, when throttled, has the pacer
 * hold off. connectAuthorization() reuses the cached token while it is young and belongs to the
 * same key; otherwise it reads the private key, signs a new token and zeroes its copy of the key.
 */
#include "mdstoreworker.h"

#include "platform/notifications.h"
#include "reports/mdapireportdownloader.h"

#include <chrono>
#include <thread>

MDStoreWorker::MDStoreWorker(sqlite3 *db)
    : m_db(db)
{
    // Waits end early when the job is cancelled.
    m_pacer.setSleeper([this](qint64 milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // The loop exits at once when the job is already cancelled, so a cancelled job never
        // waits.
        while (!isCanceled()) {
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                break;
            // Sleeps in slices of at most 100 ms so a cancel is noticed within about that time; a
            // 250 ms wait becomes 100, 100 and 50 ms.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(100)));
        }
    });
}

MDStoreWorker::~MDStoreWorker() = default;

QDateTime MDStoreWorker::now() const
{
    // Without an injected clock the system's local time is used.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void MDStoreWorker::notify(const QString &title, const QString &text) const
{
    const QString name = QStringLiteral("New event");
    // A poster set by tests replaces the desktop service entirely.
    if (m_poster)
        m_poster(title, text, name);
    else
        Notifications::post(title, text, name);
}

HttpClient &MDStoreWorker::http()
{
    // Created lazily, so a worker that never sends makes no client; it shares the worker's cancel
    // flag, so a request in flight is aborted when the job is cancelled.
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setTimeout(60);
        m_http->setMaxBodySize(kMaxAnswerBytes);
        m_http->setCancelFlag(cancelFlag());
    }
    return *m_http;
}

MDStoreWorker::Fetch MDStoreWorker::fetch(HttpClient::Method method, const QString &url, const HttpClient::Headers &headers,
                                          const QByteArray &body)
{
    Fetch fetched;
    m_pacer.wait();
    // Checked after the wait because the pacer's sleeper returns early on cancel; without this a
    // cancelled job would still send one request.
    if (isCanceled()) {
        fetched.outcome = Fetch::Outcome::Canceled;
        return fetched;
    }
    fetched.response = http().send(method, url, body, headers);
    const HttpClient::Response &response = fetched.response;
    // Cancel is tested before failure, so an aborted request reads as Canceled rather than Failed;
    // a 403 counts as throttling only when its body is empty or whitespace.
    if (response.canceled)
        fetched.outcome = Fetch::Outcome::Canceled;
    else if (response.failed)
        fetched.outcome = Fetch::Outcome::Failed;
    else if (response.status == 429 || (response.status == 403 && response.body.trimmed().isEmpty()))
        fetched.outcome = Fetch::Outcome::Throttled;
    else
        fetched.outcome = Fetch::Outcome::Answered;
    if (fetched.outcome == Fetch::Outcome::Throttled)
        m_pacer.holdOff(response.header(QStringLiteral("Retry-After")), now().toUTC());
    return fetched;
}

QString MDStoreWorker::connectAuthorization(const MDApiKeyAccount &account, QString *error)
{
    // A token is good for 20 minutes; one older than 15 is made again.
    constexpr qint64 kRenewal = 900;
    const QDateTime moment = now();
    // Renewed when there is no token, the key changed, it is 900 s or older, or the clock went
    // back. Issued at 10:00:00, it is kept at 10:14:59 (899 s) and remade at 10:15:00.
    if (m_token.isEmpty() || m_tokenKeyId != account.keyId || m_tokenIssued.secsTo(moment) >= kRenewal
        || moment < m_tokenIssued) {
        // Cleared first, so a failed renewal leaves no old token behind and the next call tries
        // again; the key id and issue time change only on success.
        m_token.clear();
        QByteArray key = MDApiKeyAccounts::privateKey(account.keyId);
        if (key.isEmpty()) {
            *error = QStringLiteral("No private key of %1 is in the keyring: add the account again with its .p8 file.")
                         .arg(account.displayName());
            return QString();
        }
        m_token = MDApiReportDownloader::token(account, key, moment, error);
        // The private key's bytes in this buffer are overwritten once the token is signed.
        key.fill('\0');
        if (m_token.isEmpty())
            return QString();
        m_tokenKeyId = account.keyId;
        m_tokenIssued = moment;
    }
    return QStringLiteral("Bearer ") + QString::fromLatin1(m_token);
}
