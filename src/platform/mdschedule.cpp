#include "mdschedule.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kSystemctlTimeoutMs = 15000;
// The timer ticks hourly; a run a few minutes early still counts as due, or an hourly period
// would slip to every second tick.
constexpr qint64 kSlackSeconds = 5 * 60;

// systemd's quoting for one ExecStart word.
QString execWord(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('$'), QStringLiteral("$$"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool isDue(const QString &periodKey, const QString &lastKey, qint64 extraSeconds, const QDateTime &now)
{
    const int hours = Settings::intValue(periodKey);
    if (hours <= 0)
        return false;
    const QDateTime last = Settings::value(lastKey).toDateTime();
    if (!last.isValid())
        return true;
    return last.secsTo(now) >= qint64(hours) * 3600 + extraSeconds - kSlackSeconds;
}

} // namespace

MDSchedule::MDSchedule(const QString &cliPath)
    : m_cliPath(cliPath)
{
}

QString MDSchedule::unitFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("systemd/user"));
}

QString MDSchedule::serviceUnit() const
{
    return QStringLiteral("[Unit]\n"
                          "Description=Mardel: download reports and ranks that are due\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%1 schedule run\n"
                          "Nice=10\n")
        .arg(execWord(m_cliPath));
}

QString MDSchedule::timerUnit()
{
    return QStringLiteral("[Unit]\n"
                          "Description=Mardel: check for reports and ranks that are due, every hour\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=hourly\n"
                          "RandomizedDelaySec=300\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n");
}

QString MDSchedule::unavailableMessage()
{
    return QCoreApplication::translate("MDSchedule", "No systemd user instance is running in this session, so downloads cannot be "
                          "scheduled while Mardel is closed.");
}

int MDSchedule::systemctl(const QStringList &arguments, QString *output) const
{
    QProcess process;
    const QString program = qEnvironmentVariableIsSet("MARDEL_SYSTEMCTL") ? qEnvironmentVariable("MARDEL_SYSTEMCTL")
                                                                         : QStringLiteral("systemctl");
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted(kSystemctlTimeoutMs))
        return -1;
    if (!process.waitForFinished(kSystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool MDSchedule::isAvailable() const
{
    return systemctl({QStringLiteral("show-environment")}) == 0;
}

MDSchedule::State MDSchedule::state() const
{
    if (!isAvailable())
        return State::Unavailable;
    QString answer;
    systemctl({QStringLiteral("is-enabled"), timerName()}, &answer);
    return answer == QLatin1String("enabled") ? State::Enabled : State::Disabled;
}

MDSchedule::Result MDSchedule::enable() const
{
    if (!isAvailable())
        return {false, unavailableMessage()};
    const QString folder = unitFolder();
    if (!QDir().mkpath(folder) || !writeFile(QDir(folder).filePath(serviceName()), serviceUnit())
        || !writeFile(QDir(folder).filePath(timerName()), timerUnit()))
        return {false, QStringLiteral("The timer could not be written to %1.").arg(folder)};
    QString answer;
    if (systemctl({QStringLiteral("daemon-reload")}, &answer) != 0
        || systemctl({QStringLiteral("enable"), QStringLiteral("--now"), timerName()}, &answer) != 0)
        return {false, QStringLiteral("systemd did not enable the timer: %1").arg(answer)};
    return {true, QStringLiteral("Scheduled downloads are on: every hour Mardel downloads what is due.")};
}

MDSchedule::Result MDSchedule::disable() const
{
    if (!isAvailable())
        return {false, unavailableMessage()};
    QString answer;
    // Disabling a timer that was never enabled is not an error worth reporting.
    systemctl({QStringLiteral("disable"), QStringLiteral("--now"), timerName()}, &answer);
    const QString folder = unitFolder();
    QFile::remove(QDir(folder).filePath(timerName()));
    QFile::remove(QDir(folder).filePath(serviceName()));
    systemctl({QStringLiteral("daemon-reload")});
    return {true, QStringLiteral("Scheduled downloads are off.")};
}

bool MDSchedule::isReportsDownloadDue(const QDateTime &now)
{
    return isDue(QStringLiteral("Check Reports Every"), QStringLiteral("Last Reports Check"), 0, now);
}

bool MDSchedule::isRanksUpdateDue(const QDateTime &now)
{
    // The ranks period is N hours and a half, as in the window.
    return isDue(QStringLiteral("Update Ranks Every"), QStringLiteral("Last Ranks Update"), 1800, now);
}
