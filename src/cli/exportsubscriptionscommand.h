#pragma once

#include "clicommand.h"

// mardel-cli export subscriptions --from --to [--by] [--product] [--table] FILE: the
// Subscriptions view's CSV, through the same code as the view. Reached through the export command.
class ExportSubscriptionsCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
