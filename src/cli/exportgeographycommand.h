#pragma once

#include "clicommand.h"

// mardel-cli export geography --from --to FILE: what Geography exports, its countries in the
// table's default order (largest total first), through the same code as the view. Reached
// through the export command.
class ExportGeographyCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
