#pragma once

#include "clicommand.h"

// mardel-cli totals --from DAY --to DAY [--product ID]: the figures of a range of days.
class TotalsCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("totals"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
