#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>

// Streaming transfers of whole database files over HTTP(S) with libcurl: a download written
// into a file, an upload read from a file as a multipart form, and a POST whose body is a
// stretch of a file and whose answer may go into a file. Instead of a limit on the whole
// exchange (a large file on a slow line needs long) a transfer fails when no byte moves for the
// idle limit, and a download fails past a size cap. Redirects are never followed, TLS
// certificates are verified, only http and https are spoken.
class MDSyncTransfer
{
public:
    using Headers = QList<QPair<QString, QString>>;

    struct Result
    {
        bool failed = false;     // no HTTP answer, or the transfer broke off
        bool canceled = false;
        bool tooLarge = false;   // the download passed the size cap
        QString errorDescription;
        int status = 0;
        QByteArray body;         // an answer not written to a file (at most 64 KiB kept)
        QList<QPair<QString, QString>> headers; // of the final answer, in the order received

        bool isSuccess() const { return !failed && status >= 200 && status < 300; }
        // The first value of the header (the name compared without case), or a null string.
        QString header(const QString &name) const;
    };

    // The body of a post: length bytes of the file from offset; no file means no body.
    struct Body
    {
        QString filePath;
        qint64 offset = 0;
        qint64 length = 0;
    };

    void setIdleTimeout(int seconds) { m_idleTimeout = seconds; }
    int idleTimeout() const { return m_idleTimeout; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancelFlag = flag; }

    // GET; the body goes into the file (truncated first), whatever the status.
    Result download(const QString &url, const Headers &headers, const QString &filePath);
    // POST of one file part read from filePath.
    Result upload(const QString &url, const Headers &headers, const QString &fieldName,
                  const QString &fileName, const QString &contentType, const QString &filePath);
    // POST of the body streamed from its file, with the headers given (a request without a
    // "Content-Type" header sends none). The answer goes into responsePath (truncated first)
    // when one is given, whatever the status, and into Result::body otherwise.
    Result post(const QString &url, const Headers &headers, const Body &body,
                const QString &responsePath = QString());

    // Default limits: one minute without progress, 2 GiB.
    static constexpr int defaultIdleTimeout = 60;
    static constexpr qint64 defaultMaxBytes = qint64(2) * 1024 * 1024 * 1024;

private:
    int m_idleTimeout = defaultIdleTimeout;
    qint64 m_maxBytes = defaultMaxBytes;
    const std::atomic<bool> *m_cancelFlag = nullptr;
};
