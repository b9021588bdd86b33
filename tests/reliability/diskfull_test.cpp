// Imports and merges into a database on a file system with no room left: the command fails with
// a message that says so, and the database keeps exactly what it held before.

#include "killscenarios.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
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

QByteArray contentHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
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

TEST(FullDiskTest, MergeIntoAFullFileSystemFailsClearlyAndKeepsThePreviousData)
{
    QTemporaryDir work;
    const QString reports = work.filePath(QStringLiteral("reports"));
    QDir().mkpath(reports);
    ASSERT_EQ(writeSampleReports(QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 40, 7), QString());
    const QString home = work.filePath(QStringLiteral("home"));
    for (const char *sub : {"config", "cache", "run"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    SmallFileSystem data(home + QStringLiteral("/data"), "3m");
    if (!data.isMounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << data.error().toStdString()
                     << "); run as root to test a full disk";

    // The local database on the small file system: ten days and store data of its own. The sync
    // folder (elsewhere) holds a peer's copy with all forty days, reviews, ratings and ranks.
    MergeKillScenario scenario(QStringLiteral(MARDEL_CLI_PATH), QStringLiteral(MARDEL_SAMPLEDATA_PATH), reports, 10);
    ASSERT_EQ(scenario.prepare(home), QString());
    QString error;
    const KillFigures before = scenario.localFigures(home, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(before.rowsPerDay.size(), 10);
    const QString shared = MergeKillScenario::sharedCopy(home);
    const QByteArray sharedBefore = contentHash(shared);

    // No room for the other thirty days.
    ASSERT_TRUE(fill(home + QStringLiteral("/data"), 16 * 1024));
    QString output;
    QString errors;
    const int status = runCli(QStringLiteral(MARDEL_CLI_PATH), home, scenario.arguments(home), &output, &errors);
    EXPECT_EQ(status, 1) << output.toStdString() << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("full"), Qt::CaseInsensitive)) << errors.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("completed"))) << output.toStdString();

    QFile::remove(home + QStringLiteral("/data/filler"));
    EXPECT_EQ(KillScenario::integrity(KillScenario::databasePath(home)), QStringLiteral("ok"));
    const KillFigures after = scenario.localFigures(home, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(after == before) << "the failed merge changed the previous data";
    EXPECT_EQ(contentHash(shared), sharedBefore) << "the failed merge wrote to the sync folder";
    EXPECT_EQ(QDir(MergeKillScenario::syncFolder(home)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Database.mardel")});

    // With room again, the same sync goes through and brings every day.
    EXPECT_EQ(runCli(QStringLiteral(MARDEL_CLI_PATH), home, scenario.arguments(home), &output), 0) << output.toStdString();
    EXPECT_EQ(scenario.localFigures(home, &error).rowsPerDay.size(), 40);
    EXPECT_EQ(KillScenario::integrity(KillScenario::databasePath(home)), QStringLiteral("ok"));
}
