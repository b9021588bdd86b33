#pragma once

#include "mdsynctransfer.h"

#include "platform/httpclient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

// The requests of Dropbox's HTTP API (version 2), without the tokens' life: RPC calls to the
// API host ("/2/users/get_current_account", "/oauth2/token", ...) and content calls to the
// content host ("/2/files/download", "/2/files/upload", ...) whose arguments travel in the
// "Dropbox-API-Arg" header and whose bodies are streamed from and to files.
//
// A 429 or 503 answer is tried again after the wait its "Retry-After" asks for (or a short
// doubling wait without one), at most maxRetries times and never longer than maxRetryWait
// seconds in all; past that the answer is handed back as it is. The waits end early on cancel.
class MDDropboxApi
{
public:
    using Headers = QList<QPair<QString, QString>>;
    // Waits the seconds given; the default sleeps in short steps and stops on cancel.
    using Sleeper = std::function<void(int seconds)>;

    struct Reply
    {
        bool failed = false;   // no answer: no connection, a stalled transfer, a file error
        bool canceled = false;
        QString transportError;
        int status = 0;
        Headers headers;
        QByteArray body;       // the answer, or the error answer of a download

        bool isSuccess() const { return !failed && status >= 200 && status < 300; }
        QString header(const QString &name) const;
        // The body as a JSON object; empty when it is none (the 400s are plain text).
        QJsonObject json() const;
        // "error_summary" of a JSON error answer, padding and all ("path/not_found/..").
        QString errorSummary() const;
        // Whether error_summary begins with the path given, "path/conflict" matching
        // "path/conflict/file/..." (Dropbox pads the summary with a varying number of dots).
        bool isError(const QString &prefix) const;
        // "error" of an OAuth answer of the token endpoint ("invalid_grant").
        QString oauthError() const;
        // What Dropbox said, for the user: the status and the error summary without its
        // padding, with the "user_message" or "error_description" when there is one, or the
        // plain text of the body ("409 path/insufficient_space", "400 Error in call to ...");
        // the transport error when no answer came.
        QString describe() const;
    };

    MDDropboxApi();

    void setCancelFlag(const std::atomic<bool> *flag);
    const std::atomic<bool> *cancelFlag() const { return m_cancelFlag; }
    bool isCanceled() const { return m_cancelFlag && m_cancelFlag->load(); }
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setMaxRetries(int retries) { m_maxRetries = retries; }
    void setMaxRetryWait(int seconds) { m_maxRetryWait = seconds; }
    // The content transfers' limits (idle limit, largest download).
    MDSyncTransfer &transfer() { return m_transfer; }

    // POST of a form to the API host (the token endpoint).
    Reply postForm(const QString &path, const HttpClient::FormFields &fields);
    // POST of an RPC call to the API host with the bearer token; argument null sends "null".
    Reply rpc(const QString &path, const QJsonObject &argument, const QString &bearer, bool hasArgument = true);
    // POST to the content host with the argument in "Dropbox-API-Arg". The body is the stretch
    // of a file given (none when it names no file); the answer goes into responsePath when
    // given, else into Reply::body. A download's error answer is read back into Reply::body.
    Reply content(const QString &path, const QJsonObject &argument, const QString &bearer,
                  const MDSyncTransfer::Body &body, const QString &responsePath = QString());

    // The "Dropbox-API-Arg" form of an argument: compact JSON, ASCII only (others as \uXXXX).
    static QByteArray headerArgument(const QJsonObject &argument);
    // Seconds to wait before trying a 429 or 503 answer again: its "Retry-After" (seconds or an
    // HTTP date), else 2^attempt; -1 when the answer is not one to try again.
    static int retryDelay(const Reply &reply, int attempt);

    static constexpr int defaultMaxRetries = 5;
    static constexpr int defaultMaxRetryWait = 300;

private:
    // Sends through send() again while the answer asks to wait and the bounds allow.
    Reply withRetries(const std::function<Reply()> &send);

    HttpClient m_http;
    MDSyncTransfer m_transfer;
    const std::atomic<bool> *m_cancelFlag = nullptr;
    Sleeper m_sleeper;
    int m_maxRetries = defaultMaxRetries;
    int m_maxRetryWait = defaultMaxRetryWait;
};
