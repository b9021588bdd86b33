#include "mdredirectlistener.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits up to ms for the descriptor to become readable (or writable); false on time-out,
// error or when the cancel flag is set.
bool waitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & events);
    }
}

// Compares without stopping at the first difference, so the time taken says nothing about
// how much of a guessed state was right.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    QDeadlineTimer deadline(MDRedirectListener::requestTimeoutMs);
    while (sent < data.size()) {
        if (!waitFor(fd, POLLOUT, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

MDRedirectListener::~MDRedirectListener()
{
    close();
}

bool MDRedirectListener::listen(quint16 port, const QString &path)
{
    close();
    m_error.clear();
    m_path = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int on = 1;
    // A port left in TIME_WAIT by the previous sign-in can be had again at once.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The loopback address only: no other machine can reach the listener.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        m_error = QStringLiteral("127.0.0.1 port %1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_port = ntohs(address.sin_port);
    return true;
}

QString MDRedirectListener::redirectUri() const
{
    if (m_socket < 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(m_path);
}

void MDRedirectListener::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

QByteArray MDRedirectListener::readRequestHead(int connection, const std::atomic<bool> *cancelFlag)
{
    QByteArray head;
    QDeadlineTimer deadline(requestTimeoutMs);
    char buffer[2048];
    while (!head.contains("\r\n\r\n")) {
        if (deadline.hasExpired() || (cancelFlag && cancelFlag->load()))
            return QByteArray();
        if (!waitFor(connection, POLLIN, int(qMin<qint64>(200, qMax<qint64>(1, deadline.remainingTime())))))
            continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return QByteArray();
        head.append(buffer, n);
        if (head.size() > maxRequestBytes)
            return QByteArray();
    }
    return head.left(head.indexOf("\r\n\r\n"));
}

MDRedirectListener::Result MDRedirectListener::waitForRedirect(const QString &expectedState, const QString &page,
                                                               const std::atomic<bool> *cancelFlag, int timeoutSeconds)
{
    Result result;
    if (m_socket < 0 || expectedState.isEmpty())
        return result;
    const QByteArray state = expectedState.toUtf8();
    QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000) : QDeadlineTimer::Forever;
    for (;;) {
        if (cancelFlag && cancelFlag->load()) {
            result.status = Status::Canceled;
            return result;
        }
        if (deadline.hasExpired()) {
            result.status = Status::TimedOut;
            return result;
        }
        // Short waits, so that a cancel is seen within a fifth of a second.
        if (!waitFor(m_socket, POLLIN, 200))
            continue;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            result.status = Status::Failed;
            return result;
        }
        const QByteArray head = readRequestHead(connection, cancelFlag);
        // "GET /path?query HTTP/1.1"
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        bool expected = false;
        QUrlQuery query;
        if (requestLine.size() == 3 && requestLine.at(0) == "GET" && requestLine.at(2).startsWith("HTTP/1.")) {
            const QByteArray &target = requestLine.at(1);
            const qsizetype question = target.indexOf('?');
            const QByteArray path = question < 0 ? target : target.left(question);
            if (question >= 0 && path == m_path.toUtf8()) {
                query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
                expected = sameSecret(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toUtf8(), state);
            }
        }
        if (!expected) {
            ::close(connection);
            continue;
        }
        const QByteArray body = page.toUtf8();
        const QByteArray answer = "HTTP/1.1 200 OK\r\n"
                                  "Content-Type: text/html; charset=utf-8\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                                  "Cache-Control: no-store\r\n"
                                  "Referrer-Policy: no-referrer\r\n"
                                  "Connection: close\r\n\r\n" + body;
        writeAll(connection, answer);
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
        close();
        result.status = Status::Received;
        result.query = query;
        return result;
    }
}
