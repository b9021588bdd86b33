/*
 * Sends the Dropbox API requests. Form and RPC posts go through an HttpClient whose answers are
 * capped at 4 MiB; content calls go through the transfer object. Each of the three wraps its send
 * in a closure for withRetries, which resends a 429 or 503 after the delay from retryDelay until
 * the retry count or the total wait runs out, or the job is cancelled. Reply gives both clients'
 * answers one shape and reads Dropbox's three error forms from it: a JSON error_summary, an OAuth
 * error, or plain text. setCancelFlag hands one flag to both clients and to the retry loop.
 */
#include "mddropboxapi.h"

#include "platform/config.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <climits>

namespace {

// Answers of the API host are small JSON texts; a larger one is no answer of Dropbox's.
constexpr qint64 kMaxRpcAnswer = 4 * 1024 * 1024;
// The most of a download's error answer that is read back from its file.
constexpr qsizetype kMaxErrorBody = 64 * 1024;
// The longest text describe() keeps from Dropbox's answer before cutting it with an ellipsis.
constexpr int kMaxDescribed = 300;

QString bearerHeader(const QString &token)
{
    return QStringLiteral("Bearer ") + token;
}

// A reply from either client's answer (their fields have the same names).
template<typename Answer>
MDDropboxApi::Reply replyOf(const Answer &answer)
{
    MDDropboxApi::Reply reply;
    reply.failed = answer.failed;
    reply.canceled = answer.canceled;
    reply.transportError = answer.errorDescription;
    reply.status = answer.status;
    reply.headers = answer.headers;
    reply.body = answer.body;
    return reply;
}

} // namespace

QString MDDropboxApi::Reply::header(const QString &name) const
{
    // Names are compared case-insensitively and the first match wins; an absent header gives an
    // empty string.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

QJsonObject MDDropboxApi::Reply::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A parse failure or a JSON array gives an empty object, so every lookup by callers yields an
    // empty string.
    return document.isObject() ? document.object() : QJsonObject();
}

QString MDDropboxApi::Reply::errorSummary() const
{
    return json().value(QLatin1String("error_summary")).toString();
}

bool MDDropboxApi::Reply::isError(const QString &prefix) const
{
    const QString summary = errorSummary();
    // An empty prefix never matches. With prefix "path/conflict", the summary
    // "path/conflict/file/.." matches because the next character is '/', while "path/conflicting"
    // does not.
    if (prefix.isEmpty() || !summary.startsWith(prefix))
        return false;
    // A prefix ending in '/' already marks a whole segment, so any continuation matches.
    if (summary.size() == prefix.size() || prefix.endsWith(QLatin1Char('/')))
        return true;
    const QChar next = summary.at(prefix.size());
    return next == QLatin1Char('/') || next == QLatin1Char('.');
}

QString MDDropboxApi::Reply::oauthError() const
{
    return json().value(QLatin1String("error")).toString();
}

QString MDDropboxApi::Reply::describe() const
{
    if (failed)
        return transportError;
    const QJsonObject object = json();
    QString said;
    if (object.contains(QLatin1String("error_summary"))) {
        said = object.value(QLatin1String("error_summary")).toString();
        // Strips the padding: "path/not_found/.." becomes "path/not_found".
        while (said.endsWith(QLatin1Char('.')) || said.endsWith(QLatin1Char('/')))
            said.chop(1);
        const QString message = object.value(QLatin1String("user_message")).toObject().value(QLatin1String("text")).toString();
        if (!message.isEmpty())
            said += QStringLiteral(" (%1)").arg(message);
    } else if (object.value(QLatin1String("error")).isString()) {
        said = object.value(QLatin1String("error")).toString();
        const QString description = object.value(QLatin1String("error_description")).toString();
        if (!description.isEmpty())
            said += QStringLiteral(": ") + description;
    } else if (object.isEmpty()) {
        // The 400s of Dropbox are plain text: "Error in call to API function ...".
        said = QString::fromUtf8(body.left(4 * kMaxDescribed)).simplified();
    }
    if (said.size() > kMaxDescribed)
        said = said.left(kMaxDescribed) + QStringLiteral("…");
    // An answer with nothing readable gives only the status, such as "503"; otherwise it reads
    // like "409 path/insufficient_space".
    return said.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(said);
}

MDDropboxApi::MDDropboxApi()
{
    m_http.setMaxBodySize(kMaxRpcAnswer);
}

void MDDropboxApi::setCancelFlag(const std::atomic<bool> *flag)
{
    m_cancelFlag = flag;
    m_http.setCancelFlag(flag);
    m_transfer.setCancelFlag(flag);
}

QByteArray MDDropboxApi::headerArgument(const QJsonObject &argument)
{
    const QString json = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() < 0x80)
            out.append(char(c.unicode()));
        else
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return out;
}

int MDDropboxApi::retryDelay(const Reply &reply, int attempt)
{
    // Transport failures and every status except 429 and 503 are not retried.
    if (reply.failed || (reply.status != 429 && reply.status != 503))
        return -1;
    const QString value = reply.header(QStringLiteral("Retry-After")).trimmed();
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    // A numeric value is clamped to 0..INT_MAX, so a negative one means no wait.
    if (isNumber)
        return int(qBound<qint64>(0, seconds, qint64(INT_MAX)));
    const QDateTime when = QDateTime::fromString(value, Qt::RFC2822Date);
    if (when.isValid())
        return int(qBound<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(when), qint64(INT_MAX)));
    // Without a usable Retry-After, attempts 0, 1 and 3 wait 1, 2 and 8 s; attempt 8 and above
    // wait 256 s.
    return 1 << qBound(0, attempt, 8);
}

MDDropboxApi::Reply MDDropboxApi::withRetries(const std::function<Reply()> &send)
{
    int waited = 0;
    for (int attempt = 0;; ++attempt) {
        Reply reply = send();
        const int delay = retryDelay(reply, attempt);
        // With the defaults (5 retries, 300 s), doubling waits of 1+2+4+8+16 s are all allowed and
        // the sixth answer is returned. Two Retry-After values of 200 s allow one wait only,
        // because 200+200 exceeds 300.
        if (delay < 0 || attempt >= m_maxRetries || waited + delay > m_maxRetryWait)
            return reply;
        if (m_sleeper) {
            m_sleeper(delay);
        } else {
            // Delay × 10 steps of 100 ms add up to the delay in seconds, with cancel checked
            // before each step.
            for (int step = 0; step < delay * 10 && !isCanceled(); ++step)
                QThread::msleep(100);
        }
        waited += delay;
        // A cancel during the wait yields a made-up cancelled reply instead of sending again.
        if (isCanceled()) {
            reply = Reply();
            reply.failed = reply.canceled = true;
            reply.transportError = QStringLiteral("Cancelled");
            return reply;
        }
    }
}

MDDropboxApi::Reply MDDropboxApi::postForm(const QString &path, const HttpClient::FormFields &fields)
{
    // The closure captures by reference and builds the whole request again on every attempt.
    return withRetries([&] { return replyOf(m_http.postForm(Config::dropboxApiUrl() + path, fields)); });
}

MDDropboxApi::Reply MDDropboxApi::rpc(const QString &path, const QJsonObject &argument, const QString &bearer,
                                      bool hasArgument)
{
    // The body is serialised once, outside the retry loop, and reused by every attempt.
    const QByteArray body = hasArgument ? QJsonDocument(argument).toJson(QJsonDocument::Compact) : QByteArray("null");
    return withRetries([&] {
        return replyOf(m_http.post(Config::dropboxApiUrl() + path, body,
                                   {{QStringLiteral("Authorization"), bearerHeader(bearer)},
                                    {QStringLiteral("Content-Type"), QStringLiteral("application/json")}}));
    });
}

MDDropboxApi::Reply MDDropboxApi::content(const QString &path, const QJsonObject &argument, const QString &bearer,
                                          const MDSyncTransfer::Body &body, const QString &responsePath)
{
    MDSyncTransfer::Headers headers{{QStringLiteral("Authorization"), bearerHeader(bearer)},
                                    {QStringLiteral("Dropbox-API-Arg"), QString::fromLatin1(headerArgument(argument))}};
    // Upload calls carry octet-stream (also when empty); a download names no type.
    if (responsePath.isEmpty())
        headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")});
    return withRetries([&] {
        const MDSyncTransfer::Result result = m_transfer.post(Config::dropboxContentUrl() + path, headers, body, responsePath);
        Reply reply = replyOf(result);
        // For a download that got an HTTP error, the error answer went into the response file; up
        // to 64 KiB of it is read back so describe() and isError() can read it. Transport failures
        // have no such answer.
        if (!responsePath.isEmpty() && !result.isSuccess() && !result.failed) {
            QFile answer(responsePath);
            if (answer.open(QIODevice::ReadOnly))
                reply.body = answer.read(kMaxErrorBody);
        }
        return reply;
    });
}
