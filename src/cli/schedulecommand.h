#pragma once

#include "clicommand.h"

// mardel-cli schedule enable|disable|status|run: downloads while the window is closed, through a
// systemd user timer that runs "mardel-cli schedule run" every hour.
class ScheduleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("schedule"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

private:
    int runDue();
    int status();
};
