#pragma once

#include "clicommand.h"

// mardel-cli export dashboard --from --to --by day|week|month [--product ID] FILE: the CSV the
// dashboard exports, through the same code as the view.
class ExportCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
