#pragma once

#include "clicommand.h"

// mardel-cli sync: one sync run of the application, without a window.
class SyncCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("sync"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
