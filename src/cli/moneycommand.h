#pragma once

#include "clicommand.h"

// mardel-cli money --from DAY --to DAY [--by PERIOD] [--product ID]: the Money view's three
// tables as text.
class MoneyCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("money"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
