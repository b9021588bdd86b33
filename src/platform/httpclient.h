#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// A synchronous HTTP client over one libcurl handle. Use one instance per thread (a job keeps
// its own); requests on one instance run one after another.
// Redirects are never followed, TLS certificates are verified, only http and https are spoken,
// and cookies set by a server are sent back on later requests until forgetCookies().
// Request bodies are never logged: they carry passwords.
class HttpClient
{
public:
    enum class Method { Get, Post, Put, Delete };

    using Headers = QList<QPair<QString, QString>>;
    using FormFields = QList<QPair<QString, QString>>;

    // One part of a multipart/form-data body; without a file name it is a plain field.
    struct Part
    {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray data;
    };

    class Response
    {
    public:
        // True when no HTTP answer came: no connection, time-out, TLS failure, cancelled.
        bool failed = false;
        // True when the cancel flag stopped the request.
        bool canceled = false;
        // True when the answer's body grew beyond the limit of setMaxBodySize (failed is set too).
        bool tooLarge = false;
        // Readable text of the transport error, e.g. "Failed to connect to 127.0.0.1 port 9:
        // Connection refused"; empty when the exchange succeeded.
        QString errorDescription;
        // The HTTP status code; 0 when no answer came.
        int status = 0;
        // The answer's headers in the order received (names as sent, values decoded).
        QList<QPair<QString, QString>> headers;
        QByteArray body;

        // The first value of the header named (compared without regard to case), or a null
        // string when the answer has no such header.
        QString header(const QString &name) const;
        QStringList headerValues(const QString &name) const;
        bool hasHeader(const QString &name) const;
        // The body decoded as UTF-8.
        QString text() const { return QString::fromUtf8(body); }
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Limit of one whole exchange, in seconds (0: none). Default 60.
    void setTimeout(int seconds);
    int timeout() const { return m_timeout; }
    // Limit of establishing the connection, in seconds (0: curl's own). Default 30.
    void setConnectTimeout(int seconds);
    int connectTimeout() const { return m_connectTimeout; }
    // A job's cancel flag: once it is set, a running transfer is aborted (within about a second)
    // and no new one starts. The flag must outlive the requests; nullptr removes it.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancelFlag = flag; }

    // Largest body accepted, in bytes (0: no limit, the default). A longer answer is cut off
    // and fails with tooLarge set, so a hostile server cannot exhaust memory.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes < 0 ? 0 : bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }

    // Drops every cookie and any state bound to a connection (such as a signed-in session), so
    // that the next request starts afresh.
    void forgetCookies();

    Response get(const QString &url, const Headers &headers = Headers());
    // POST of an application/x-www-form-urlencoded body built from the fields, in their order.
    Response postForm(const QString &url, const FormFields &fields,
                      const Headers &headers = Headers());
    // POST of a multipart/form-data body; its content type (with the boundary) is set here.
    Response postMultipart(const QString &url, const QList<Part> &parts,
                           const Headers &headers = Headers());
    // POST of the body as it is; give its "Content-Type" among the headers.
    Response post(const QString &url, const QByteArray &body, const Headers &headers = Headers());

    // A request of any method with the body as it is (none for Get and Delete); give its "Content-Type"
    // among the headers.
    Response send(Method method, const QString &url, const QByteArray &body = QByteArray(),
                  const Headers &headers = Headers());

    // "name=value&..." with names and values percent-encoded (all but A-Z a-z 0-9 - . _ ~).
    static QByteArray formEncode(const FormFields &fields);

private:
    struct Handle;
    // With parts, a multipart body (Post); otherwise the body as it is.
    Response perform(const QString &url, const Headers &headers, Method method,
                     const QByteArray *body, const QList<Part> *parts);

    std::unique_ptr<Handle> m_handle;
    int m_timeout = 60;
    int m_connectTimeout = 30;
    bool m_freshConnection = false;
    const std::atomic<bool> *m_cancelFlag = nullptr;
    qint64 m_maxBodySize = 0;
};
