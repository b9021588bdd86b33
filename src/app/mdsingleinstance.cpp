/*
 * Keeps one running copy of the program per user through a local socket. start() takes a lock file
 * and tries to hand the file list to a running copy; only when no server answers does it listen
 * itself. A message is a 32-bit length followed by a QDataStream payload of magic, version and the
 * file list. The server answers with one acceptance byte and emits activationRequested. Both sides
 * compare the peer's user id with their own, and the server keeps each connection's partial bytes
 * in m_pending until the frame is complete.
 */
#include "mdsingleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <functional>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x4d44524c; // "MDRL"
constexpr quint32 kVersion = 1;
constexpr char kAccepted = 'A';
// The length prefix written by encode is one quint32 in QDataStream's default byte order, which
// readFrom reads back the same way.
constexpr int kHeaderSize = int(sizeof(quint32));

QByteArray encode(const QStringList &files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << files;
    QByteArray message;
    QDataStream framed(&message, QIODevice::WriteOnly);
    // The length counts the payload only, not the four header bytes.
    framed << quint32(payload.size());
    message.append(payload);
    return message;
}

// Waits in a local event loop until the condition holds, the socket fails, or time is up.
bool waitFor(QLocalSocket &socket, int timeoutMs, const std::function<bool()> &done)
{
    // A condition that already holds needs no event loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done() || socket.state() == QLocalSocket::UnconnectedState)
            loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, check);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, check);
    QObject::connect(&socket, &QLocalSocket::bytesWritten, &loop, check);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, check);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    // A refused connection fails at once, before anything could be connected above.
    if (socket.state() == QLocalSocket::UnconnectedState)
        return done();
    timer.start(timeoutMs);
    // User input is excluded so that the window cannot react while a start is being decided.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace

QString MDSingleInstance::defaultServerName()
{
    // For example, user 1000 gets the name mardel-1000.
    const QString name = QStringLiteral("mardel-%1").arg(::getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(runtime);
    // The runtime folder is private to the user; a shared temporary folder is the fallback.
    if (!runtime.isEmpty() && folder.isDir() && folder.ownerId() == ::getuid())
        return QDir(runtime).filePath(name);
    // QLocalServer places a bare name in the temporary folder, which is why start() builds the
    // lock path there too.
    return name;
}

MDSingleInstance::MDSingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

MDSingleInstance::~MDSingleInstance() = default;

MDSingleInstance::Role MDSingleInstance::start(const QStringList &files, int timeoutMs)
{
    // Two starts at the same moment must not both take the socket over: deciding is locked.
    const QString lockPath = (QDir::isAbsolutePath(m_serverName)
                                  ? m_serverName
                                  : QDir(QDir::tempPath()).filePath(m_serverName))
                             + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // With a stale time of zero, a lock's age alone never marks it stale.
    lock.setStaleLockTime(0);
    const bool locked = lock.tryLock(timeoutMs);

    // Sending is tried even without the lock, so a copy that is already running still receives the
    // files.
    switch (sendToRunning(files, timeoutMs)) {
    case Send::Delivered:
        return Role::HandedOver;
    case Send::Refused:
        return Role::Failed;
    case Send::NoServer:
        break;
    }
    // No server answered, and another start holds the lock, so this one cannot become the
    // listener.
    if (!locked) {
        m_error = tr("Another start of Mardel holds %1.").arg(lockPath);
        return Role::Failed;
    }
    return listen() ? Role::Primary : Role::Failed;
}

bool MDSingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

MDSingleInstance::Send MDSingleInstance::sendToRunning(const QStringList &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!waitFor(socket, timeoutMs, [&] { return socket.state() == QLocalSocket::ConnectedState; })) {
        // Nobody listens (no socket, or one left by an instance that died).
        return Send::NoServer;
    }
    // Both sides compare the peer's user id with their own, so one user's files never go to
    // another user's copy.
    if (!isSameUser(socket.socketDescriptor())) {
        m_error = tr("The socket %1 belongs to another user.").arg(m_serverName);
        return Send::Refused;
    }
    socket.write(encode(files));
    const bool answered = waitFor(socket, timeoutMs, [&] {
        return socket.bytesAvailable() > 0;
    });
    // Anything other than the single acceptance byte, or no reply within the timeout, counts as a
    // refusal.
    if (!answered || socket.read(1) != QByteArray(1, kAccepted)) {
        m_error = tr("Mardel is already running but did not answer.");
        return Send::Refused;
    }
    socket.disconnectFromServer();
    return Send::Delivered;
}

bool MDSingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket file to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // What is left of a dead instance is removed; a live one answered above.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            m_error = tr("Cannot listen on %1: %2").arg(m_serverName, m_server->errorString());
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &MDSingleInstance::acceptConnections);
    return true;
}

void MDSingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each connection gets its own buffer, because a message may arrive over several reads.
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        // Bytes may already be buffered before readyRead was connected, so the socket is read once
        // at once.
        readFrom(socket);
    }
}

void MDSingleInstance::readFrom(QLocalSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    it->append(socket->readAll());
    if (it->size() < kHeaderSize)
        return;

    quint32 length = 0;
    {
        QDataStream header(*it);
        header >> length;
    }
    // The declared length is checked before waiting for the body, so an oversized frame is dropped
    // as soon as its header arrives.
    if (length > quint32(maximumMessageSize)) {
        m_pending.erase(it);
        socket->abort();
        return;
    }
    // For example, a declared length of 40 is complete only once 44 bytes are buffered.
    if (it->size() < kHeaderSize + qsizetype(length))
        return;

    QDataStream in(it->mid(kHeaderSize, length));
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    QStringList files;
    in >> magic >> version >> files;
    // The entry is erased before any abort or reply, so later readyRead calls on this socket find
    // nothing and return.
    m_pending.erase(it);
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAccepted));
    socket->flush();
    socket->disconnectFromServer();
    // The signal is emitted after the reply is sent, so the sender's wait ends regardless of what
    // the handlers do.
    emit activationRequested(files);
}

bool MDSingleInstance::isSameUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    struct ucred credentials = {};
    socklen_t size = sizeof(credentials);
    // SO_PEERCRED gives the user id of the process on the other end of the socket; if the query
    // fails, the peer is treated as a stranger.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}
