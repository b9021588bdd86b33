#pragma once

#include "clicommand.h"

// mardel-cli check [--repair]: whether the database is sound, holds only rows the import and
// the merge accept, and gives its figures; --repair sets the refused rows aside.
class CheckCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("check"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
