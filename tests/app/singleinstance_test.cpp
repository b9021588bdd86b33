// One instance per user: a later start hands its files to the running one over a local socket.
#include "mdsingleinstance.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file left by an instance that died: bound, never listened on, never removed.
void leaveStaleSocket(const QString &path)
{
    // Binding creates the socket file. Closing without listen or unlink leaves a file that refuses
    // every connection.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The name must leave at least one zero byte in sun_path: the address was zero-filled and
    // memcpy copies no terminator.
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

} // namespace

// name() lies inside a per-test temporary folder, so no test meets another test's socket or that
// of a real instance.
class SingleInstance : public ::testing::Test
{
protected:
    QString name() const { return m_folder.filePath(QStringLiteral("mardel-test")); }
    QTemporaryDir m_folder;
};

TEST_F(SingleInstance, SecondStartHandsItsFilesToTheRunningInstance)
{
    MDSingleInstance running(name());
    ASSERT_EQ(running.start({}), MDSingleInstance::Role::Primary) << running.errorString().toStdString();
    EXPECT_TRUE(running.isListening());
    // The spy is attached after start, since activations only come from later starts.
    QSignalSpy activations(&running, &MDSingleInstance::activationRequested);

    struct Case
    {
        QStringList files;
    };
    // Non-ASCII characters and spaces in paths, and an empty list, must all reach the signal
    // unchanged.
    const QList<Case> cases = {
        {{QStringLiteral("/home/seller/S_D_80012345_20240102.txt"), QStringLiteral("/tmp/ä ö/report 2.txt")}},
        {{}}, // a start without files asks for the window
    };
    for (const Case &c : cases) {
        // Cleared so that a count of 1 refers only to this case's hand-over.
        activations.clear();
        MDSingleInstance later(name());
        EXPECT_EQ(later.start(c.files), MDSingleInstance::Role::HandedOver) << later.errorString().toStdString();
        EXPECT_FALSE(later.isListening());
        // The signal may already have been delivered while the later start ran, or may still be
        // pending. So either an existing count of 1 or a wait of up to 5 seconds passes.
        ASSERT_TRUE(activations.count() == 1 || activations.wait(5000));
        // The first signal argument is the file list, compared exactly, so an empty list must
        // arrive empty.
        EXPECT_EQ(activations.takeFirst().at(0).toStringList(), c.files);
    }
}

TEST_F(SingleInstance, StaleSocketIsReplaced)
{
    leaveStaleSocket(name());
    MDSingleInstance first(name());
    // Primary despite the leftover file: the stale socket must be replaced.
    EXPECT_EQ(first.start({}), MDSingleInstance::Role::Primary) << first.errorString().toStdString();
    QSignalSpy activations(&first, &MDSingleInstance::activationRequested);
    MDSingleInstance second(name());
    // A hand-over to the replacement shows that it accepts connections.
    EXPECT_EQ(second.start({QStringLiteral("/r/a.txt")}), MDSingleInstance::Role::HandedOver);
    ASSERT_TRUE(activations.count() == 1 || activations.wait(5000));
}

TEST_F(SingleInstance, MalformedMessagesAreDroppedAndTheServerKeepsWorking)
{
    MDSingleInstance running(name());
    ASSERT_EQ(running.start({}), MDSingleInstance::Role::Primary);
    QSignalSpy activations(&running, &MDSingleInstance::activationRequested);

    const QList<QByteArray> messages = {
        QByteArray("\x00\x00\x00\x04" "junk", 8),          // right length, wrong content
        QByteArray("\x7f\xff\xff\xff" "xx", 6),            // claims 2 GB
    };
    for (const QByteArray &message : messages) {
        // A fresh connection per message, so one bad message cannot affect the next.
        QLocalSocket peer;
        peer.connectToServer(name());
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(message);
        peer.flush();
        // The server drops the peer without an answer.
        for (int i = 0; i < 100 && peer.state() == QLocalSocket::ConnectedState; ++i) {
            // The server lives in this thread, so it reads and drops only while this loop
            // processes events: at most 100 rounds of about 12 ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState);
        // No reply bytes: the server answered nothing before dropping.
        EXPECT_EQ(peer.bytesAvailable(), 0);
    }
    EXPECT_EQ(activations.count(), 0);

    // A proper hand-over after both drops shows the server still accepts.
    MDSingleInstance later(name());
    EXPECT_EQ(later.start({QStringLiteral("/r/b.txt")}), MDSingleInstance::Role::HandedOver);
}

TEST(SingleInstanceName, IsPerUserAndPrivateWhenARuntimeFolderExists)
{
    const QString uid = QString::number(::getuid());
    QTemporaryDir runtime;
    // qgetenv returns a null array when the variable is unset, so the restore below leaves an
    // unset variable unset.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(MDSingleInstance::defaultServerName(), runtime.filePath(QStringLiteral("mardel-") + uid));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(MDSingleInstance::defaultServerName(), QStringLiteral("mardel-") + uid);
    if (!saved.isNull())
        qputenv("XDG_RUNTIME_DIR", saved);
}
