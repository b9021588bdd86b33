#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Downloads while the window is closed: a systemd user timer that starts "mardel-cli schedule
// run" every hour. The run itself reads the settings and does what is due ("Check Reports
// Every", "Update Ranks Every"), so changing a period in the preferences needs no new units.
class MDSchedule
{
public:
    enum class State { Enabled, Disabled, Unavailable };

    struct Result
    {
        bool ok = false;
        QString message;
    };

    // The command-line tool the service starts (absolute path).
    explicit MDSchedule(const QString &cliPath);

    // Whether a systemd user instance answers on this session.
    bool isAvailable() const;
    State state() const;
    // Writes the two units and enables the timer; Unavailable answers a message, changes nothing.
    Result enable() const;
    // Stops and disables the timer and removes the units.
    Result disable() const;

    // "~/.config/systemd/user".
    static QString unitFolder();
    static QString serviceName() { return QStringLiteral("mardel-download.service"); }
    static QString timerName() { return QStringLiteral("mardel-download.timer"); }
    QString serviceUnit() const;
    static QString timerUnit();

    // What a run does now, by the settings and the last run of each download.
    static bool isReportsDownloadDue(const QDateTime &now);
    static bool isRanksUpdateDue(const QDateTime &now);

    // The text shown when no systemd user instance runs (window and CLI alike).
    static QString unavailableMessage();

private:
    // systemctl --user ARGS; the program is "systemctl" unless MARDEL_SYSTEMCTL names another.
    int systemctl(const QStringList &arguments, QString *output = nullptr) const;

    QString m_cliPath;
};
