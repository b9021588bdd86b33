#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One instance per user. The first start listens on a local socket; a later start hands its
// files (possibly none) to it and ends, and the running instance raises its window and imports
// the files. Only a peer of the same user is heard. A socket left behind by an instance that
// died is replaced.
class MDSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this process is the running instance and listens now
        HandedOver, // a running instance took the files; this process should end
        Failed,     // an instance answers but would not take the files, or listening failed
    };

    // "$XDG_RUNTIME_DIR/mardel-<uid>" when the runtime folder exists, else "mardel-<uid>" in
    // the temporary folder.
    static QString defaultServerName();

    explicit MDSingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~MDSingleInstance() override;

    // Hands the files to the running instance, or becomes it. Works before and inside the
    // event loop (it waits in a local loop), so both ends may live in one thread.
    Role start(const QStringList &files, int timeoutMs = 5000);
    bool isListening() const;
    QString serverName() const { return m_serverName; }
    // Why start() failed, for the user.
    QString errorString() const { return m_error; }

    // Largest message accepted from a peer.
    static constexpr int maximumMessageSize = 4 * 1024 * 1024;

signals:
    // A later start asked for the window (files empty) or brought files to import.
    void activationRequested(const QStringList &files);

private:
    enum class Send { Delivered, NoServer, Refused };
    Send sendToRunning(const QStringList &files, int timeoutMs);
    bool listen();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    static bool isSameUser(qintptr descriptor);

    QString m_serverName;
    QString m_error;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
};
