#pragma once

#include <QString>
#include <QUrlQuery>

#include <atomic>

// The one-shot listener a browser returns to after a sign-in (an OAuth 2 loopback redirect,
// "http://127.0.0.1:PORT/PATH"). It binds 127.0.0.1 only and answers exactly one request: a GET
// of its path whose "state" parameter is the expected one. Any other request (another path,
// another method, a missing or wrong state, a request that does not arrive whole within a few
// seconds) is closed without an answer, and the listener goes on waiting. After the one answer
// it closes, so nothing else can reach it. Nothing it receives is logged.
class MDRedirectListener
{
public:
    MDRedirectListener() = default;
    ~MDRedirectListener();
    MDRedirectListener(const MDRedirectListener &) = delete;
    MDRedirectListener &operator=(const MDRedirectListener &) = delete;

    // Binds 127.0.0.1:port (0: a free port the system chooses) and listens. path starts with
    // "/". False with errorString() when the port cannot be had.
    bool listen(quint16 port, const QString &path);
    bool isListening() const { return m_socket >= 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/PATH"; empty when not listening.
    QString redirectUri() const;
    QString errorString() const { return m_error; }

    enum class Status {
        Received, // the expected request came; query holds its parameters
        Canceled,
        TimedOut,
        Failed,   // not listening, or the socket failed
    };
    struct Result
    {
        Status status = Status::Failed;
        QUrlQuery query;
    };

    // Waits for the request carrying the state, answering it with the page (a short HTML text
    // written by the caller), then closes. Returns early when the cancel flag is set or after
    // timeoutSeconds (0: no limit).
    Result waitForRedirect(const QString &expectedState, const QString &page,
                           const std::atomic<bool> *cancelFlag, int timeoutSeconds = 0);

    void close();

    // Longest request accepted, in bytes; a longer one is closed unanswered.
    static constexpr int maxRequestBytes = 16 * 1024;
    // How long one connection may take to send its request.
    static constexpr int requestTimeoutMs = 5000;

private:
    // Reads one request head from the connection; empty when it is too long, too slow or broken.
    static QByteArray readRequestHead(int connection, const std::atomic<bool> *cancelFlag);

    int m_socket = -1;
    quint16 m_port = 0;
    QString m_path;
    QString m_error;
};
