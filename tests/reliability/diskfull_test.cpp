// Imports into a database on a file system with no room left: the import fails with a message
// that says so, and the database keeps exactly what it held before.

#include "killscenarios.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// A small tmpfs mounted for the test's lifetime; not mounted when the process may not mount.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString &path, const QByteArray &size)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + size + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    QString m_error;
};

// Fills the file system of folder until at most `leave` bytes are free.
bool fill(const QString &folder, qint64 leave)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (QStorageInfo(folder).bytesAvailable() > leave)
        if (filler.write(block) != block.size())
            break;
    filler.close();
    return true;
}

QStringList reportFiles(const QString &folder, qsizetype from, qsizetype count)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("S_D_*.txt")}, QDir::Files, QDir::Name).mid(from, count))
        files << dir.filePath(name);
    return files;
}

} // namespace

TEST(FullDiskTest, ImportOnAFullFileSystemFailsClearlyAndKeepsThePreviousData)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 80, 5), QString());
    const QString home = work.filePath(QStringLiteral("home"));
    for (const char *sub : {"config", "cache", "run"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    SmallFileSystem data(home + QStringLiteral("/data"), "3m");
    if (!data.isMounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << data.error().toStdString()
                     << "); run as root to test a full disk";

    // Some days in first, with room to spare.
    QString output;
    ASSERT_EQ(runCli(QStringLiteral(MARDEL_CLI_PATH), home, QStringList{QStringLiteral("import")} + reportFiles(reports, 0, 10), &output), 0)
        << output.toStdString();
    ImportKillScenario scenario(reports);
    QString error;
    const KillFigures before = scenario.figures(home, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(before.rowsPerDay.size(), 10);

    // No room for the rest.
    ASSERT_TRUE(fill(home + QStringLiteral("/data"), 16 * 1024));
    const int status = runCli(QStringLiteral(MARDEL_CLI_PATH), home,
                              QStringList{QStringLiteral("import")} + reportFiles(reports, 10, 70), &output);
    EXPECT_EQ(status, 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("full"), Qt::CaseInsensitive)) << output.toStdString();

    QFile::remove(home + QStringLiteral("/data/filler"));
    EXPECT_EQ(KillScenario::integrity(KillScenario::databasePath(home)), QStringLiteral("ok"));
    const KillFigures after = scenario.figures(home, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(after == before) << "the failed import changed the previous data";

    // With room again, the same import goes through.
    EXPECT_EQ(runCli(QStringLiteral(MARDEL_CLI_PATH), home, QStringList{QStringLiteral("import")} + reportFiles(reports, 10, 70), &output), 0)
        << output.toStdString();
    EXPECT_EQ(scenario.figures(home, &error).rowsPerDay.size(), 80);
}
