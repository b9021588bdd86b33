// The built application, run as a child process in a private home: asked to quit from outside,
// it leaves a sound database and no journal; a second start hands over and ends.
#include "testhome.h"

#include "platform/paths.h"
#include "storage/sqlstatement.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// Polls the condition every 20 ms and returns true as soon as it holds. The deadline is checked
// only after a failed check, so a condition that already holds passes even with a timeout of 0.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Owns a throwaway home tree for one child process. The constructor lays out the folders,
// environment() points HOME and the XDG variables into them, and isReady() reads the files the
// child writes there. QTemporaryDir removes the whole tree when the object is destroyed, so each
// test starts from an empty home.
class ChildHome
{
public:
    ChildHome()
    {
        // data/Mardel exists before the app runs, so a test can copy a database to database()
        // before the first start.
        for (const char *sub : {"data/Mardel", "config", "cache", "runtime", "Downloads"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        // The XDG base directory rules require a runtime folder that only its owner can use, so it
        // is set to owner read, write and search.
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString database() const { return path(QStringLiteral("data/Mardel/Database.sqlite")); }

    // Starts from the test's own environment so variables such as PATH are kept, then overrides
    // only HOME and the XDG folders, so the child reads and writes nothing outside this home. The
    // offscreen platform lets the GUI start without a display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_DOWNLOAD_DIR"), path(QStringLiteral("Downloads")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Running: listening for later starts, and past the first start-up stage.
    bool isReady() const
    {
        // The first file is the single-instance socket under XDG_RUNTIME_DIR, named mardel- plus
        // the user id, as defaultServerName gives it. Both files must exist, so neither alone
        // counts as ready.
        return QFile::exists(path(QStringLiteral("runtime/mardel-%1").arg(::getuid())))
               && QFile::exists(path(QStringLiteral("config/Mardel/Mardel.conf")));
    }

private:
    QTemporaryDir m_dir;
};

// Returns the first column of the first row, or -1 when the statement yields no row. Callers
// compare against 0, so -1 fails their checks.
int pragmaInt(sqlite3 *db, const char *sql)
{
    SqlStatement s(db, sql);
    return s.next() ? s.columnInt(0) : -1;
}

// A database with free pages: compaction due when the quit comes.
void prepareDatabaseWithFreePages(const QString &path)
{
    // An empty path means the template database was not found, and the test stops here.
    const QString source = Paths::resource(QStringLiteral("Database.sqlite"));
    ASSERT_FALSE(source.isEmpty()) << "template database not built";
    ASSERT_TRUE(QFile::copy(source, path));
    // Owner read and write are set so the app can change the copy, whatever permissions the
    // template file carries.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_TRUE(sqlExec(db, "CREATE TABLE scratch (x TEXT)"));
    // Fills the scratch table with 2000 rows of 500 characters each: i printed with zero padding
    // to 500 digits. That is about a megabyte over many pages, so dropping the table frees those
    // pages.
    ASSERT_TRUE(sqlExec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO scratch SELECT printf('%0500d', i) FROM n"));
    ASSERT_TRUE(sqlExec(db, "DROP TABLE scratch"));
    // A positive freelist count shows the drop left the freed pages inside the file instead of
    // shrinking it, which is the state that makes compaction due at quit.
    EXPECT_GT(pragmaInt(db, "PRAGMA freelist_count"), 0);
    sqlite3_close(db);
}

// Checks that neither a rollback journal nor a WAL file is left. It then opens the file read-only
// so the check itself cannot write, runs integrity_check (which answers the single row ok for a
// sound file), and requires rows in the schema table.
void expectCleanDatabase(const QString &path)
{
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    {
        SqlStatement check(db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.columnText(0), QStringLiteral("ok"));
    }
    EXPECT_GT(pragmaInt(db, "SELECT COUNT(*) FROM schema"), 0);
    sqlite3_close(db);
}

// The file change counter of the database header: every transaction that changed the file,
// VACUUM included, moves it.
QByteArray changeCounter(const QString &path)
{
    // Returns an empty array when the file cannot be opened. A file shorter than 28 bytes yields
    // fewer than 4 bytes, which the caller's size check catches.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(28).mid(24);
}

} // namespace

// The parameter is the signal number sent to the child; the instantiation below supplies three.
class QuitFromOutside : public ::testing::TestWithParam<int>
{
};

TEST_P(QuitFromOutside, LeavesASoundDatabaseAndNoJournal)
{
    ChildHome home;
    prepareDatabaseWithFreePages(home.database());

    QProcess app;
    app.setProcessEnvironment(home.environment());
    // Merged channels let readAll return stdout and stderr together in the failure messages.
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(MARDEL_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Stops waiting early if the child exits, so a start-up failure is reported with its output on
    // the next line instead of after 60 seconds.
    ASSERT_TRUE(waitFor([&] { return home.isReady() || app.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAll().toStdString();
    // Let the event loop start; a signal that comes earlier is still handled once it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ::kill(pid_t(app.processId()), GetParam());
    // Up to a minute, since the quit includes the compaction that the prepared free pages make
    // due.
    ASSERT_TRUE(app.waitForFinished(60000));
    // NormalExit means the app ended on its own after handling the signal, rather than being
    // killed by it.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAll().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
    expectCleanDatabase(home.database());
}

// Runs the test once for each of the three signals. The name generator gives each run a readable
// name, and its default branch serves SIGHUP, the only other value listed.
INSTANTIATE_TEST_SUITE_P(Signals, QuitFromOutside, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             switch (info.param) {
                             case SIGTERM:
                                 return std::string("SIGTERM");
                             case SIGINT:
                                 return std::string("SIGINT");
                             default:
                                 return std::string("SIGHUP");
                             }
                         });

TEST(QuitWithNothingToCompact, LeavesTheFileAsItWas)
{
    ChildHome home;
    const QString source = Paths::resource(QStringLiteral("Database.sqlite"));
    ASSERT_FALSE(source.isEmpty()) << "template database not built";
    ASSERT_TRUE(QFile::copy(source, home.database()));
    QFile::setPermissions(home.database(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = changeCounter(home.database());
    // A size of 4 proves the file had a full header to compare against after quit.
    ASSERT_EQ(before.size(), 4);

    QProcess app;
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(MARDEL_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return home.isReady() || app.state() == QProcess::NotRunning; }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();

    // Not re-indexed nor compacted: nothing had changed.
    EXPECT_EQ(changeCounter(home.database()), before);
    EXPECT_FALSE(QFile::exists(home.database() + QStringLiteral("-journal")));
}

// No database is prepared: the running instance creates its own, which must also be left clean
// after the hand-over and the quit.
TEST(SecondStart, HandsItsFilesOverAndEnds)
{
    ChildHome home;
    QProcess running;
    running.setProcessEnvironment(home.environment());
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.start(QStringLiteral(MARDEL_APP_BINARY), {});
    ASSERT_TRUE(running.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return home.isReady() || running.state() == QProcess::NotRunning; }, 60000));

    // A relative path names a file in the later start's own working folder.
    QFile report(home.path(QStringLiteral("Downloads/S_D_1_20240102.txt")));
    // An empty file is enough, since the later start is given only its name.
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    QProcess later;
    later.setProcessEnvironment(home.environment());
    // The working folder makes the bare file name passed below resolve to the file just created.
    later.setWorkingDirectory(home.path(QStringLiteral("Downloads")));
    later.setProcessChannelMode(QProcess::MergedChannels);
    later.start(QStringLiteral(MARDEL_APP_BINARY), {QStringLiteral("S_D_1_20240102.txt")});
    // The later start must end by itself within 30 seconds after handing over; it is never
    // signalled.
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
    EXPECT_EQ(running.state(), QProcess::Running);

    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAll().toStdString();
    expectCleanDatabase(home.database());
}
