/*
 * Implements the schedule command, which takes exactly one word. enable and disable hand the timer
 * work to MDSchedule, built with this program's own path; status prints the timer state and the
 * report period; run performs a download that is due. runDue checks the period first, then takes
 * the shared download lock, and only then calls DownloadCommand::runLocked in the same process, so
 * a scheduled run does not overlap another download. Both "nothing due" and "lock held elsewhere"
 * count as success.
 */
#include "schedulecommand.h"

#include "downloadcommand.h"

#include "platform/mddownloadlock.h"
#include "platform/mdschedule.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDateTime>

QString ScheduleCommand::summary() const
{
    return QStringLiteral("Download reports on a timer while the window is closed");
}

QString ScheduleCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli schedule enable|disable|status|run\n"
        "\n"
        "Mardel's own timers stop when its window closes. 'enable' installs a systemd user\n"
        "timer that runs 'mardel-cli schedule run' every hour; 'run' downloads the reports when\n"
        "\"Check Reports Every\" hours have passed since the last check (0 means never), as the\n"
        "window's timer would. The periods are read from the preferences at every run, so\n"
        "changing them needs no new timer. A run never starts while another download (the\n"
        "window's or another mardel-cli) is running; it leaves the turn to that one.\n"
        "\n"
        "  enable   write and enable the timer (needs a systemd user instance)\n"
        "  disable  stop the timer and remove it\n"
        "  status   whether the timer is on, the periods and what is due now\n"
        "  run      download what is due now (what the timer starts)\n"
        "\n"
        "Exit status: 0 done (also when nothing was due), 1 failed, 2 usage error.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

int ScheduleCommand::run(const QStringList &arguments)
{
    // Any extra word is a usage error, even a valid action followed by another.
    if (arguments.size() != 1)
        return usageError(QStringLiteral("schedule needs one of enable, disable, status, run"));
    const QString action = arguments.first();
    const MDSchedule schedule(QCoreApplication::applicationFilePath());
    if (action == QLatin1String("enable") || action == QLatin1String("disable")) {
        const MDSchedule::Result result = action == QLatin1String("enable") ? schedule.enable() : schedule.disable();
        (result.ok ? print(result.message) : printError(result.message));
        // A timer enabled with a period of 0 or less would run every hour but never find a report
        // download due, so a hint follows. It is printed only after a successful enable.
        if (result.ok && action == QLatin1String("enable") && Settings::intValue(QStringLiteral("Check Reports Every")) <= 0)
            print(QStringLiteral("\"Check Reports Every\" is 0: choose a period in the preferences (Reports), "
                                 "or no report will be downloaded."));
        return result.ok ? Success : Failure;
    }
    if (action == QLatin1String("status"))
        return status();
    if (action == QLatin1String("run"))
        return runDue();
    return unknownWord(action, QStringLiteral("unknown schedule action %1").arg(action));
}

int ScheduleCommand::status()
{
    const MDSchedule schedule(QCoreApplication::applicationFilePath());
    // Each of the three states prints one line; Unavailable adds MDSchedule's own explanation.
    switch (schedule.state()) {
    case MDSchedule::State::Enabled:
        print(QStringLiteral("Timer: on (%1)").arg(MDSchedule::timerName()));
        break;
    case MDSchedule::State::Disabled:
        print(QStringLiteral("Timer: off"));
        break;
    case MDSchedule::State::Unavailable:
        print(QStringLiteral("Timer: unavailable. %1").arg(MDSchedule::unavailableMessage()));
        break;
    }
    const int reportHours = Settings::intValue(QStringLiteral("Check Reports Every"));
    // With a period of 6, the line reads "Reports: every 6 hours", followed by ", due now" when
    // MDSchedule finds a download due at this moment. A period of 0 or less prints the "never"
    // line instead.
    print(reportHours > 0 ? QStringLiteral("Reports: every %1 hours%2")
                                .arg(reportHours)
                                .arg(MDSchedule::isReportsDownloadDue(QDateTime::currentDateTime())
                                         ? QStringLiteral(", due now")
                                         : QString())
                          : QStringLiteral("Reports: never (\"Check Reports Every\" is 0)"));
    return Success;
}

int ScheduleCommand::runDue()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Not being due is a normal outcome and exits with success.
    if (!MDSchedule::isReportsDownloadDue(now)) {
        print(QStringLiteral("Nothing is due."));
        return Success;
    }
    // The lock object lives until runDue returns, so it is held for the whole download below.
    MDDownloadLock lock;
    // tryLock does not wait. If another download holds the lock, this run gives up, still reports
    // success, and leaves the next hourly run to try again.
    if (!lock.tryLock()) {
        print(QStringLiteral("Another download is running; this run leaves the turn to it."));
        return Success;
    }
    // The download keeps its own lock check: it runs in this process, which holds the lock.
    DownloadCommand download;
    // runLocked gets no arguments, so the download runs with its defaults, and its exit status
    // becomes this command's.
    return download.runLocked(QStringList());
}
