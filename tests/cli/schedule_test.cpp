// mardel-cli schedule: the systemd user timer's units, and what a scheduled run does, with a
// stand-in systemctl that records its calls.

#include "clirun.h"
#include "testhome.h"

#include "platform/mddownloadlock.h"
#include "platform/mdschedule.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh home and its own temporary folder, which holds the systemctl script and
// the log the script appends to. The log does not exist until the script first runs, so calls()
// reads empty before that.
class ScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is reset first, so the unit folder and settings that the CLI child reads start
        // empty in every test. m_log is only a path here: the script creates the file on its first
        // call.
        TestHome::reset();
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("systemctl.log"));
    }

    // A systemctl that logs its arguments; "show-environment" fails when there is no user
    // instance, and "is-enabled" answers from a marker the fake "enable" leaves.
    QString fakeSystemctl(bool userInstance)
    {
        const QString path = m_dir.filePath(QStringLiteral("systemctl"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // Every call is appended to the log before anything else. When userInstance is false,
        // every subcommand exits 1 with the bus error, not only show-environment. $2 is the
        // subcommand because the tool passes "--user" first, as the logged lines show.
        // "is-enabled" exits 1 when the marker is absent, like the real command when the unit is
        // off.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1'\n"
                                    "marker='%2/enabled'\n"
                                    "[ %3 = 1 ] || { echo 'Failed to connect to bus' >&2; exit 1; }\n"
                                    "case \"$2\" in\n"
                                    "  enable) touch \"$marker\" ;;\n"
                                    "  disable) rm -f \"$marker\" ;;\n"
                                    "  is-enabled) if [ -e \"$marker\" ]; then echo enabled; else echo disabled; exit 1; fi ;;\n"
                                    "esac\n"
                                    "exit 0\n")
                         .arg(m_log, m_dir.path(), userInstance ? QStringLiteral("1") : QStringLiteral("0"))
                         .toUtf8());
        script.close();
        // The script is written without the execute bit, so the owner's execute permission is
        // added before the CLI can run it. setPermissions sets the whole mode, which is why read
        // and write are listed as well.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Runs the built tool as a child process with the current environment. MARDEL_SYSTEMCTL is
    // added only when a script path is given; runs without one get the environment unchanged.
    CliRun cli(const QStringList &arguments, const QString &systemctl = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!systemctl.isEmpty())
            env.insert(QStringLiteral("MARDEL_SYSTEMCTL"), systemctl);
        return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments, env, QByteArray(), 60000);
    }

    // Returns the whole log, one line per systemctl invocation in call order. It returns an empty
    // string when the script never ran and the file does not exist.
    QString calls() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Reads a generated unit file from the schedule's unit folder. A missing file reads as empty,
    // so a contains() check on it fails instead of erroring.
    static QString unit(const QString &name)
    {
        QFile file(QDir(MDSchedule::unitFolder()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Settings::reset comes first, so no value from an earlier case leaks into the next one. An
    // invalid lastCheck removes the key, which is how the cases express "never checked". sync
    // writes the values to disk because the CLI child reads them in its own process.
    static void setSettings(int reportHours, const QDateTime &lastCheck)
    {
        Settings::reset();
        Settings::setValue(QStringLiteral("Check Reports Every"), reportHours);
        if (lastCheck.isValid())
            Settings::setValue(QStringLiteral("Last Reports Check"), lastCheck);
        else
            Settings::remove(QStringLiteral("Last Reports Check"));
        Settings::sync();
    }

    QTemporaryDir m_dir;
    QString m_log;
};

TEST_F(ScheduleTest, EnableWritesAnHourlyTimerThatRunsThisToolAndDisableRemovesIt)
{
    const QString systemctl = fakeSystemctl(true);
    CliRun run = cli({QStringLiteral("schedule"), QStringLiteral("enable")}, systemctl);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // daemon-reload and enable --now are matched as one substring of consecutive log lines. This
    // pins their order: the new units are reloaded before the timer is started.
    EXPECT_TRUE(calls().contains(QStringLiteral("--user daemon-reload\n--user enable --now mardel-download.timer\n")))
        << calls().toStdString();
    // ExecStart names the same binary the test ran, quoted, followed by "schedule run". Each timer
    // tick therefore goes through this tool's scheduled-run path.
    EXPECT_TRUE(unit(QStringLiteral("mardel-download.service"))
                    .contains(QStringLiteral("ExecStart=\"%1\" schedule run\n").arg(QStringLiteral(MARDEL_CLI_PATH))));
    EXPECT_TRUE(unit(QStringLiteral("mardel-download.timer")).contains(QStringLiteral("OnCalendar=hourly\n")));
    EXPECT_TRUE(unit(QStringLiteral("mardel-download.timer")).contains(QStringLiteral("WantedBy=timers.target")));
    // The period is 0 by default: the user is told the timer will not download anything yet.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"Check Reports Every\" is 0")));
    // status reports "Timer: on" because the script's enable left the marker that is-enabled looks
    // for.
    EXPECT_TRUE(cli({QStringLiteral("schedule"), QStringLiteral("status")}, systemctl).out.startsWith(QStringLiteral("Timer: on")));

    run = cli({QStringLiteral("schedule"), QStringLiteral("disable")}, systemctl);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(calls().contains(QStringLiteral("--user disable --now mardel-download.timer\n")));
    // After disable, both unit files must be gone from the folder; stopping the timer alone does
    // not pass.
    EXPECT_FALSE(QFile::exists(QDir(MDSchedule::unitFolder()).filePath(QStringLiteral("mardel-download.timer"))));
    EXPECT_FALSE(QFile::exists(QDir(MDSchedule::unitFolder()).filePath(QStringLiteral("mardel-download.service"))));
    EXPECT_TRUE(cli({QStringLiteral("schedule"), QStringLiteral("status")}, systemctl).out.startsWith(QStringLiteral("Timer: off")));
}

// The script fails every call here. enable therefore exits 1 with the schedule's unavailable
// message and writes no timer unit, while status still exits 0 and reports the timer as
// unavailable.
TEST_F(ScheduleTest, WithoutASystemdUserInstanceNothingIsWrittenAndTheUserIsTold)
{
    const QString systemctl = fakeSystemctl(false);
    const CliRun run = cli({QStringLiteral("schedule"), QStringLiteral("enable")}, systemctl);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(MDSchedule::unavailableMessage())) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(MDSchedule::unitFolder()).filePath(QStringLiteral("mardel-download.timer"))));
    const CliRun status = cli({QStringLiteral("schedule"), QStringLiteral("status")}, systemctl);
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith(QStringLiteral("Timer: unavailable."))) << status.out.toStdString();
}

// What a scheduled run does follows the settings at the moment it runs. A run that is due
// goes into the reports download (which, with no account set up, fails and says so).
TEST_F(ScheduleTest, ARunDownloadsOnlyWhenThePeriodHasPassed)
{
    // One now is shared by the in-process check and the case table. The child later reads its own
    // clock, so the cases sit away from the exact boundary: an hour or seven hours against a
    // six-hour period.
    const QDateTime now = QDateTime::currentDateTime();
    // The last case checked 3540 s ago, which is 60 s short of the one-hour period, and it still
    // counts as due. A tick that fires slightly before the full hour therefore does not skip its
    // download.
    const struct
    {
        const char *name;
        int hours;
        QDateTime lastCheck;
        bool due;
    } cases[] = {
        {"never: period 0", 0, QDateTime(), false},
        {"never checked", 6, QDateTime(), true},
        {"checked an hour ago, every 6 hours", 6, now.addSecs(-3600), false},
        {"checked 7 hours ago, every 6 hours", 6, now.addSecs(-7 * 3600), true},
        {"hourly, the tick a minute early", 1, now.addSecs(-3540), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setSettings(c.hours, c.lastCheck);
        // The library's answer and the child's behaviour are held to the same expectation. A due
        // run exits 1 with "No accounts" because the fresh home has no account. A run that is not
        // due exits 0 and prints only "Nothing is due.".
        EXPECT_EQ(MDSchedule::isReportsDownloadDue(now), c.due);
        const CliRun run = cli({QStringLiteral("schedule"), QStringLiteral("run")});
        if (c.due) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(QStringLiteral("No accounts"))) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.out, QStringLiteral("Nothing is due.\n"));
        }
    }
}

// The window (or another mardel-cli) downloading: a scheduled run leaves it the turn, and a
// download started by hand says why it cannot run now.
TEST_F(ScheduleTest, NoSecondDownloadWhileAnotherProcessHoldsTheLock)
{
    // A one-hour period and no last check make a run due, so only the lock decides the outcome.
    // The lock taken in the test process must be seen by the child processes.
    setSettings(1, QDateTime());
    MDDownloadLock held;
    ASSERT_TRUE(held.tryLock());

    // With the lock held, a scheduled run yields: it exits 0 and explains on stdout. The
    // hand-started download exits 1 and explains on stderr.
    CliRun run = cli({QStringLiteral("schedule"), QStringLiteral("run")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Another download is running"))) << run.out.toStdString();
    run = cli({QStringLiteral("download")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Another download is running"))) << run.err.toStdString();

    // Once the lock is released, the same run reaches the download and fails with "No accounts".
    // This shows the earlier message came from the lock alone.
    held.unlock();
    run = cli({QStringLiteral("schedule"), QStringLiteral("run")});
    EXPECT_TRUE(run.err.contains(QStringLiteral("No accounts"))) << "with the lock free the run downloads";
}

} // namespace
