#pragma once

#include "clicommand.h"

// mardel-cli summary [--product ID]: the long summary line of the sidebar.
class SummaryCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("summary"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
